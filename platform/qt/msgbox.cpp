// Message boxes: a QMessageBox, modal for its owner, while the core's own
// message loop keeps running (timers tick, other threads' sends are served).
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/qt/qtinternal.h"

namespace tw::qt {

namespace {

// The box breaks its lines between words only, so a file name longer than a
// line would run out of it, cut. Runs of more than this many characters
// without a blank may break anywhere: an invisible break point goes between
// their characters (whole characters: never inside a combined one).
constexpr int kLongRun = 24;

QString BreakLongRuns(const QString& text) {
  QString out;
  int start = 0;
  const int n = static_cast<int>(text.size());
  while (start < n) {
    int end = start;
    while (end < n && !text.at(end).isSpace()) ++end;
    QString run = text.mid(start, end - start);
    if (run.size() > kLongRun) {
      QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
      qsizetype from = 0;
      for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        out += run.mid(from, at - from);
        if (at < run.size()) out += QChar(0x200B);
        from = at;
      }
    } else {
      out += run;
    }
    int blanks = end;
    while (blanks < n && text.at(blanks).isSpace()) ++blanks;
    out += text.mid(end, blanks - end);
    start = blanks;
  }
  return out;
}

}  // namespace

ULONG ShowMessageBox(const tw::MessageBoxRequest& req) {
  QWidget* owner = nullptr;
  if (QWidget* w = WidgetOf(req.hwndOwner)) owner = w->window();
  QMessageBox box(owner);
  box.setWindowTitle(QString::fromUtf8(req.caption));
  // File names travel in these texts: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(BreakLongRuns(QString::fromUtf8(req.text)));
  box.setWindowModality(owner && !(req.flStyle & MB_SYSTEMMODAL) ? Qt::WindowModal
                                                                 : Qt::ApplicationModal);
  switch (req.flStyle & 0x00F0) {
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    default: break;
  }

  using SB = QMessageBox::StandardButton;
  std::vector<std::pair<SB, ULONG>> buttons;
  switch (req.flStyle & 0x000F) {
    case MB_OKCANCEL: buttons = {{SB::Ok, MBID_OK}, {SB::Cancel, MBID_CANCEL}}; break;
    case MB_RETRYCANCEL: buttons = {{SB::Retry, MBID_RETRY}, {SB::Cancel, MBID_CANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{SB::Abort, MBID_ABORT}, {SB::Retry, MBID_RETRY}, {SB::Ignore, MBID_IGNORE}};
      break;
    case MB_YESNO: buttons = {{SB::Yes, MBID_YES}, {SB::No, MBID_NO}}; break;
    case MB_YESNOCANCEL:
      buttons = {{SB::Yes, MBID_YES}, {SB::No, MBID_NO}, {SB::Cancel, MBID_CANCEL}};
      break;
    case MB_CANCEL: buttons = {{SB::Cancel, MBID_CANCEL}}; break;
    case MB_ENTER: break;
    default: buttons = {{SB::Ok, MBID_OK}}; break;
  }
  std::vector<std::pair<QAbstractButton*, ULONG>> answers;
  for (auto [sb, id] : buttons) answers.emplace_back(box.addButton(sb), id);
  if ((req.flStyle & 0x000F) == MB_ENTER)
    answers.emplace_back(box.addButton(QStringLiteral("Enter"), QMessageBox::AcceptRole),
                         MBID_ENTER);
  // Closing the box from the desktop or with Escape gives the most harmless
  // answer: Cancel, else No, else the only button.
  ULONG escape = answers.front().second;
  QAbstractButton* escapeButton = answers.front().first;
  for (auto& [b, id] : answers)
    if (id == MBID_CANCEL || (id == MBID_NO && escape != MBID_CANCEL)) {
      escape = id;
      escapeButton = b;
    }
  box.setEscapeButton(escapeButton);
  // A window manager cuts a caption longer than the window's title bar:
  // a short text is given room for the caption in a bold title font (a
  // quarter wider) and an icon and buttons of about 120 pixels beside it.
  // A text as wide as that already keeps the box wide enough; it gets no
  // minimum, which would keep the box from breaking its lines.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    const int caption = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + 120;
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    if (widest < caption) label->setMinimumWidth(caption);
  }
  box.setDefaultButton(qobject_cast<QPushButton*>(answers.front().first));

  bool done = false;
  QObject::connect(&box, &QMessageBox::finished, [&done] {
    done = true;
    WinPostMsg(0, WM_NULL, nullptr, nullptr);  // lets WinGetMsg return
  });
  box.show();  // not open(): that would make every box window-modal
  QMSG qmsg;
  bool quit = false;
  while (!done) {
    if (!WinGetMsg(0, &qmsg, 0, 0, 0)) {
      quit = true;
      break;
    }
    WinDispatchMsg(0, &qmsg);
  }
  if (quit) {
    box.close();
    WinPostMsg(0, WM_QUIT, qmsg.mp1, qmsg.mp2);  // the outer loop ends too
    return escape;
  }
  QAbstractButton* clicked = box.clickedButton();
  for (auto& [b, id] : answers)
    if (b == clicked) return id;
  return escape;
}

}  // namespace tw::qt
