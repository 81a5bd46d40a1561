// The toolkit's style: its standard icons are the platform style's own,
// pixel for pixel at every size, and making them loads no image plugin.
#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <fstream>
#include <memory>
#include <string>

#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

// Whether an image format plugin is mapped into the process.
bool ImagePluginLoaded() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/imageformats/") != std::string::npos) return true;
  return false;
}

class StyleTest : public QtTest {};

TEST_F(StyleTest, StandardIconsAreThePlatformStylesOwnWithoutImagePlugins) {
  ASSERT_FALSE(ImagePluginLoaded()) << "loaded before the test";
  const QStyle::StandardPixmap sps[] = {
      QStyle::SP_DirIcon,
      QStyle::SP_DirHomeIcon,
      QStyle::SP_DirOpenIcon,
      QStyle::SP_DirLinkIcon,
      QStyle::SP_FileIcon,
      QStyle::SP_FileLinkIcon,
      QStyle::SP_ComputerIcon,
      QStyle::SP_DesktopIcon,
      QStyle::SP_TrashIcon,
      QStyle::SP_DriveHDIcon,
      QStyle::SP_DriveFDIcon,
      QStyle::SP_DriveCDIcon,
      QStyle::SP_DriveNetIcon,
      QStyle::SP_ArrowBack,
      QStyle::SP_ArrowForward,
      QStyle::SP_FileDialogToParent,
      QStyle::SP_FileDialogNewFolder,
      QStyle::SP_FileDialogDetailedView,
      QStyle::SP_FileDialogListView,
      QStyle::SP_DialogOpenButton,
      QStyle::SP_DialogSaveButton,
      QStyle::SP_DialogOkButton,
      QStyle::SP_DialogCancelButton,
      QStyle::SP_DialogCloseButton,
      QStyle::SP_DialogHelpButton,
  };
  std::vector<QIcon> ours;
  for (QStyle::StandardPixmap sp : sps) ours.push_back(QApplication::style()->standardIcon(sp));
  EXPECT_FALSE(ImagePluginLoaded());

  // The platform's style as Qt makes it, for comparison (it may load them).
  auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  std::unique_ptr<QStyle> platform(QStyleFactory::create(proxy->baseStyle()->name()));
  ASSERT_NE(platform, nullptr);
  for (size_t i = 0; i < std::size(sps); ++i) {
    SCOPED_TRACE(int(sps[i]));
    QIcon theirs = platform->standardIcon(sps[i]);
    ASSERT_FALSE(theirs.availableSizes().isEmpty());
    for (QSize size : theirs.availableSizes())
      for (QIcon::State state : {QIcon::Off, QIcon::On})
        EXPECT_EQ(ours[i].pixmap(size, QIcon::Normal, state).toImage(),
                  theirs.pixmap(size, QIcon::Normal, state).toImage())
            << size.width() << " px, state " << state;
  }
}

}  // namespace
