// Message boxes on real widgets: wide enough for their caption, so that a
// window manager shows the whole title beside its buttons, and a long file
// name in the text shown whole on the screen.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <string>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

class MessageBoxTest : public QtTest {};

TEST_F(MessageBoxTest, TheBoxIsWideEnoughForItsCaption) {
  struct Case {
    const char* caption;
    const char* text;
  } cases[] = {
      {"Tunewell: Error!", "Internal API error!\nReturn Code = 0"},
      {"Tunewell: Warning!", "Delete the File!\na.mp3\nAre you sure?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    int width = 0, needed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      width = box->width();
      // The caption in a bold title font, an icon and buttons beside it.
      needed = box->fontMetrics().horizontalAdvance(box->windowTitle()) * 5 / 4 + 120;
      box->reject();
    });
    poll.start(20);
    ULONG answer = WinMessageBox(HWND_DESKTOP, 0, c.text, c.caption, 0, MB_OK | MB_MOVEABLE);
    poll.stop();
    EXPECT_EQ(answer, ULONG(MBID_OK));
    ASSERT_GT(width, 0) << "no box was shown";
    EXPECT_GE(width, needed);
  }
}

// Texts longer than a line break over lines inside the box, every part in
// view, and the box stays on the screen: a long sentence between its words,
// a file name far longer than a line (the confirmation before a file is
// deleted names it) anywhere between its characters.
TEST_F(MessageBoxTest, ALongTextBreaksOverLinesInsideTheBox) {
  std::string name;
  for (int i = 0; i < 60; ++i) name += "Long";
  name += "\xC3\x9C.mp3";  // and a letter of two bytes at its end
  const std::string cases[] = {
      "Delete the File!\n" + name + "\nAre you sure?",
      "Error starting a new process!\nThe following DLL or EXE was not found!\n\nC:\\home\\ann\\"
      "Music players\\a player with a rather long name that goes on\\play",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    QString shown;
    int labelWidth = 0, widest = 0, boxWidth = 0, screenWidth = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (!label) return;
      shown = label->text();
      labelWidth = label->contentsRect().width();
      boxWidth = box->frameGeometry().width();
      screenWidth = box->screen()->availableGeometry().width();
      // Lay the text out as the label does, at the label's width.
      for (const QString& para : shown.split(QLatin1Char('\n'))) {
        QTextLayout layout(para, label->font());
        QTextOption opt;
        opt.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
          line.setLineWidth(labelWidth);
          widest = std::max(widest, static_cast<int>(line.naturalTextWidth()));
        }
        layout.endLayout();
      }
      box->reject();
    });
    poll.start(20);
    WinMessageBox(HWND_DESKTOP, 0, text.c_str(), "Tunewell: Warning!", 0, MB_YESNO | MB_MOVEABLE);
    poll.stop();
    ASSERT_GT(labelWidth, 0) << "no box was shown";
    EXPECT_LE(widest, labelWidth) << "a line runs out of the box";
    EXPECT_LE(boxWidth, screenWidth);
    // What the box shows reads as the text: only invisible break points added.
    QString visible = shown;
    visible.remove(QChar(0x200B));
    EXPECT_EQ(visible, QString::fromStdString(text));
  }
}

}  // namespace
