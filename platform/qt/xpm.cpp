// XPM text as the resources embed it, decoded straight into a 32-bit image:
// one or two characters per pixel and colours given as "#RRGGBB", "#RGB" or
// "None". This is the common case and takes a fraction of the toolkit's
// general reader, which the control window's start would otherwise wait
// for; anything else (colour names, more characters per pixel, a damaged
// header) goes to the toolkit's reader as before.
#include <QImage>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/qt/qtinternal.h"

namespace tw::qt {
namespace {

// The value of the "c" key in a colour line after its pixel characters.
bool ParseColour(const char* keys, QRgb* out) {
  const char* p = keys;
  // Keys and values alternate: "c #123456", or "s name c None".
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    const char* key = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    size_t keyLen = static_cast<size_t>(p - key);
    while (*p == ' ' || *p == '\t') ++p;
    const char* value = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    size_t valueLen = static_cast<size_t>(p - value);
    if (!valueLen) return false;
    if (keyLen != 1 || key[0] != 'c') continue;
    if (valueLen == 4 && strncasecmp(value, "none", 4) == 0) {
      *out = 0;  // transparent
      return true;
    }
    if (value[0] != '#' || (valueLen != 7 && valueLen != 4)) return false;
    int digits[6] = {};
    for (size_t i = 1; i < valueLen; ++i)
      if ((digits[i - 1] = tw::dos::HexValue(value[i])) < 0) return false;
    int r, g, b;
    if (valueLen == 7) {
      r = digits[0] * 16 + digits[1];
      g = digits[2] * 16 + digits[3];
      b = digits[4] * 16 + digits[5];
    } else {
      r = digits[0] * 17;
      g = digits[1] * 17;
      b = digits[2] * 17;
    }
    *out = qRgb(r, g, b);
    return true;
  }
}

// The fast path; a null image when the text is not of the common kind.
QImage DecodeCommon(const char* const* xpm) {
  int w = 0, h = 0, colours = 0, cpp = 0;
  if (!xpm[0] || sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &cpp) != 4) return QImage();
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || colours <= 0 || (cpp != 1 && cpp != 2))
    return QImage();
  // A table over every key of one or two characters; unset keys are invalid.
  constexpr QRgb kUnset = 0x00FFFFFFu;  // a value no colour line yields
  std::vector<QRgb> table(cpp == 1 ? 256 : 65536, kUnset);
  bool transparent = false;
  for (int i = 0; i < colours; ++i) {
    const char* line = xpm[1 + i];
    if (!line || strnlen(line, static_cast<size_t>(cpp)) < static_cast<size_t>(cpp))
      return QImage();
    unsigned key = static_cast<unsigned char>(line[0]);
    if (cpp == 2) key = key << 8 | static_cast<unsigned char>(line[1]);
    QRgb rgb;
    if (!ParseColour(line + cpp, &rgb)) return QImage();
    transparent |= qAlpha(rgb) == 0;
    table[key] = rgb;
  }
  QImage img(w, h, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (img.isNull()) return QImage();
  for (int y = 0; y < h; ++y) {
    const char* row = xpm[1 + colours + y];
    if (!row || strnlen(row, static_cast<size_t>(w * cpp)) < static_cast<size_t>(w * cpp))
      return QImage();
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    const auto* in = reinterpret_cast<const unsigned char*>(row);
    for (int x = 0; x < w; ++x) {
      unsigned key = cpp == 1 ? in[x] : (unsigned{in[2 * x]} << 8 | in[2 * x + 1]);
      QRgb v = table[key];
      if (v == kUnset) return QImage();
      out[x] = v;
    }
  }
  return img;
}

}  // namespace

QImage DecodeXpm(const char* const* xpm) {
  if (!xpm) return QImage();
  QImage img = DecodeCommon(xpm);
  return img.isNull() ? QImage(xpm) : img;
}

}  // namespace tw::qt
