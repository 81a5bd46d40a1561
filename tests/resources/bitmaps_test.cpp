// Every registered picture is well-formed XPM text of the size the windows
// expect, with at most 16 colours.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/pmres.h"
#include "resources/ids.h"

namespace {

// ParseXpm fills the fields as it reads, so after a failed parse they hold whatever was read
// before the fault.
struct Xpm {
  int cx = 0, cy = 0, colours = 0;
  bool transparent = false;  // a "None" colour is used by some pixel
};

// Accepts "None" or # with exactly six hex digits in either case; a colour name such as "black"
// fails.
bool ValidColour(const std::string& v) {
  if (v == "None") return true;
  if (v.size() != 7 || v[0] != '#') return false;
  for (size_t i = 1; i < v.size(); ++i)
    if (!isxdigit(static_cast<unsigned char>(v[i]))) return false;
  return true;
}

// Parses an XPM array the way an image reader does: false on the first
// fault, with the reason in *why.
bool ParseXpm(const char* const* xpm, Xpm* out, std::string* why) {
  int cpp = 0;
  // The header needs four numbers: width, height, colour count and characters per pixel. An
  // unregistered picture, passed as null, ends here too.
  if (!xpm || !xpm[0] ||
      sscanf(xpm[0], "%d %d %d %d", &out->cx, &out->cy, &out->colours, &cpp) != 4) {
    *why = "bad header";
    return false;
  }
  // %d also reads negative numbers; from here on the counts are positive and can serve as lengths
  // and offsets.
  if (out->cx <= 0 || out->cy <= 0 || out->colours <= 0 || cpp <= 0) {
    *why = "bad header values";
    return false;
  }
  std::set<std::string> codes, none;
  for (int i = 0; i < out->colours; ++i) {
    const char* line = xpm[1 + i];
    if (!line || strlen(line) < static_cast<size_t>(cpp) + 4) {
      *why = "colour line " + std::to_string(i) + " missing or short";
      return false;
    }
    // Cut by position, not by scanning for a word, since a blank may be a pixel code.
    std::string code(line, cpp);
    char key[8] = {}, value[32] = {};
    // The widths 7 and 31 leave room for the terminating zero in key and value.
    if (sscanf(line + cpp, " %7s %31s", key, value) != 2 || std::string(key) != "c" ||
        !ValidColour(value)) {
      *why = "colour line '" + std::string(line) + "' not understood";
      return false;
    }
    if (!codes.insert(code).second) {
      *why = "colour code '" + code + "' defined twice";
      return false;
    }
    // Defining "None" is not enough to count as transparent; the pixel loop sets the flag once a
    // pixel uses such a code.
    if (std::string(value) == "None") none.insert(code);
  }
  for (int y = 0; y < out->cy; ++y) {
    // Rows follow the header and the colour lines: in kGood, with 2 colours, row 0 is entry 1 + 2
    // + 0 = 3, ".x".
    const char* row = xpm[1 + out->colours + y];
    if (!row || strlen(row) != static_cast<size_t>(out->cx * cpp)) {
      *why = "row " + std::to_string(y) + " missing or of the wrong length";
      return false;
    }
    for (int x = 0; x < out->cx; ++x) {
      std::string code(row + x * cpp, cpp);
      if (!codes.count(code)) {
        *why = "unknown pixel '" + code + "' at " + std::to_string(x) + "," + std::to_string(y);
        return false;
      }
      if (none.count(code)) out->transparent = true;
    }
  }
  return true;
}

// Each faulty picture stops the parser at or before its last string, so nothing past the array is
// read.
const char* const kShortRow[] = {"2 2 1 1", ". c #000000", "..", "."};
const char* const kUnknownPixel[] = {"2 2 1 1", ". c #000000", "..", ".x"};
const char* const kMissingColour[] = {"2 1 2 1", ". c #000000", ".."};
const char* const kTwiceDefined[] = {"1 1 2 1", ". c #000000", ". c #FFFFFF", "."};
const char* const kBadColour[] = {"1 1 1 1", ". c #12345", "."};
// Covers "None" and hex digits of mixed case in one picture.
const char* const kGood[] = {"2 1 2 1", ". c None", "x c #A0b0C0", ".x"};

TEST(BitmapParser, CatchesMalformedPictures) {
  struct Case {
    const char* name;
    const char* const* xpm;
    bool ok;
  } cases[] = {
      {"short row", kShortRow, false},           {"unknown pixel", kUnknownPixel, false},
      {"missing colour", kMissingColour, false}, {"code twice", kTwiceDefined, false},
      {"bad colour", kBadColour, false},         {"good", kGood, true},
  };
  for (const Case& c : cases) {
    Xpm xpm;
    std::string why;
    // Only the verdict is compared; the reason is just printed when it differs.
    EXPECT_EQ(ParseXpm(c.xpm, &xpm, &why), c.ok) << c.name << ": " << why;
  }
}

TEST(Bitmaps, PicturesHaveTheirSizes) {
  struct Case {
    ULONG id;
    int cx, cy;
  } cases[] = {
      {BMP_SHREDDER, 20, 20},    {BMP_OPEN, 20, 20},         {BMP_CLOSE, 20, 20},
      {BMP_PLAY, 20, 20},        {BMP_STOP, 20, 20},         {BMP_PREVIOUS, 20, 20},
      {BMP_NEXT, 20, 20},        {BMP_SETTINGS, 20, 20},     {BMP_VIEWQUEUE, 20, 20},
      {BMP_MIXER, 20, 20},       {BMP_BACKGROUND, 331, 108}, {ICON_TUNEWELL, 32, 32},
      {BMP_ARROWRIGHT, 14, 14},  {BMP_ARROWDOWN, 14, 14},    {BMP_SPEAKERRIGHT, 40, 40},
      {BMP_SPEAKERLEFT, 40, 40},
  };
  for (const Case& c : cases) {
    Xpm xpm;
    std::string why;
    ASSERT_TRUE(ParseXpm(TwFindBitmap(c.id), &xpm, &why)) << "bitmap " << c.id << ": " << why;
    EXPECT_EQ(xpm.cx, c.cx) << "bitmap " << c.id;
    EXPECT_EQ(xpm.cy, c.cy) << "bitmap " << c.id;
    EXPECT_LE(xpm.colours, 16) << "bitmap " << c.id;
  }
  // The background covers the whole panel: no see-through pixels.
  Xpm bg;
  std::string why;
  ASSERT_TRUE(ParseXpm(TwFindBitmap(BMP_BACKGROUND), &bg, &why));
  EXPECT_FALSE(bg.transparent);
}

TEST(Bitmaps, IconIsAlsoPointersOneAndHundred) {
  const char* const* icon = TwFindBitmap(ICON_TUNEWELL);
  ASSERT_NE(icon, nullptr);
  // Compares addresses: all three ids must return the very same array, not an equal copy.
  for (ULONG id : {ULONG{ICON_TUNEWELL}, ULONG{PTR_TUNEWELL_1}, ULONG{PTR_TUNEWELL_100}})
    EXPECT_EQ(TwFindPointer(id), icon) << "pointer " << id;
}

// Whatever else is registered (the info zone's glyphs and any later
// picture) must parse too and keep to 16 colours.
TEST(Bitmaps, EveryRegisteredPictureParses) {
  int found = 0;
  for (ULONG id = 0; id <= 0xFFFF; ++id) {
    for (const char* const* xpm : {TwFindBitmap(id), TwFindPointer(id)}) {
      if (!xpm) continue;
      // Counts lookups that succeed, not distinct pictures: an id known both as bitmap and as
      // pointer counts twice.
      ++found;
      Xpm parsed;
      std::string why;
      EXPECT_TRUE(ParseXpm(xpm, &parsed, &why)) << "id " << id << ": " << why;
      EXPECT_LE(parsed.colours, 16) << "id " << id;
    }
  }
  // Without this floor an empty registry would pass, as the loop would have nothing to check.
  EXPECT_GE(found, 15);
}

}  // namespace
