// XPM resources are read by the layer's own reader where it can: every
// picture must come out as the toolkit's reader makes it, pixel for pixel,
// and texts it does not take fall back to the toolkit.
#include <QImage>

#include "resources/bitmaps/background.xpm"
#include "resources/bitmaps/close.xpm"
#include "resources/bitmaps/icon.xpm"
#include "resources/glyphs/colon_lit.xpm"
#include "tests/platform/qt/qtfixture.h"

using namespace qttest;

namespace {

// Two characters per pixel, short and long colours in both cases, None.
const char* const twoChars[] = {"3 2 3 2",  "aa c #FfA500", "b. c #0f8",
                                "  c None", "aab.  ",       "  b.aa"};
// Colour names and other keys are for the toolkit.
const char* const named[] = {"2 1 2 1", "r c red", "g s green c #00ff00", "rg"};
// A pixel whose key has no colour line, a row that is too short, no header.
const char* const badKey[] = {"2 1 1 1", "a c #123456", "ab"};
const char* const shortRow[] = {"3 1 1 1", "a c #123456", "aa"};
const char* const noHeader[] = {"two by two", "a c #123456", "aa"};

class Xpm : public QtTest {};

TEST_F(Xpm, ReadsEveryPictureAsTheToolkitDoes) {
  // own: read by the layer's reader, which makes 32-bit images (the
  // toolkit's makes indexed ones of pictures with few colours).
  struct {
    const char* name;
    const char* const* xpm;
    bool own;
  } cases[] = {{"background", background_xpm, true},
               {"close", close_xpm, true},
               {"icon", icon_xpm, true},
               {"colon", xpm_colon_lit, true},
               {"two chars", twoChars, true},
               {"named", named, false},
               {"bad key", badKey, false},
               {"short row", shortRow, false},
               {"no header", noHeader, false}};
  for (const auto& c : cases) {
    QImage want = QImage(c.xpm);
    QImage got = tw::qt::DecodeXpm(c.xpm);
    ASSERT_EQ(got.isNull(), want.isNull()) << c.name;
    if (want.isNull()) continue;
    EXPECT_EQ(got.format() != QImage::Format_Indexed8, c.own) << c.name;
    EXPECT_EQ(got.hasAlphaChannel(), want.hasAlphaChannel()) << c.name;
    EXPECT_EQ(got.convertToFormat(QImage::Format_ARGB32),
              want.convertToFormat(QImage::Format_ARGB32))
        << c.name;
  }
  EXPECT_TRUE(tw::qt::DecodeXpm(nullptr).isNull());
}

}  // namespace
