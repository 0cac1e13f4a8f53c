// PDF documents through Qt's PDF writer, kept in memory until they are closed: the page boxes
// Qt does not write are then added to each page, and the file is saved whole or not at all.
#include "toolbox/PDFContext.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "toolbox/Files.h"
#include "toolbox/internal/FontsImpl.h"

namespace {

// Device units per point: the writer's resolution is fine enough for text placed to a hundredth
// of a millimetre; pictures keep their own pixels whatever it is.
constexpr int kResolution = 1200;
// 1200 / 72 gives 16.67 device units to a point. PDFContextCreate scales the painter by this, so
// callers draw in points, and font measurements are divided by it to come back to points.
constexpr double kScale = kResolution / 72.0;

// One entry per page, in page order. A page whose `set` stays false gets no boxes in the finished
// file.
struct PageBoxes {
  bool set = false;
  CGRect trim{}, bleed{};
};

QRectF ToQt(CGRect r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

// Flips a top-left, y-down rectangle into PDF coordinates as left, bottom, right, top. On a page
// 842 high, a rectangle at (20, 10) of size 200 x 100 becomes [20.000 732.000 220.000 832.000].
QByteArray BoxText(const char* name, CGRect r, double pageHeight) {
  // PDF boxes are counted from the page's bottom-left corner, y upward.
  return QByteArray("/") + name + " [" + QByteArray::number(r.origin.x, 'f', 3) + ' ' +
         QByteArray::number(pageHeight - r.origin.y - r.size.height, 'f', 3) + ' ' +
         QByteArray::number(r.origin.x + r.size.width, 'f', 3) + ' ' +
         QByteArray::number(pageHeight - r.origin.y, 'f', 3) + "]\n";
}

// The writer's file with each page's boxes written into its page object, and the cross-reference
// table made again for the moved objects.  Empty when the file is not laid out as expected.
QByteArray WithPageBoxes(const QByteArray& pdf, const std::vector<PageBoxes>& pages, double pageHeight) {
  // Searching from the end finds the table itself even if earlier stream bytes happen to look the
  // same. The leading newline keeps "startxref" from matching.
  const qsizetype xref = pdf.lastIndexOf("\nxref\n");
  if (xref < 0) return QByteArray();
  QByteArray body;
  // Room for about 120 added bytes a page. This is a capacity hint, not a limit.
  body.reserve(pdf.size() + qsizetype(pages.size()) * 120);
  qsizetype at = 0;
  std::size_t page = 0;
  // The newline at the end keeps the page tree's "/Type /Pages" from counting as a page.
  static const QByteArray kPage = "/Type /Page\n";
  for (qsizetype found = pdf.indexOf(kPage); found >= 0 && found < xref; found = pdf.indexOf(kPage, at)) {
    const qsizetype end = found + kPage.size();
    body += pdf.mid(at, end - at);
    // Box lines go straight after the type entry, inside the page's dictionary. The n-th page
    // object found takes the n-th entry of `pages`, so both must be in the same order.
    if (page < pages.size() && pages[page].set) {
      body += BoxText("TrimBox", pages[page].trim, pageHeight);
      body += BoxText("BleedBox", pages[page].bleed, pageHeight);
    }
    ++page;
    at = end;
  }
  // A different number of page objects than recorded pages means boxes could have landed on the
  // wrong page, so the result is refused and PDFContextClose reports ioErr.
  if (page != pages.size()) return QByteArray();
  // The + 1 keeps the newline that ends the last object and leaves the old table out, since its
  // offsets no longer hold once boxes are inserted.
  body += pdf.mid(at, xref + 1 - at);

  // The table: "0 N", then one line of 20 bytes per object, the free head first.
  const qsizetype countAt = xref + 6;
  const qsizetype countEnd = pdf.indexOf('\n', countAt);
  const QList<QByteArray> head = pdf.mid(countAt, countEnd - countAt).trimmed().split(' ');
  if (head.size() != 2 || head[0] != "0") return QByteArray();
  bool ok = false;
  const int count = head[1].toInt(&ok);
  if (!ok || count < 1) return QByteArray();
  // -1 marks an object whose position has not been found. Slot 0 stays that way, as object 0 is
  // the free head.
  std::vector<qsizetype> offsets(std::size_t(count), -1);
  static const QRegularExpression kObject("(?:^|\n)(\\d+) 0 obj\\b");
  // Latin-1 turns each byte into exactly one character, so a match position in the string is also
  // a byte offset in `body`.
  for (auto it = kObject.globalMatch(QString::fromLatin1(body)); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const int number = m.captured(1).toInt();
    // The first match for a number wins, and numbers outside the table are ignored, which also
    // keeps the index within `offsets`.
    if (number > 0 && number < count && offsets[std::size_t(number)] < 0)
      offsets[std::size_t(number)] = m.capturedStart(1);
  }
  // Taken before the table is appended, because startxref must give the position of the "xref"
  // keyword.
  const qsizetype table = body.size();
  body += "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
  for (int i = 1; i < count; ++i) {
    // An object with no known position would leave a broken entry, so the whole file is given up
    // instead. An offset of 1234 is written as "0000001234 00000 n " and a newline, 20 bytes in
    // all.
    if (offsets[std::size_t(i)] < 0) return QByteArray();
    body += QByteArray::number(offsets[std::size_t(i)]).rightJustified(10, '0') + " 00000 n \n";
  }
  const qsizetype trailer = pdf.indexOf("trailer", countEnd);
  const qsizetype start = pdf.indexOf("startxref", trailer);
  if (trailer < 0 || start < 0) return QByteArray();
  // The trailer dictionary is copied unchanged: it refers to objects by number, and the numbers
  // have not changed, just the offsets.
  body += pdf.mid(trailer, start - trailer);
  body += "startxref\n" + QByteArray::number(table) + "\n%%EOF\n";
  return body;
}

}  // namespace

// Members are destroyed in reverse order, so the painter goes before the writer it paints on, the
// writer before its buffer, and the buffer before the bytes it fills. Keep that order when adding
// members.
struct PDFContext {
  QString path;
  CGSize pageSize{};
  QByteArray bytes;
  std::unique_ptr<QBuffer> buffer;
  std::unique_ptr<QPdfWriter> writer;
  std::unique_ptr<QPainter> painter;
  std::vector<PageBoxes> pages;
  QFont font;
  // Fill colour, pen and font are held here and handed to the painter at each draw, so setting
  // them does not touch the painter's state.
  QColor fill = Qt::black;
  QPen pen = QPen(Qt::black, 1.0);
  double dash[2] = {0, 0};
};

// Either test is enough: a system set to metric units still gives Letter when its territory is in
// the list.
bool PDFPaperIsLetter() {
  const QLocale::Country country = QLocale::system().territory();
  // Letter paper is the norm in the US and Canada and the countries that follow them.
  return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem || country == QLocale::Canada ||
         country == QLocale::Mexico || country == QLocale::Chile || country == QLocale::Colombia ||
         country == QLocale::Venezuela || country == QLocale::Philippines;
}

PDFContextRef PDFContextCreate(const char* path, CGSize pageSize) {
  // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
  if (!path || !*path || !(pageSize.width > 0) || !(pageSize.height > 0)) return nullptr;
  auto context = std::make_unique<PDFContext>();
  context->path = QString::fromUtf8(path);
  context->pageSize = pageSize;
  context->buffer = std::make_unique<QBuffer>(&context->bytes);
  context->buffer->open(QIODevice::WriteOnly);
  context->writer = std::make_unique<QPdfWriter>(context->buffer.get());
  context->writer->setResolution(kResolution);
  context->writer->setCreator(QStringLiteral("Marlivo"));
  // Zero margins put the painter's origin at the paper's corner, so page coordinates start there.
  context->writer->setPageLayout(QPageLayout(QPageSize(QSizeF(pageSize.width, pageSize.height), QPageSize::Point),
                                             QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  context->painter = std::make_unique<QPainter>();
  // Returning here frees the half-built context through its unique_ptr. The caller owns the
  // context only once release() is reached below.
  if (!context->painter->begin(context->writer.get())) return nullptr;
  context->painter->setRenderHint(QPainter::Antialiasing);
  context->painter->scale(kScale, kScale);
  // Beginning the painter has started page one, so its entry is added now. PDFContextNewPage adds
  // the others, keeping `pages` in step with the writer.
  context->pages.emplace_back();
  context->font = toolbox::FontForFamily(0, 12, 0);
  return context.release();
}

void PDFContextNewPage(PDFContextRef context) {
  if (!context) return;
  // The transform is read before the page change and put back after it, so the point scale and any
  // translation or rotation in force carry over to the new page.
  const QTransform transform = context->painter->worldTransform();
  context->writer->newPage();
  context->painter->setWorldTransform(transform);
  context->pages.emplace_back();
}

void PDFContextSetPageBoxes(PDFContextRef context, CGRect trim, CGRect bleed) {
  if (!context) return;
  // back() is valid because the context is created with one entry. A second call on the same page
  // replaces the first boxes.
  PageBoxes& page = context->pages.back();
  page.set = true;
  page.trim = trim;
  page.bleed = bleed;
}

void PDFContextDiscard(PDFContextRef context) {
  if (!context) return;
  // The painter is ended while its writer still exists; the bytes it produced are then dropped
  // with the context.
  if (context->painter->isActive()) context->painter->end();
  delete context;
}

OSStatus PDFContextClose(PDFContextRef context) {
  if (!context) return paramErr;
  // Ownership is taken before anything can fail, so every return below frees the context and the
  // caller must not use it again.
  std::unique_ptr<PDFContext> owned(context);
  // Ending the painter makes the writer finish the document, including the cross-reference table
  // that WithPageBoxes looks for, so it has to come before `bytes` is read.
  if (!context->painter->end()) return ioErr;
  context->buffer->close();
  const QByteArray file = WithPageBoxes(context->bytes, context->pages, context->pageSize.height);
  if (file.isEmpty()) return ioErr;
  const QFileInfo info(context->path);
  if (!info.dir().exists()) return fnfErr;
  // Written beside the final name and renamed over it when complete.
  QSaveFile out(context->path);
  if (!out.open(QIODevice::WriteOnly)) return permErr;
  if (out.write(file) != file.size()) {
    // A short write abandons the temporary file, leaving whatever had the final name in place.
    out.cancelWriting();
    return ioErr;
  }
  if (!out.commit()) return ioErr;
  return noErr;
}

// Saves the painter's transform and clip. Colours, line settings and the selected font live in the
// context, so PDFContextRestoreGState does not bring them back.
void PDFContextSaveGState(PDFContextRef context) {
  if (context) context->painter->save();
}

void PDFContextRestoreGState(PDFContextRef context) {
  if (context) context->painter->restore();
}

void PDFContextTranslateCTM(PDFContextRef context, double x, double y) {
  if (context) context->painter->translate(x, y);
}

void PDFContextScaleCTM(PDFContextRef context, double x, double y) {
  if (context) context->painter->scale(x, y);
}

void PDFContextRotateCTM(PDFContextRef context, double degrees) {
  if (context) context->painter->rotate(degrees);
}

void PDFContextClipToRect(PDFContextRef context, CGRect rect) {
  // Intersecting means a nested clip can narrow the visible area but not widen it.
  if (context) context->painter->setClipRect(ToQt(rect), Qt::IntersectClip);
}

namespace {

QColor Colour(double red, double green, double blue) {
  // Components are held to 0..1, so 1.2 becomes 1.0 and -0.5 becomes 0.
  auto unit = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
  return QColor::fromRgbF(float(unit(red)), float(unit(green)), float(unit(blue)));
}

}  // namespace

void PDFContextSetRGBFillColor(PDFContextRef context, double red, double green, double blue) {
  if (context) context->fill = Colour(red, green, blue);
}

void PDFContextSetRGBStrokeColor(PDFContextRef context, double red, double green, double blue) {
  if (context) context->pen.setColor(Colour(red, green, blue));
}

void PDFContextSetLineWidth(PDFContextRef context, double width) {
  // Negative widths become 0, which Qt draws as a hairline one device unit wide, whatever the
  // scale.
  if (context) context->pen.setWidthF(width > 0 ? width : 0);
}

// Set the line width first: the pattern is worked out from the width at this call, and a later
// width change stretches the dashes with it.
void PDFContextSetLineDash(PDFContextRef context, double on, double off) {
  if (!context) return;
  if (on > 0 && off > 0 && context->pen.widthF() > 0) {
    // Qt counts dashes in line widths.
    const double w = context->pen.widthF();
    // With a 2-point line, 6 on and 3 off become the pattern {3, 1.5}.
    context->pen.setDashPattern({on / w, off / w});
  } else {
    context->pen.setStyle(Qt::SolidLine);
  }
}

void PDFContextFillRect(PDFContextRef context, CGRect rect) {
  if (context) context->painter->fillRect(ToQt(rect), context->fill);
}

void PDFContextStrokeLine(PDFContextRef context, CGPoint from, CGPoint to) {
  if (!context) return;
  // The pen setters change just the context's copy, so it is given to the painter here, right
  // before the line is drawn.
  context->painter->setPen(context->pen);
  context->painter->drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void PDFContextDrawImage(PDFContextRef context, CGRect rect, const UInt8* pixels, int width, int height, long rowBytes,
                         double dotsPerInch, double bleed) {
  // Rows shorter than four bytes a pixel are refused, as the copy below would read past them.
  if (!context || !pixels || width <= 0 || height <= 0 || rowBytes < long(width) * 4) return;
  if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return;
  for (int y = 0; y < height; ++y) {
    const UInt8* from = pixels + long(y) * rowBytes;
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Byte 0 of each pixel, the alpha, is skipped, which makes the picture opaque.
    for (int x = 0; x < width; ++x, from += 4) to[x] = qRgb(from[1], from[2], from[3]);
  }
  if (dotsPerInch > 0) {
    // A rectangle 216 points wide at 300 dots per inch gives 216 / 72 * 300 = 900 pixels. The
    // clamp keeps tiny rectangles at one pixel and huge ones at 16384.
    const int w = std::clamp(int(std::lround(rect.size.width / 72.0 * dotsPerInch)), 1, 16384);
    const int h = std::clamp(int(std::lround(rect.size.height / 72.0 * dotsPerInch)), 1, 16384);
    if (w != width || h != height) image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QRectF target = ToQt(rect);
  if (bleed > 0) {
    // The edge rows and columns repeated outward, as many pixels as the bleed is wide at the
    // picture's own resolution.
    const double perPointX = image.width() / rect.size.width, perPointY = image.height() / rect.size.height;
    // Rounded up so the border covers the whole bleed. With 900 pixels over 216 points, 9 points
    // need 37.5 pixels, so bx is 38.
    const int bx = std::max(1, int(std::ceil(bleed * perPointX))), by = std::max(1, int(std::ceil(bleed * perPointY)));
    QImage padded(image.width() + 2 * bx, image.height() + 2 * by, QImage::Format_RGB32);
    if (padded.isNull()) return;
    for (int y = 0; y < padded.height(); ++y) {
      // Clamping the source row, and the column below, makes the border repeat the nearest edge
      // pixel; corners repeat the corner pixel.
      const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(std::clamp(y - by, 0, image.height() - 1)));
      auto* to = reinterpret_cast<QRgb*>(padded.scanLine(y));
      for (int x = 0; x < padded.width(); ++x) to[x] = from[std::clamp(x - bx, 0, image.width() - 1)];
    }
    // The target grows by the rounded pixel count, not by `bleed`: 38 pixels is 9.12 points in the
    // example. The original picture therefore still fills `rect` exactly.
    target.adjust(-bx / perPointX, -by / perPointY, bx / perPointX, by / perPointY);
    image = padded;
  }
  context->painter->drawImage(target, image);
}

void PDFContextSelectFont(PDFContextRef context, SInt16 familyID, double size, UInt8 face) {
  if (!context) return;
  // The 12 is a stand-by size, replaced by setPointSizeF below, which needs a size above zero.
  QFont font = toolbox::FontForFamily(familyID, 12, face);
  // The writer's resolution turns points into its device units; the text is drawn with the
  // page's scale taken out (PDFContextShowText), so a point of the font is a point of the page.
  font.setPointSizeF(size > 0.01 ? size : 0.01);
  context->font = font;
}

double PDFContextTextWidth(PDFContextRef context, const char* text) {
  if (!context || !text) return 0;
  // Measuring against the writer gives device units. A 12-point font is 200 units high there, and
  // dividing by kScale turns lengths back into points.
  return QFontMetricsF(context->font, context->writer.get()).horizontalAdvance(QString::fromUtf8(text)) / kScale;
}

void PDFContextFontMetrics(PDFContextRef context, double* ascent, double* descent) {
  if (!context) return;
  const QFontMetricsF metrics(context->font, context->writer.get());
  if (ascent) *ascent = metrics.ascent() / kScale;
  if (descent) *descent = metrics.descent() / kScale;
}

void PDFContextShowText(PDFContextRef context, const char* text, CGPoint where) {
  if (!context || !text || !*text) return;
  QPainter& painter = *context->painter;
  const QString string = QString::fromUtf8(text);
  painter.save();
  painter.translate(where.x, where.y);
  // The font is already sized in device units, so leaving the page scale on would enlarge it 16.67
  // times over. Scales and rotations the caller added still apply.
  painter.scale(1 / kScale, 1 / kScale);
  painter.setFont(context->font);
  // Qt draws text with the pen, so the fill colour is passed as one. The save and restore around
  // this keep it from leaking into other drawing.
  painter.setPen(context->fill);
  // Lines run left to right, whatever script their first letter is in.
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.drawText(QPointF(0, 0), string);
  // The writer stores outlines only: glyphs of colour fonts (emoji) are laid out as the text is
  // and drawn as pictures over the places the text left for them.
  QTextLayout layout(string, context->font, context->writer.get());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  // One line holds the whole text because wrapping is off.
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (line.isValid()) {
    // The layout puts the line's top at y = 0, while drawText put the baseline there. Moving up by
    // the ascent lines the two up.
    const QPointF origin(0, -line.ascent());
    for (const QGlyphRun& run : layout.glyphRuns()) {
      if (!toolbox::IsColourFont(run.rawFont())) continue;
      const QRectF box = run.boundingRect().translated(origin);
      // One spare pixel on each side leaves room for smoothed edges. A box of 150.4 x 160 gives a
      // picture of 153 x 162.
      const QSize size(int(std::ceil(box.width())) + 2, int(std::ceil(box.height())) + 2);
      // A side of 2 or less means the box itself is empty, as with a space. Runs above 4096 on a
      // side are passed over, which bounds the memory a picture takes.
      if (size.width() <= 2 || size.height() <= 2 || size.width() > 4096 || size.height() > 4096) continue;
      QImage picture(size, QImage::Format_ARGB32_Premultiplied);
      picture.fill(Qt::transparent);
      QPainter glyphs(&picture);
      glyphs.setRenderHint(QPainter::Antialiasing);
      // Shifts the run so that its box starts at (1, 1), inside the spare pixel. The draw below
      // moves back by the same pixel, so the glyphs land where the layout placed them, one picture
      // pixel to a device unit.
      glyphs.drawGlyphRun(origin - box.topLeft() + QPointF(1, 1), run);
      glyphs.end();
      painter.drawImage(QRectF(box.topLeft() - QPointF(1, 1), QSizeF(size)), picture);
    }
  }
  painter.restore();
}
