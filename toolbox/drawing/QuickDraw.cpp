// Ports draw into their 32-bit A, R, G, B buffers directly; text goes through Qt's outline
// rasteriser into a coverage mask that is blended over the port's pixels, and the glyphs of
// colour fonts (emoji) are drawn in their own colours over them.
#include "toolbox/QuickDraw.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolbox/internal/Drawable.h"
#include "toolbox/internal/FontsImpl.h"
#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/TextEncoding.h"

namespace toolbox {

// Whether the font draws pictures rather than outlines: colour bitmaps (CBLC with CBDT, or
// sbix) or colour layers (COLR).  Asked once per face; the tables it looks at are small.
bool IsColourFont(const QRawFont& font) {
  static QHash<QString, bool> known;
  const QString key = font.familyName() + QLatin1Char('/') + font.styleName();
  auto it = known.find(key);
  if (it != known.end()) return *it;
  const bool colour =
      !font.fontTable("CBLC").isEmpty() || !font.fontTable("COLR").isEmpty() || !font.fontTable("sbix").isEmpty();
  known.insert(key, colour);
  return colour;
}

}  // namespace toolbox

namespace {

// The port that is current when no other is: it has text settings but no pixels.
GrafPort& ScreenPort() {
  static GrafPort port;
  return port;
}

CGrafPtr g_current = nullptr;

GrafPort* Current() { return g_current ? g_current : &ScreenPort(); }

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The port's pixel area: width and height of its bounds, pixels only for offscreen worlds.
int PortWidth(const GrafPort* port) { return port->bounds.right - port->bounds.left; }
int PortHeight(const GrafPort* port) { return port->bounds.bottom - port->bounds.top; }

// A rectangle of port pixels, clipped to the port; empty when nothing is left.
struct PixelBox {
  int x0, y0, x1, y1;  // x1, y1 exclusive
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelBox ClipToPort(const GrafPort* port, int left, int top, int right, int bottom) {
  PixelBox box{left - port->bounds.left, top - port->bounds.top, right - port->bounds.left, bottom - port->bounds.top};
  box.x0 = std::max(box.x0, 0);
  box.y0 = std::max(box.y0, 0);
  box.x1 = std::min(box.x1, PortWidth(port));
  box.y1 = std::min(box.y1, PortHeight(port));
  return box;
}

UInt8* PixelAt(const GrafPort* port, int x, int y) { return port->pixels + long(y) * port->rowBytes + long(x) * 4; }

void Fill(GrafPort* port, const Rect* r, const RGBColor& color) {
  if (!r || !port->pixels) return;
  PixelBox box = ClipToPort(port, r->left, r->top, r->right, r->bottom);
  if (box.Empty()) return;
  const UInt8 argb[4] = {0xFF, UInt8(color.red >> 8), UInt8(color.green >> 8), UInt8(color.blue >> 8)};
  for (int y = box.y0; y < box.y1; ++y) {
    UInt8* p = PixelAt(port, box.x0, y);
    for (int x = box.x0; x < box.x1; ++x, p += 4) std::copy(argb, argb + 4, p);
  }
}

// A text shaped in the port's font, with the baseline's left end at the origin: the outlines
// of its glyphs, and the glyphs of colour fonts, which have pictures instead of outlines.
struct TextShape {
  QPainterPath path;
  std::vector<QGlyphRun> colourRuns;
  qreal colourScale = 1;  // the colour runs are drawn scaled by this
  QRectF colourBox;       // around the colour glyphs' pictures
  qreal advance = 0;
};

using toolbox::IsColourFont;

// The installed colour emoji family, found once: Qt's fallback gives each character of an emoji
// sequence the first font that has it, and a variation selector or joiner that lands in
// another font breaks the sequence into its parts.  Empty when there is none.
const QString& EmojiFamily() {
  static const QString family = [] {
    for (const QString& name : QFontDatabase::families())
      if (name.contains(QLatin1String("Emoji"), Qt::CaseInsensitive) && IsColourFont(QRawFont::fromFont(QFont(name))))
        return name;
    return QString();
  }();
  return family;
}

// Code points that are emoji or parts of emoji sequences: pictographs, regional indicators,
// skin tones, tags, the joiner, the emoji variation selector and the keycap mark.
bool IsEmojiPart(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
         (c >= 0xE0020 && c <= 0xE007F) || c == 0x200D || c == 0xFE0F || c == 0x20E3;
}

// Runs of emoji parts joined into sequences (by a joiner or the emoji variation selector) are set
// in the colour emoji family as a whole; single emoji come from it through Qt's fallback, which
// is many times faster than a family set for a range.  The
// variation selector only asks for the colour picture, which that family draws anyway; where its
// font lacks the selector (Noto Color Emoji does), it is left out of the run, as a selector
// drawn by another font would split the sequence into its parts.
QList<QTextLayout::FormatRange> SetEmojiInTheirFamily(std::u32string* codes) {
  QList<QTextLayout::FormatRange> ranges;
  if (EmojiFamily().isEmpty()) return ranges;
  static const bool keepSelector = QRawFont::fromFont(QFont(EmojiFamily())).supportsCharacter(char32_t(0xFE0F));
  std::u32string out;
  out.reserve(codes->size());
  int unit = 0;
  for (std::size_t i = 0; i < codes->size();) {
    const char32_t c = (*codes)[i];
    if (!IsEmojiPart(c)) {
      out += c;
      unit += c > 0xFFFF ? 2 : 1;
      ++i;
      continue;
    }
    std::size_t end = i;
    bool emoji = false;
    for (; end < codes->size() && IsEmojiPart((*codes)[end]); ++end)
      emoji = emoji || (*codes)[end] == 0x200D || (*codes)[end] == 0xFE0F;
    const int start = unit;
    for (; i < end; ++i) {
      const char32_t part = (*codes)[i];
      if (emoji && part == 0xFE0F && !keepSelector) continue;
      out += part;
      unit += part > 0xFFFF ? 2 : 1;
    }
    if (!emoji) continue;
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = unit - start;
    range.format.setFontFamilies({EmojiFamily()});
    ranges.push_back(range);
  }
  *codes = std::move(out);
  return ranges;
}

// Text Mac OS Roman holds (the Latin texts the plug-in has always drawn) is drawn exactly as
// before: one outline path from Qt's text layout, measured by the font's advances.
bool MacRomanOnly(const std::u32string& codes) {
  for (char32_t c : codes)
    if (c >= 0x80 && toolbox::UnicodeToMacRoman(c) < 0) return false;
  return true;
}

// Text beyond Mac OS Roman is shaped at one pixel size and scaled to the size asked for: its
// outlines are unhinted and design metrics place its glyphs, so the picture at any size is the
// one at this size scaled, and the fallback fonts Qt looks up through fontconfig for every new
// size of a font are looked up once.  The fitting of a text measures it at many sizes.
constexpr int kShapeSize = 200;

// Any text beyond Mac OS Roman at kShapeSize: Qt's layout shapes it (joining scripts, marks,
// ligatures), orders it by direction (Hebrew and Arabic run right to left) and takes every
// character the font lacks from a fallback font; its glyph runs are the outlines drawn, or the
// colour pictures.  Design metrics, as the outline path of Mac OS Roman text has them, so that
// the advance measured is the one the glyphs were placed by.
TextShape ShapeBeyondRoman(QFont font, std::u32string codes) {
  TextShape shape;
  font.setPixelSize(kShapeSize);
  const QList<QTextLayout::FormatRange> emoji = SetEmojiInTheirFamily(&codes);
  QTextLayout layout(QString::fromUcs4(codes.data(), qsizetype(codes.size())), font);
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.setFormats(emoji);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return shape;
  const QPointF baseline(-line.x(), -line.ascent());
  for (QGlyphRun run : layout.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions) p += baseline;
    if (IsColourFont(raw)) {
      run.setPositions(positions);
      for (qsizetype i = 0; i < glyphs.size(); ++i)
        shape.colourBox |= raw.boundingRect(glyphs[i]).translated(positions[i]);
      shape.colourRuns.push_back(run);
      continue;
    }
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      QPainterPath glyph = raw.pathForGlyph(glyphs[i]);
      if (!glyph.isEmpty()) shape.path.addPath(glyph.translated(positions[i]));
    }
  }
  shape.path.setFillRule(Qt::WindingFill);
  shape.advance = line.naturalTextWidth();
  return shape;
}

// The shapes at kShapeSize of the texts beyond Mac OS Roman met lately, by font, face and text
// (short texts only; a full cache starts again).
const TextShape& CachedShapeBeyondRoman(const GrafPort* port, const QFont& font, const char* text, int count,
                                        const std::u32string& codes) {
  constexpr std::size_t kMostTexts = 256, kLongestText = 2048;
  static std::unordered_map<std::string, TextShape> shapes;
  static TextShape uncached;
  if (std::size_t(count) > kLongestText) return uncached = ShapeBeyondRoman(font, codes);
  std::string key;
  key.reserve(std::size_t(count) + 4);
  key.push_back(char(port->textFont & 0xFF));
  key.push_back(char((port->textFont >> 8) & 0xFF));
  key.push_back(char(port->textFace));
  key.append(text, std::size_t(count));
  auto it = shapes.find(key);
  if (it != shapes.end()) return it->second;
  if (shapes.size() >= kMostTexts) shapes.clear();
  return shapes.emplace(std::move(key), ShapeBeyondRoman(font, codes)).first->second;
}

TextShape NewShape(const GrafPort* port, const void* bytes, int count) {
  TextShape shape;
  // UTF-8; bytes that are not read as U+FFFD, one for each ill-formed part.
  std::u32string codes;
  codes.reserve(std::size_t(count));
  const auto* text = static_cast<const char*>(bytes);
  for (std::size_t i = 0; i < std::size_t(count);) {
    char32_t cp = 0;
    i += toolbox::Utf8Decode(text, std::size_t(count), i, &cp);
    codes.push_back(cp);
  }
  QFont font = toolbox::FontForFamily(port->textFont, port->textSize, port->textFace);
  if (MacRomanOnly(codes)) {
    const QString string = QString::fromUcs4(codes.data(), qsizetype(codes.size()));
    shape.path.addText(QPointF(0, 0), font, string);
    shape.path.setFillRule(Qt::WindingFill);
    shape.advance = QFontMetricsF(font).horizontalAdvance(string);
    return shape;
  }
  const TextShape& reference = CachedShapeBeyondRoman(port, font, text, count, codes);
  const qreal scale = qreal(font.pixelSize()) / qreal(kShapeSize);
  const QTransform toSize = QTransform::fromScale(scale, scale);
  shape.path = toSize.map(reference.path);
  shape.path.setFillRule(Qt::WindingFill);
  shape.colourRuns = reference.colourRuns;
  shape.colourScale = scale;
  shape.colourBox = toSize.mapRect(reference.colourBox);
  shape.advance = reference.advance * scale;
  return shape;
}

// Texts are measured, then drawn: the last shape is kept for the drawing.
TextShape Shape(const GrafPort* port, const void* bytes, int count) {
  if (!bytes || count <= 0 || !HaveGuiApplication()) return TextShape();
  struct Last {
    SInt16 font = 0, size = 0;
    Style face = 0;
    std::string text;
    TextShape shape;
  };
  static Last last;
  const char* text = static_cast<const char*>(bytes);
  if (last.font != port->textFont || last.size != port->textSize || last.face != port->textFace ||
      last.text.size() != std::size_t(count) ||
      last.text.compare(0, std::string::npos, text, std::size_t(count)) != 0) {
    last.shape = NewShape(port, bytes, count);
    last.font = port->textFont;
    last.size = port->textSize;
    last.face = port->textFace;
    last.text.assign(text, std::size_t(count));
  }
  return last.shape;
}

// Whole pixels around the outline: anti-aliased drawing of the outline touches no pixel
// outside this box.
Rect InkBox(const TextShape& shape) {
  QRectF ink = shape.path.isEmpty() ? QRectF() : shape.path.boundingRect();
  // A colour picture is scaled from its bitmap and may reach a pixel beyond its glyph's box.
  if (!shape.colourBox.isEmpty()) ink |= shape.colourBox.adjusted(-1, -1, 1, 1);
  if (ink.isEmpty()) return Rect{0, 0, 0, 0};
  auto clamp16 = [](double v) { return SInt16(std::clamp(v, -32768.0, 32767.0)); };
  return Rect{clamp16(std::floor(ink.top())), clamp16(std::floor(ink.left())), clamp16(std::ceil(ink.bottom())),
              clamp16(std::ceil(ink.right()))};
}

void Blend(UInt8* p, const RGBColor& color, int coverage) {
  const int inverse = 255 - coverage;
  auto mix = [&](UInt8 dst, UInt16 src) { return UInt8(((src >> 8) * coverage + dst * inverse + 127) / 255); };
  p[0] = UInt8(p[0] + ((255 - p[0]) * coverage + 127) / 255);
  p[1] = mix(p[1], color.red);
  p[2] = mix(p[2], color.green);
  p[3] = mix(p[3], color.blue);
}

}  // namespace

QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, UInt32 pixelFormat, const Rect* boundsRect, CTabHandle, GDHandle,
                       GWorldFlags, Ptr buffer, SInt32 rowBytes) {
  if (!offscreenGWorld) return paramErr;
  *offscreenGWorld = nullptr;
  if (pixelFormat != k32ARGBPixelFormat || !boundsRect || !buffer) return paramErr;
  const int width = boundsRect->right - boundsRect->left;
  const int height = boundsRect->bottom - boundsRect->top;
  if (width <= 0 || height <= 0 || rowBytes < 4 * width) return paramErr;
  auto* port = new (std::nothrow) GrafPort;
  if (!port) return memFullErr;
  port->kind = PortKind::Offscreen;
  port->bounds = *boundsRect;
  port->pixels = reinterpret_cast<UInt8*>(buffer);
  port->rowBytes = rowBytes;
  *offscreenGWorld = port;
  return noErr;
}

void DisposeGWorld(GWorldPtr offscreenGWorld) {
  if (!offscreenGWorld || offscreenGWorld == &ScreenPort()) return;
  if (g_current == offscreenGWorld) g_current = nullptr;
  delete offscreenGWorld;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
  if (port) *port = Current();
  if (gdh) *gdh = nullptr;
}

void SetGWorld(CGrafPtr port, GDHandle) { g_current = port; }
void GetPort(GrafPtr* port) {
  if (port) *port = Current();
}
void SetPort(GrafPtr port) { g_current = port; }

void RGBForeColor(const RGBColor* color) {
  if (color) Current()->foreColor = *color;
}
void RGBBackColor(const RGBColor* color) {
  if (color) Current()->backColor = *color;
}
void GetForeColor(RGBColor* color) {
  if (color) *color = Current()->foreColor;
}
void GetBackColor(RGBColor* color) {
  if (color) *color = Current()->backColor;
}

void EraseRect(const Rect* r) { Fill(Current(), r, Current()->backColor); }
void PaintRect(const Rect* r) { Fill(Current(), r, Current()->foreColor); }

void FrameRect(const Rect* r) {
  if (!r || r->right <= r->left || r->bottom <= r->top) return;
  GrafPort* port = Current();
  const RGBColor color = port->foreColor;
  const Rect top{r->top, r->left, SInt16(r->top + 1), r->right};
  const Rect bottom{SInt16(r->bottom - 1), r->left, r->bottom, r->right};
  const Rect left{r->top, r->left, r->bottom, SInt16(r->left + 1)};
  const Rect right{r->top, SInt16(r->right - 1), r->bottom, r->right};
  Fill(port, &top, color);
  Fill(port, &bottom, color);
  Fill(port, &left, color);
  Fill(port, &right, color);
}

void MoveTo(SInt16 h, SInt16 v) { Current()->penLocation = Point{v, h}; }
void GetPen(Point* pt) {
  if (pt) *pt = Current()->penLocation;
}

void TextFont(SInt16 font) { Current()->textFont = font; }
void TextSize(SInt16 size) { Current()->textSize = size; }
void TextFace(Style face) { Current()->textFace = face; }

OSStatus QDTextBounds(SInt16 byteCount, const void* textAddr, Rect* bounds) {
  if (!bounds) return paramErr;
  *bounds = InkBox(Shape(Current(), textAddr, byteCount));
  return noErr;
}

SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (!textBuf || firstByte < 0) return 0;
  const auto* bytes = static_cast<const char*>(textBuf) + firstByte;
  return SInt16(std::lround(Shape(Current(), bytes, byteCount).advance));
}

void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  if (!textBuf || firstByte < 0 || byteCount <= 0) return;
  GrafPort* port = Current();
  const TextShape shape = Shape(port, static_cast<const char*>(textBuf) + firstByte, byteCount);
  const Point pen = port->penLocation;
  port->penLocation.h = SInt16(std::clamp<long>(pen.h + std::lround(shape.advance), -32768, 32767));
  if (!port->pixels || (shape.path.isEmpty() && shape.colourRuns.empty())) return;

  const Rect ink = InkBox(shape);
  PixelBox box = ClipToPort(port, pen.h + ink.left, pen.v + ink.top, pen.h + ink.right, pen.v + ink.bottom);
  if (box.Empty()) return;
  QImage mask(box.x1 - box.x0, box.y1 - box.y0, QImage::Format_ARGB32_Premultiplied);
  if (mask.isNull()) return;
  // The premultiplied format is the raster engine's own; an 8-bit alpha mask draws about three
  // times slower.  White glyphs leave their coverage in the alpha channel.
  mask.fill(0);
  const QPointF origin(pen.h - port->bounds.left - box.x0, pen.v - port->bounds.top - box.y0);
  if (!shape.path.isEmpty()) {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(origin);
    painter.fillPath(shape.path, Qt::white);
  }
  const RGBColor color = port->foreColor;
  for (int y = box.y0; y < box.y1; ++y) {
    const QRgb* coverage = reinterpret_cast<const QRgb*>(mask.constScanLine(y - box.y0));
    UInt8* p = PixelAt(port, box.x0, y);
    for (int x = 0; x < box.x1 - box.x0; ++x, p += 4)
      if (qAlpha(coverage[x])) Blend(p, color, qAlpha(coverage[x]));
  }
  if (shape.colourRuns.empty()) return;
  // Colour glyphs keep their own colours: drawn premultiplied on a clear layer, then laid over
  // the port's pixels (source over), whatever the foreground colour.
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setPen(QColor(color.red >> 8, color.green >> 8, color.blue >> 8));
    painter.translate(origin);
    painter.scale(shape.colourScale, shape.colourScale);
    for (const QGlyphRun& run : shape.colourRuns) painter.drawGlyphRun(QPointF(0, 0), run);
  }
  for (int y = box.y0; y < box.y1; ++y) {
    const QRgb* layer = reinterpret_cast<const QRgb*>(mask.constScanLine(y - box.y0));
    UInt8* p = PixelAt(port, box.x0, y);
    for (int x = 0; x < box.x1 - box.x0; ++x, p += 4) {
      const int a = qAlpha(layer[x]);
      if (!a) continue;
      const int inverse = 255 - a;
      p[0] = UInt8(a + (p[0] * inverse + 127) / 255);
      p[1] = UInt8(qRed(layer[x]) + (p[1] * inverse + 127) / 255);
      p[2] = UInt8(qGreen(layer[x]) + (p[2] * inverse + 127) / 255);
      p[3] = UInt8(qBlue(layer[x]) + (p[3] * inverse + 127) / 255);
    }
  }
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) { return reinterpret_cast<const BitMap*>(port); }

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle) {
  const auto* src = reinterpret_cast<const GrafPort*>(srcBits);
  auto* dst = reinterpret_cast<GrafPort*>(const_cast<BitMap*>(dstBits));
  if (!src || !dst || !srcRect || !dstRect || mode != srcCopy || !src->pixels) return;
  const int width = srcRect->right - srcRect->left;
  const int height = srcRect->bottom - srcRect->top;
  if (width <= 0 || height <= 0 || dstRect->right - dstRect->left != width || dstRect->bottom - dstRect->top != height)
    return;

  // Walk the source rectangle; pixels outside either port are skipped.
  QImage* window = nullptr;
  if (dst->kind == PortKind::Window) {
    if (!dst->drawable || dst->drawable->front.isNull()) return;
    window = &dst->drawable->ImageForWriting();
    if (window->format() != QImage::Format_ARGB32 && window->format() != QImage::Format_RGB32)
      *window = window->convertToFormat(QImage::Format_ARGB32);
  } else if (!dst->pixels) {
    return;
  }
  const int dstWidth = window ? window->width() : PortWidth(dst);
  const int dstHeight = window ? window->height() : PortHeight(dst);
  for (int row = 0; row < height; ++row) {
    const int sy = srcRect->top + row - src->bounds.top;
    const int dy = dstRect->top + row - dst->bounds.top;
    if (sy < 0 || sy >= PortHeight(src) || dy < 0 || dy >= dstHeight) continue;
    for (int col = 0; col < width; ++col) {
      const int sx = srcRect->left + col - src->bounds.left;
      const int dx = dstRect->left + col - dst->bounds.left;
      if (sx < 0 || sx >= PortWidth(src) || dx < 0 || dx >= dstWidth) continue;
      const UInt8* s = PixelAt(src, sx, sy);
      if (window) {
        // A window without an alpha channel keeps its pixels opaque.
        const int alpha = window->format() == QImage::Format_RGB32 ? 0xFF : s[0];
        reinterpret_cast<QRgb*>(window->scanLine(dy))[dx] = qRgba(s[1], s[2], s[3], alpha);
      } else {
        std::copy(s, s + 4, PixelAt(dst, dx, dy));
      }
    }
  }
}

OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
  if (port && port->kind == PortKind::Window && port->drawable && port->drawable->presented)
    port->drawable->presented();
  return noErr;
}

void toolbox::PortDisposed(CGrafPtr port) {
  if (port && g_current == port) g_current = nullptr;
}

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  if (r) *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right + dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom + dv);
}
