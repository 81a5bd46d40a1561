// Drawing, text and bit-block copies on QImage, and the pixels of bitmaps and
// pointers. The handles and their rules are the layer's shared table
// (platform/core/gfxhandles.h); this part keeps a QImage per bitmap and per
// pointer in it. Platform coordinates (origin lower left, y up) are turned
// into Qt's at this boundary; platform bitmap data is bottom-up.
//
// Memory presentation spaces may be used on any thread once the application
// object exists (text needs its font database); window presentation spaces
// belong to the GUI thread. Not done: regions, paths, arcs, fonts other than
// the default one, colour tables, mix modes other than overpaint/leave-alone.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/core/gfxhandles.h"
#include "platform/pmres.h"
#include "platform/qt/qtinternal.h"

// What this part keeps per bitmap and per pointer in the shared table.
struct tw::gfx::BitmapPixels {
  QImage img;  // Format_RGB32, row 0 at the top
};
struct tw::gfx::PointerPixels {
  QImage img;  // ARGB32
};

namespace tw::qt {
namespace {

using gfx::Bitmap;
using gfx::MakeOwned;
using gfx::PresSpace;
using Objects = gfx::Table;

Objects& objects() {
  return gfx::Objects();
}

// Starts the toolkit before a presentation space is made.
[[maybe_unused]] const bool kStarterSet = (gfx::SetToolkitStarter(&StartToolkit), true);

// Where a PS draws: its image, the window to bring up to date, its clip.
struct Target {
  QImage* img = nullptr;
  HWND hwnd = 0;
  bool hasClip = false;
  QRect clip;
  int height() const { return img->height(); }
};

// False on a bad handle or a window PS used off the GUI thread. A valid PS
// with nothing to draw on gives true with a null image (drawing is a no-op).
bool Resolve(Objects& o, const PresSpace& ps, Target* t) {
  if (ps.window) {
    if (!ps.hwnd) return true;
    if (!core::IsGuiThread()) return false;
    t->img = EnsureImage(ps.hwnd);
    t->hwnd = ps.hwnd;
  } else if (ps.bitmap) {
    if (Bitmap* b = o.FindBitmap(ps.bitmap); b && !b->pixels->img.isNull())
      t->img = &b->pixels->img;
  }
  if (t->img && ps.hasClip) {
    t->hasClip = true;
    t->clip = ToQtRect(ps.clip, t->height());
  }
  return true;
}

void Finish(const Target& t, const QRect& drawn) {
  if (t.hwnd && !drawn.isEmpty()) UpdateScreen(t.hwnd, drawn);
}

void BeginPainter(QPainter& p, const Target& t) {
  p.begin(t.img);
  if (t.hasClip) p.setClipRect(t.clip);
}

QRgb Fore(const PresSpace& ps) {
  return ColorRgb(ps.color, false);
}
QRgb Back(const PresSpace& ps) {
  return ColorRgb(ps.backColor, true);
}

const QImage& MeasureDevice() {
  static QImage* img = new QImage(1, 1, QImage::Format_RGB32);
  return *img;
}

QFontMetrics Metrics() {
  return QFontMetrics(DefaultFont(), &MeasureDevice());
}

// The advance of a text in the default font. The last few texts measured
// are kept: a text is usually drawn and then measured (or drawn again with
// the same words, as a label is), and shaping it is the costly part.
LONG TextAdvance(const QString& text) {
  struct Measured {
    QString text;
    LONG advance = 0;
  };
  struct Kept {
    std::mutex lock;
    Measured texts[4];
    size_t next = 0;
  };
  static Kept* kept = new Kept;  // never destroyed: any thread may measure until the end
  {
    std::lock_guard g(kept->lock);
    for (const Measured& m : kept->texts)
      if (!m.text.isNull() && m.text == text) return m.advance;
  }
  LONG advance = Metrics().horizontalAdvance(text);
  std::lock_guard g(kept->lock);
  kept->texts[kept->next] = Measured{text, advance};
  kept->next = (kept->next + 1) % std::size(kept->texts);
  return advance;
}

bool HaveFonts() {
  return QGuiApplication::instance() != nullptr;
}

QString Utf8(PCCH pch, LONG cch) {
  if (!pch || cch <= 0) return QString();
  return ShownText(QString::fromUtf8(pch, cch));
}

// Draws text with its baseline start at platform point (x, y).
void DrawTextAt(QPainter& p, const Target& t, LONG x, LONG y, const QString& s, QRgb color) {
  p.setPen(QColor(color));
  p.setFont(DefaultFont());
  p.drawText(QPoint(x, t.height() - y), s);
}

QImage FromXpm(const char* const* xpm) {
  return DecodeXpm(xpm);
}

// The layer's own file icon: a page with a folded corner.
QImage OwnFileIcon() {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  const QPointF page[] = {{2.5, 0.5}, {9.5, 0.5}, {13.5, 4.5}, {13.5, 15.5}, {2.5, 15.5}};
  p.setPen(QColor(96, 96, 96));
  p.setBrush(Qt::white);
  p.drawPolygon(page, 5);
  const QPointF fold[] = {{9.5, 0.5}, {9.5, 4.5}, {13.5, 4.5}};
  p.setBrush(QColor(208, 208, 208));
  p.drawPolygon(fold, 3);
  p.setPen(QColor(160, 160, 160));
  for (int y = 7; y <= 13; y += 2) p.drawLine(5, y, 11, y);
  return img;
}

// The desktop's file icon from its icon theme (Adwaita where the desktop
// names none), else the layer's own.
QImage FileIcon() {
  if (!core::IsGuiThread() || !QGuiApplication::instance()) return OwnFileIcon();
  QString theme = QIcon::themeName();
  if ((theme.isEmpty() || theme == QLatin1String("hicolor")) &&
      QIcon::fallbackThemeName() != QLatin1String("Adwaita"))
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  for (const char* name : {"text-x-generic", "unknown"}) {
    QIcon icon = QIcon::fromTheme(QLatin1String(name));
    QImage img = icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
    if (!img.isNull()) return img;
  }
  return OwnFileIcon();
}

// A plain picture for a system pointer where the style has none.
QImage SystemPointerImage(LONG iptr) {
  if (iptr == SPTR_FILE) return FileIcon();
  if (QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QStyle::StandardPixmap sp = QStyle::SP_CustomBase;
    switch (iptr) {
      case SPTR_FOLDER: sp = QStyle::SP_DirIcon; break;
      case SPTR_APPICON: sp = QStyle::SP_DesktopIcon; break;
      default: break;
    }
    if (sp != QStyle::SP_CustomBase && core::IsGuiThread()) {
      QImage img = app->style()->standardIcon(sp).pixmap(16, 16).toImage();
      if (!img.isNull()) return img;
    }
  }
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(2, 1, 11, 13);
  return img;
}

}  // namespace

QString ShownText(QString s) {
  for (QChar& c : s)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
  return s;
}

QFont DefaultFont() {
  // One fixed sans-serif face and pixel size. Kerning off and full hinting:
  // glyphs advance by whole pixels, so a text is drawn exactly as wide as
  // GpiQueryTextBox measures it, and its parts add up to the whole.
  static QFont* font = [] {
    auto* f = new QFont(QStringLiteral("DejaVu Sans"));
    f->setStyleHint(QFont::SansSerif);
    f->setPixelSize(13);
    f->setKerning(false);
    f->setStyleStrategy(QFont::NoSubpixelAntialias);
    f->setHintingPreference(QFont::PreferFullHinting);
    return f;
  }();
  return *font;
}

QRgb ColorRgb(LONG l, bool background) {
  static const QRgb table[16] = {
      qRgb(255, 255, 255),  // CLR_BACKGROUND
      qRgb(0, 0, 255),     qRgb(255, 0, 0),   qRgb(255, 0, 255), qRgb(0, 255, 0),
      qRgb(0, 255, 255),   qRgb(255, 255, 0), qRgb(0, 0, 0),  // CLR_NEUTRAL
      qRgb(128, 128, 128), qRgb(0, 0, 128),   qRgb(128, 0, 0),   qRgb(128, 0, 128),
      qRgb(0, 128, 0),     qRgb(0, 128, 128), qRgb(128, 128, 0), qRgb(204, 204, 204),
  };
  switch (l) {
    case CLR_WHITE:
    case CLR_TRUE: return qRgb(255, 255, 255);
    case CLR_BLACK:
    case CLR_FALSE: return qRgb(0, 0, 0);
    case CLR_DEFAULT: return background ? table[CLR_BACKGROUND] : table[CLR_NEUTRAL];
    default: break;
  }
  if (l >= 0 && l < 16) return table[l];
  if (l >= 16) return 0xFF000000u | (static_cast<ULONG>(l) & 0xFFFFFF);
  return qRgb(0, 0, 0);
}

QImage BitmapImage(HBITMAP hbm) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  Bitmap* b = o.FindBitmap(hbm);
  return b ? b->pixels->img.copy() : QImage();
}

QImage PointerImage(HPOINTER hptr) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  gfx::Pointer* ptr = o.FindPointer(hptr);
  return ptr ? ptr->pixels->img.copy() : QImage();
}

void ForgetWindowGraphics(HWND hwnd) {
  Objects& o = objects();
  std::lock_guard g(o.lock);
  o.ForgetWindow(hwnd);
}

}  // namespace tw::qt

using namespace tw::qt;
namespace gfx = tw::gfx;

// ---- Rectangles, bitmaps and formatted text ---------------------------------------------

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  if (!prcl || !gfx::ValidColor(lColor)) return FALSE;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = o.FindPS(hps);
  Target t;
  if (!ps || !Resolve(o, *ps, &t)) return FALSE;
  if (!t.img) return TRUE;
  QRect r = ToQtRect(*prcl, t.height()) & t.img->rect();
  if (t.hasClip) r &= t.clip;
  if (r.isEmpty()) return TRUE;
  QPainter p(t.img);
  p.fillRect(r, QColor(ColorRgb(lColor, true)));
  p.end();
  Finish(t, r);
  return TRUE;
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst,
                   LONG clrFore, LONG clrBack, ULONG fl) {
  (void)clrFore;
  (void)clrBack;
  if (!pptlDst) return FALSE;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = o.FindPS(hpsDst);
  Bitmap* b = o.FindBitmap(hbm);
  Target t;
  if (!ps || !b || !Resolve(o, *ps, &t)) return FALSE;
  if (!t.img) return TRUE;
  const QImage& src = b->pixels->img;
  RECTL whole{0, 0, src.width(), src.height()};
  RECTL s = pwrcSrc ? *pwrcSrc : whole;
  // Only the part of the source inside the bitmap is drawn.
  RECTL c{std::max(s.xLeft, LONG{0}), std::max(s.yBottom, LONG{0}),
          std::min(s.xRight, whole.xRight), std::min(s.yTop, whole.yTop)};
  if (c.xRight <= c.xLeft || c.yTop <= c.yBottom) return TRUE;
  QRect srcQt = ToQtRect(c, src.height());
  QRect dst;
  if (fl & DBM_STRETCH) {
    // The destination is a rectangle; the whole source rectangle fills it.
    const RECTL* d = reinterpret_cast<const RECTL*>(pptlDst);
    dst = ToQtRect(*d, t.height());
    srcQt = ToQtRect(s, src.height()) & src.rect();
  } else {
    RECTL d{pptlDst->x + (c.xLeft - s.xLeft), pptlDst->y + (c.yBottom - s.yBottom), 0, 0};
    d.xRight = d.xLeft + (c.xRight - c.xLeft);
    d.yTop = d.yBottom + (c.yTop - c.yBottom);
    dst = ToQtRect(d, t.height());
  }
  QImage piece = src.copy(srcQt);  // the source may be the target itself
  if (fl & DBM_INVERT) piece.invertPixels();
  QPainter p;
  BeginPainter(p, t);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(dst, piece);
  p.end();
  Finish(t, dst & t.img->rect());
  return TRUE;
}

LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd) {
  if (!prcl || !lpchText || !HaveFonts()) return 0;
  if (cchText < 0) cchText = static_cast<LONG>(strlen(lpchText));
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = o.FindPS(hps);
  Target t;
  if (!ps || !Resolve(o, *ps, &t)) return 0;
  if (flCmd & DT_TEXTATTRS) {
    clrFore = ps->color;
    clrBack = ps->backColor;
  }
  // One line: up to the first line end.
  LONG len = 0;
  while (len < cchText && lpchText[len] != '\n' && lpchText[len] != '\r') ++len;
  QFontMetrics fm = Metrics();
  LONG width = prcl->xRight - prcl->xLeft;
  if ((flCmd & DT_WORDBREAK) && fm.horizontalAdvance(Utf8(lpchText, len)) > width) {
    // As many whole words as fit; at least the first word.
    LONG fit = 0;
    for (LONG i = 0; i <= len; ++i) {
      if (i == len || lpchText[i] == ' ') {
        if (fm.horizontalAdvance(Utf8(lpchText, i)) > width && fit > 0) break;
        fit = i;
        if (fm.horizontalAdvance(Utf8(lpchText, i)) > width) break;
      }
    }
    len = fit;
  }
  QString text = Utf8(lpchText, len);
  LONG w = TextAdvance(text);
  LONG asc = fm.ascent(), desc = fm.descent();
  LONG x = prcl->xLeft, base = prcl->yTop - asc;
  if (flCmd & DT_RIGHT)
    x = prcl->xRight - w;
  else if (flCmd & DT_CENTER)
    x = prcl->xLeft + (width - w) / 2;
  if (flCmd & DT_BOTTOM)
    base = prcl->yBottom + desc;
  else if (flCmd & DT_VCENTER)
    base = prcl->yBottom + (prcl->yTop - prcl->yBottom - (asc + desc)) / 2 + desc;
  // Skip the blanks that ended a broken line.
  LONG consumed = len;
  while ((flCmd & DT_WORDBREAK) && consumed < cchText && lpchText[consumed] == ' ') ++consumed;
  if (flCmd & DT_QUERYEXTENT) {
    *prcl = RECTL{x, base - desc, x + w, base + asc};
    return consumed;
  }
  if (!t.img) return consumed;
  QRect box = ToQtRect(*prcl, t.height());
  QPainter p;
  BeginPainter(p, t);
  p.setClipRect(box, t.hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
  if (flCmd & DT_ERASERECT) p.fillRect(box, QColor(ColorRgb(clrBack, true)));
  QFont f = DefaultFont();
  f.setUnderline(flCmd & DT_UNDERSCORE);
  f.setStrikeOut(flCmd & DT_STRIKEOUT);
  p.setFont(f);
  p.setPen(QColor(ColorRgb(clrFore, false)));
  p.drawText(QPoint(x, t.height() - base), text);
  p.end();
  Finish(t, box & t.img->rect());
  return consumed;
}

// ---- Lines, text and pixels ---------------------------------------------------------------

LONG GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  if (!pptlEndPoint) return GPI_ERROR;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = o.FindPS(hps);
  Target t;
  if (!ps || !Resolve(o, *ps, &t)) return GPI_ERROR;
  POINTL a = ps->pos, b = *pptlEndPoint;
  ps->pos = b;
  if (!t.img) return GPI_OK;
  QPoint qa = ToQtPixel(a.x, a.y, t.height()), qb = ToQtPixel(b.x, b.y, t.height());
  QPainter p;
  BeginPainter(p, t);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(Fore(*ps)), 0));
  p.drawLine(qa, qb);
  p.drawPoint(qb);  // both ends belong to the line
  p.end();
  Finish(t, QRect(qa, qb).normalized().adjusted(0, 0, 1, 1));
  return GPI_OK;
}

LONG GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount,
                        PCCH pchString, PLONG alAdx) {
  if (!pptlStart || lCount < 0 || (lCount > 0 && !pchString) || !HaveFonts()) return GPI_ERROR;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = o.FindPS(hps);
  Target t;
  if (!ps || !Resolve(o, *ps, &t)) return GPI_ERROR;
  QString text = Utf8(pchString, lCount);
  QFontMetrics fm = Metrics();
  LONG width = 0;
  bool vector = (flOptions & CHS_VECTOR) && alAdx;
  if (vector) {
    for (LONG i = 0, n = static_cast<LONG>(text.toUcs4().size()); i < n; ++i) width += alAdx[i];
  } else {
    width = TextAdvance(text);
  }
  POINTL start = *pptlStart;
  if (!(flOptions & CHS_LEAVEPOS)) ps->pos = POINTL{start.x + width, start.y};
  if (!t.img) return GPI_OK;
  QPainter p;
  BeginPainter(p, t);
  QRect drawn;
  if (prclRect) {
    QRect box = ToQtRect(*prclRect, t.height());
    if (flOptions & CHS_OPAQUE) {
      p.fillRect(box, QColor(Back(*ps)));
      drawn |= box;
    }
    if (flOptions & CHS_CLIP) p.setClipRect(box, t.hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  RECTL cell{start.x, start.y - fm.descent(), start.x + width, start.y + fm.ascent()};
  QRect cellQt = ToQtRect(cell, t.height());
  if (ps->backMix == BM_OVERPAINT) p.fillRect(cellQt, QColor(Back(*ps)));
  if (vector) {
    LONG x = start.x;
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
      char32_t c = chars[i];
      DrawTextAt(p, t, x, start.y, QString::fromUcs4(&c, 1), Fore(*ps));
      x += alAdx[i];
    }
  } else {
    DrawTextAt(p, t, start.x, start.y, text, Fore(*ps));
  }
  p.end();
  Finish(t, (drawn | cellQt) & t.img->rect());
  return GPI_OK;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  if (lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || !aptlPoints || !HaveFonts())
    return FALSE;
  {
    Objects& o = objects();
    std::lock_guard g(o.lock);
    if (!o.FindPS(hps)) return FALSE;
  }
  QFontMetrics fm = Metrics();
  LONG w = TextAdvance(Utf8(pchString, lCount1));
  LONG asc = fm.ascent(), desc = fm.descent();
  const POINTL box[TXTBOX_COUNT] = {{0, asc}, {0, -desc}, {w, asc}, {w, -desc}, {w, 0}};
  for (LONG i = 0; i < lCount2 && i < TXTBOX_COUNT; ++i) aptlPoints[i] = box[i];
  return TRUE;
}

LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
  if (!pptlPoint) return CLR_ERROR;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* ps = o.FindPS(hps);
  Target t;
  if (!ps || !Resolve(o, *ps, &t) || !t.img) return CLR_ERROR;
  QPoint q = ToQtPixel(pptlPoint->x, pptlPoint->y, t.height());
  if (!t.img->rect().contains(q)) return CLR_ERROR;
  return static_cast<LONG>(t.img->pixel(q) & 0xFFFFFF);
}

// ---- Bitmaps ------------------------------------------------------------------------------

HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                        PBITMAPINFO2 pbmiInfoTable) {
  if (!gfx::ValidBitmapHeader(pbmpNew)) return 0;
  const ULONG cx = pbmpNew->cx, cy = pbmpNew->cy;
  const USHORT bits = pbmpNew->cBitCount;
  QImage img(static_cast<int>(cx), static_cast<int>(cy), QImage::Format_RGB32);
  if (img.isNull()) return 0;
  img.fill(Qt::black);
  if ((flOptions & CBM_INIT) && pbInitData) {
    const RGB2* table = nullptr;
    if (bits <= 8) {
      const PBITMAPINFO2 info = pbmiInfoTable;
      if (!info || info->cbFix < 16) return 0;
      table = reinterpret_cast<const RGB2*>(reinterpret_cast<const BYTE*>(info) + info->cbFix);
    }
    const size_t stride = ((static_cast<size_t>(cx) * bits + 31) / 32) * 4;
    const ULONG colors = bits <= 8 ? (1u << bits) : 0;
    for (ULONG row = 0; row < cy; ++row) {
      const BYTE* src = pbInitData + stride * row;  // bottom-up: row 0 is the bottom
      QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(cy - 1 - row)));
      for (ULONG x = 0; x < cx; ++x) {
        if (bits == 24 || bits == 32) {
          const BYTE* px = src + x * (bits / 8);
          dst[x] = qRgb(px[2], px[1], px[0]);
        } else {
          ULONG bit = x * bits;
          ULONG idx = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          if (idx < colors) {
            const RGB2& c = table[idx];
            dst[x] = qRgb(c.bRed, c.bGreen, c.bBlue);
          }
        }
      }
    }
  }
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return o.AddBitmap(hps, static_cast<LONG>(cx), static_cast<LONG>(cy), bits,
                     MakeOwned<gfx::BitmapPixels>(std::move(img)));
}

HBITMAP GpiLoadBitmap(HPS hps, HMODULE, ULONG idBitmap, LONG lWidth, LONG lHeight) {
  QImage img = FromXpm(TwFindBitmap(idBitmap));
  if (img.isNull()) img = FromXpm(TwFindPointer(idBitmap));
  if (img.isNull()) return 0;
  if (img.hasAlphaChannel()) {
    // Transparent pixels show black, like the rest of an unpainted bitmap.
    QImage opaque(img.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    QPainter p(&opaque);
    p.drawImage(0, 0, img);
    p.end();
    img = opaque;
  } else {
    img = img.convertToFormat(QImage::Format_RGB32);
  }
  if (lWidth > 0 && lHeight > 0 && (lWidth != img.width() || lHeight != img.height()))
    img = img.scaled(lWidth, lHeight);
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return o.AddBitmap(hps, img.width(), img.height(), 24,
                     MakeOwned<gfx::BitmapPixels>(std::move(img)));
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop,
               ULONG flOptions) {
  (void)flOptions;  // the compression mode only matters when stretching down
  if (!aptlPoints || lCount < 2 || lCount > 4) return GPI_ERROR;
  const bool needSource = lRop != ROP_ZERO && lRop != ROP_ONE;
  if (lRop != ROP_SRCCOPY && lRop != ROP_SRCPAINT && lRop != ROP_SRCAND && needSource)
    return GPI_ERROR;
  if (needSource && lCount < 3) return GPI_ERROR;
  Objects& o = objects();
  std::lock_guard g(o.lock);
  PresSpace* tps = o.FindPS(hpsTarget);
  PresSpace* sps = needSource ? o.FindPS(hpsSource) : nullptr;
  Target t, s;
  if (!tps || !Resolve(o, *tps, &t)) return GPI_ERROR;
  if (needSource && (!sps || !Resolve(o, *sps, &s))) return GPI_ERROR;
  RECTL tr{std::min(aptlPoints[0].x, aptlPoints[1].x), std::min(aptlPoints[0].y, aptlPoints[1].y),
           std::max(aptlPoints[0].x, aptlPoints[1].x), std::max(aptlPoints[0].y, aptlPoints[1].y)};
  const LONG w = tr.xRight - tr.xLeft, h = tr.yTop - tr.yBottom;
  if (!t.img || w <= 0 || h <= 0) return GPI_OK;
  QRect dst = ToQtRect(tr, t.height());
  if (!needSource) {
    QPainter p;
    BeginPainter(p, t);
    p.fillRect(dst, lRop == ROP_ONE ? Qt::white : Qt::black);
    p.end();
    Finish(t, dst & t.img->rect());
    return GPI_OK;
  }
  // The source rectangle; what lies outside the source bitmap copies as black.
  RECTL sr{aptlPoints[2].x, aptlPoints[2].y, aptlPoints[2].x + w, aptlPoints[2].y + h};
  if (lCount == 4)
    sr = RECTL{
        std::min(aptlPoints[2].x, aptlPoints[3].x), std::min(aptlPoints[2].y, aptlPoints[3].y),
        std::max(aptlPoints[2].x, aptlPoints[3].x), std::max(aptlPoints[2].y, aptlPoints[3].y)};
  const LONG sw = sr.xRight - sr.xLeft, sh = sr.yTop - sr.yBottom;
  if (sw <= 0 || sh <= 0) return GPI_OK;
  // The usual copy (a strip into a window, unscaled, all of it inside both
  // images) goes row by row without painters or a piece in between.
  if (lRop == ROP_SRCCOPY && sw == w && sh == h && s.img && s.img != t.img && !t.hasClip &&
      s.img->format() == t.img->format() && s.img->depth() == 32) {
    QRect srcQt = ToQtRect(sr, s.height());
    if (s.img->rect().contains(srcQt) && t.img->rect().contains(dst)) {
      const size_t cb = static_cast<size_t>(w) * 4;
      const qsizetype tbpl = t.img->bytesPerLine(), sbpl = s.img->bytesPerLine();
      uchar* to = t.img->bits() + dst.top() * tbpl + dst.left() * 4;
      const uchar* from = s.img->constBits() + srcQt.top() * sbpl + srcQt.left() * 4;
      for (int y = 0; y < h; y++, to += tbpl, from += sbpl) memcpy(to, from, cb);
      Finish(t, dst);
      return GPI_OK;
    }
  }
  QImage piece(sw, sh, QImage::Format_RGB32);
  piece.fill(Qt::black);
  if (s.img) {
    QRect srcQt = ToQtRect(sr, s.height());
    QRect inside = srcQt & s.img->rect();
    if (!inside.isEmpty()) {
      QPainter pp(&piece);
      pp.setCompositionMode(QPainter::CompositionMode_Source);
      pp.drawImage(inside.topLeft() - srcQt.topLeft(), *s.img, inside);
    }
  }
  if (sw != w || sh != h) piece = piece.scaled(w, h);
  QPainter p;
  BeginPainter(p, t);
  switch (lRop) {
    case ROP_SRCPAINT: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case ROP_SRCAND: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    default: p.setCompositionMode(QPainter::CompositionMode_Source); break;
  }
  p.drawImage(dst.topLeft(), piece);
  p.end();
  Finish(t, dst & t.img->rect());
  return GPI_OK;
}

// ---- Pointers and icons --------------------------------------------------------------------

HPOINTER WinLoadPointer(HWND, HMODULE, ULONG idres) {
  const char* const* xpm = TwFindPointer(idres);
  if (!xpm) xpm = TwFindBitmap(idres);
  QImage img = FromXpm(xpm);
  if (img.isNull()) return 0;
  auto pixels = MakeOwned<gfx::PointerPixels>(img.convertToFormat(QImage::Format_ARGB32));
  Objects& o = objects();
  std::lock_guard g(o.lock);
  return o.AddPointer(std::move(pixels));
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  return objects().SystemPointer(iptr, [iptr] {
    return MakeOwned<gfx::PointerPixels>(
        SystemPointerImage(iptr).convertToFormat(QImage::Format_ARGB32));
  });
}
