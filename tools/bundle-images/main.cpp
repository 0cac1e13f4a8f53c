// bundle-images: draws the pictures the plug-in bundle ships (the plastic of the CD case, the
// logo case's front and back inserts and the About icon) and writes them as JPEG files.
//
//   bundle-images [OUTPUT_DIR]      (default: plugin/resources of the source tree)
//
// The output depends only on this program, Qt and the fonts it names, so running it again
// gives the same files.  Each picture is drawn in the proportions of the face it covers; the
// plug-in scales it to a power-of-two texture and the face scales it back.
#include <QColor>
#include <QConicalGradient>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The fonts the pictures use, from the Debian packages the build already installs.
struct Fonts {
  QString display;  // League Spartan, for the name
  QString light;    // League Spartan Light, for letter-spaced captions
  QString text;     // Cantarell, for running text
};

bool LoadFont(const char* path, QString* family) {
  const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
  if (id < 0 || QFontDatabase::applicationFontFamilies(id).isEmpty()) {
    std::fprintf(stderr, "bundle-images: cannot load the font %s\n", path);
    return false;
  }
  *family = QFontDatabase::applicationFontFamilies(id).first();
  return true;
}

QColor Grey(int level, int alpha = 255) { return QColor(level, level, level, alpha); }

// A repeatable pseudo-random sequence, so that the plastic's grain is the same on every run.
class Grain {
 public:
  explicit Grain(unsigned seed) : m_State(seed) {}
  int Next(int spread) {
    m_State = m_State * 1103515245u + 12345u;
    return int((m_State >> 16) % unsigned(2 * spread + 1)) - spread;
  }

 private:
  unsigned m_State;
};

// Adds a fine grain of +- spread grey levels: real plastic is never perfectly flat, and a flat
// picture shows its gradients as bands once it is scaled.
void AddGrain(QImage& image, int spread, unsigned seed) {
  Grain grain(seed);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int d = grain.Next(spread);
      const QColor c(row[x]);
      row[x] =
          qRgb(std::clamp(c.red() + d, 0, 255), std::clamp(c.green() + d, 0, 255), std::clamp(c.blue() + d, 0, 255));
    }
  }
}

// A soft light band across the picture, perpendicular to the line from `from` to `to`, peaking
// at `at` (0 ... 1 along that line) with the given width and strength.
void Sheen(QPainter& p, const QRectF& area, QPointF from, QPointF to, double at, double width, int alpha) {
  QLinearGradient band(from, to);
  band.setColorAt(0, QColor(255, 255, 255, 0));
  band.setColorAt(std::max(0.0, at - width), QColor(255, 255, 255, 0));
  band.setColorAt(at, QColor(255, 255, 255, alpha));
  band.setColorAt(std::min(1.0, at + width * 0.6), QColor(255, 255, 255, alpha / 3));
  band.setColorAt(std::min(1.0, at + width * 1.4), QColor(255, 255, 255, 0));
  band.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(area, band);
}

// A raised, rounded piece of plastic: lit from above, with a dark outline and a highlight.
void Knuckle(QPainter& p, const QRectF& r, double radius) {
  QLinearGradient body(r.topLeft(), r.bottomLeft());
  body.setColorAt(0, Grey(236));
  body.setColorAt(0.45, Grey(196));
  body.setColorAt(1, Grey(138));
  p.setPen(QPen(Grey(104), 1.5));
  p.setBrush(body);
  p.drawRoundedRect(r, radius, radius);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 90));
  p.drawRoundedRect(QRectF(r.left() + r.width() * 0.18, r.top() + 3, r.width() * 0.64, r.height() * 0.22), radius * 0.5,
                    radius * 0.5);
}

// The bevel of a plastic rim: light along the top and left, dark along the bottom and right.
void Bevel(QPainter& p, const QRect& r, int width) {
  p.setPen(Qt::NoPen);
  for (int i = 0; i < width; ++i) {
    const int light = 110 - i * 110 / width;
    const int dark = 80 - i * 80 / width;
    p.setBrush(QColor(255, 255, 255, light));
    p.drawRect(QRect(r.left() + i, r.top() + i, r.width() - 2 * i, 1));
    p.drawRect(QRect(r.left() + i, r.top() + i, 1, r.height() - 2 * i));
    p.setBrush(QColor(0, 0, 0, dark));
    p.drawRect(QRect(r.left() + i, r.bottom() - i, r.width() - 2 * i, 1));
    p.drawRect(QRect(r.right() - i, r.top() + i, 1, r.height() - 2 * i));
  }
  p.setPen(QPen(Grey(96), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

// CD.jpg: the plastic face of the case, front and back (5.6 x 4.9 case units).  The front
// insert covers all but a strip of about 11 % on the left (the hinge side, with its ribs and
// knuckles) and narrow margins; the back insert leaves only the rim.
QImage PlasticFace() {
  const int W = 1024, H = 896;
  QImage image(W, H, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient base(0, 0, W, H);
  base.setColorAt(0, Grey(206));
  base.setColorAt(0.55, Grey(188));
  base.setColorAt(1, Grey(170));
  p.fillRect(image.rect(), base);
  Sheen(p, image.rect(), QPointF(0, 0), QPointF(W, H * 0.6), 0.32, 0.08, 46);
  Sheen(p, image.rect(), QPointF(0, 0), QPointF(W, H * 0.6), 0.52, 0.03, 30);

  // The hinge strip: a slightly darker, ribbed band that ends in a groove.
  const int hinge = 114;
  QLinearGradient strip(0, 0, hinge, 0);
  strip.setColorAt(0, Grey(150));
  strip.setColorAt(0.35, Grey(182));
  strip.setColorAt(0.85, Grey(170));
  strip.setColorAt(1, Grey(146));
  p.fillRect(QRect(0, 0, hinge, H), strip);
  Sheen(p, QRect(0, 0, hinge, H), QPointF(0, 0), QPointF(hinge, H * 0.3), 0.4, 0.15, 40);
  p.setPen(Qt::NoPen);
  for (int x = 26; x < 96; x += 7) {
    p.setBrush(QColor(255, 255, 255, 46));
    p.drawRect(QRect(x, 96, 2, H - 192));
    p.setBrush(QColor(0, 0, 0, 34));
    p.drawRect(QRect(x + 2, 96, 1, H - 192));
  }
  p.setBrush(Grey(118));
  p.drawRect(QRect(hinge - 3, 0, 2, H));
  p.setBrush(Grey(226));
  p.drawRect(QRect(hinge - 1, 0, 1, H));

  // The hinge knuckles at the top and bottom: short cylinders along the hinge's axis, lit from
  // the left, with a collar at each end.
  for (const QRectF& r : {QRectF(12, 12, 52, 78), QRectF(12, H - 90, 52, 78)}) {
    QLinearGradient body(r.topLeft(), r.topRight());
    body.setColorAt(0, Grey(150));
    body.setColorAt(0.3, Grey(238));
    body.setColorAt(0.55, Grey(204));
    body.setColorAt(1, Grey(124));
    p.setPen(QPen(Grey(100), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(r, 10, 10);
    p.setPen(QPen(QColor(0, 0, 0, 60), 2));
    p.drawLine(QPointF(r.left() + 4, r.top() + 12), QPointF(r.right() - 4, r.top() + 12));
    p.drawLine(QPointF(r.left() + 4, r.bottom() - 12), QPointF(r.right() - 4, r.bottom() - 12));
  }

  // The two tabs on the opening side that hold the booklet.
  for (int y : {176, H - 256}) {
    QRectF tab(W - 32, y, 16, 80);
    QLinearGradient body(tab.topLeft(), tab.topRight());
    body.setColorAt(0, Grey(214));
    body.setColorAt(1, Grey(162));
    p.setPen(QPen(Grey(120), 1));
    p.setBrush(body);
    p.drawRoundedRect(tab, 5, 5);
  }

  Bevel(p, image.rect(), 6);
  p.end();
  AddGrain(image, 2, 1);
  return image.convertToFormat(QImage::Format_Grayscale8);
}

// One row profile across the depth of a spine or edge: a grey level for each of `rows` rows
// from a list of (position 0 ... 1, level) stops, linearly between them.
void Profile(QImage& image, const std::vector<std::pair<double, int>>& stops) {
  const int rows = image.height();
  for (int y = 0; y < rows; ++y) {
    const double t = (y + 0.5) / rows;
    int level = stops.back().second;
    for (std::size_t i = 1; i < stops.size(); ++i)
      if (t <= stops[i].first) {
        const double span = stops[i].first - stops[i - 1].first;
        const double f = span > 0 ? (t - stops[i - 1].first) / span : 0;
        level = int(std::lround(stops[i - 1].second + f * (stops[i].second - stops[i - 1].second)));
        break;
      }
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = qRgb(level, level, level);
  }
}

// Spine.jpg: the spine faces under the spine inserts.  The long axis runs along the case's
// height, the short one across its depth (back at the top row, front at the bottom); the insert
// leaves visible the two bands along the case's corners and the short ends.
QImage SpinePlastic() {
  const int W = 1024, H = 64;
  QImage image(W, H, QImage::Format_RGB32);
  Profile(image, {{0.0, 112},
                  {0.04, 150},
                  {0.08, 214},
                  {0.12, 196},
                  {0.17, 178},
                  {0.19, 128},
                  {0.21, 176},
                  {0.79, 176},
                  {0.81, 128},
                  {0.83, 182},
                  {0.88, 204},
                  {0.92, 216},
                  {0.96, 150},
                  {1.0, 112}});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Sheen(p, image.rect(), QPointF(0, 0), QPointF(W, 0), 0.3, 0.12, 36);
  // The hinge's ends: rounded pieces at both ends of the spine.
  for (double x : {3.0, W - 25.0}) Knuckle(p, QRectF(x, 4, 22, H - 8), 9);
  p.end();
  AddGrain(image, 2, 2);
  return image.convertToFormat(QImage::Format_Grayscale8);
}

// Edge.jpg: the top and bottom edges.  The long axis runs along the case's width (the hinge at
// the left end), the short one across its depth: the lid's thin edge at the top rows (the front),
// a seam, then the tray's ribbed edge.
QImage EdgePlastic() {
  const int W = 1024, H = 64;
  QImage image(W, H, QImage::Format_RGB32);
  Profile(image, {{0.0, 108},
                  {0.03, 170},
                  {0.08, 222},
                  {0.2, 204},
                  {0.27, 186},
                  {0.29, 116},
                  {0.31, 220},
                  {0.34, 184},
                  {0.9, 168},
                  {0.96, 146},
                  {1.0, 104}});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Grip ribs on the tray's edge, leaving the hinge end plain.
  for (int x = 132; x < W - 12; x += 9) {
    p.setBrush(QColor(255, 255, 255, 34));
    p.drawRect(QRect(x, 24, 2, 34));
    p.setBrush(QColor(0, 0, 0, 26));
    p.drawRect(QRect(x + 2, 24, 1, 34));
  }
  Sheen(p, image.rect(), QPointF(0, 0), QPointF(W, 0), 0.62, 0.1, 40);
  // The hinge seen end on: a knuckle across the depth with its pin.
  const QRectF knuckle(6, 5, 96, H - 10);
  Knuckle(p, knuckle, 12);
  p.setPen(QPen(Grey(100), 1));
  p.setBrush(Grey(150));
  p.drawEllipse(knuckle.center(), 6, 6);
  // The latch on the opening side.
  QLinearGradient latch(0, 0, 0, H);
  latch.setColorAt(0, Grey(224));
  latch.setColorAt(1, Grey(150));
  p.setPen(QPen(Grey(110), 1));
  p.setBrush(latch);
  p.drawRoundedRect(QRectF(W - 10, 8, 7, H - 16), 3, 3);
  p.end();
  AddGrain(image, 2, 3);
  return image.convertToFormat(QImage::Format_Grayscale8);
}

// The disc: a silver disc with an iridescent sheen, its grooves, the clear inner ring and the
// hole, centred at `c` with outer radius `r`.
void Disc(QPainter& p, QPointF c, double r, const QColor& hole) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath outer;
  outer.addEllipse(c, r, r);
  outer.addEllipse(c, r * 0.33, r * 0.33);
  p.setClipPath(outer);

  QRadialGradient silver(c, r);
  silver.setColorAt(0.3, QColor(236, 238, 244));
  silver.setColorAt(0.8, QColor(200, 204, 214));
  silver.setColorAt(1, QColor(170, 176, 190));
  p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), silver);

  // The rainbow of the pits, strongest in two opposite sectors as light catches a real disc.
  QConicalGradient rainbow(c, 30);
  const QColor hues[] = {QColor(255, 120, 170, 0),   QColor(255, 150, 110, 120), QColor(255, 230, 120, 140),
                         QColor(120, 230, 170, 130), QColor(110, 170, 255, 140), QColor(190, 120, 255, 110),
                         QColor(255, 120, 170, 0)};
  for (int i = 0; i < 7; ++i) rainbow.setColorAt(i / 12.0, hues[i]);
  for (int i = 0; i < 7; ++i) rainbow.setColorAt(0.5 + i / 12.0, hues[i]);
  p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), rainbow);

  QConicalGradient glint(c, 120);
  glint.setColorAt(0, QColor(255, 255, 255, 0));
  glint.setColorAt(0.06, QColor(255, 255, 255, 150));
  glint.setColorAt(0.12, QColor(255, 255, 255, 0));
  glint.setColorAt(0.5, QColor(255, 255, 255, 0));
  glint.setColorAt(0.56, QColor(255, 255, 255, 110));
  glint.setColorAt(0.62, QColor(255, 255, 255, 0));
  glint.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), glint);

  // Grooves: faint rings, a little darker every few.
  p.setBrush(Qt::NoBrush);
  for (double k = 0.36; k < 0.99; k += 0.012) {
    const int alpha = (int(k * 1000) % 5 == 0) ? 26 : 12;
    p.setPen(QPen(QColor(40, 50, 80, alpha), std::max(1.0, r / 300)));
    p.drawEllipse(c, r * k, r * k);
  }
  p.setClipping(false);

  // The clear inner ring and the stacking ring around the hole.
  p.setPen(Qt::NoPen);
  QPainterPath clear;
  clear.addEllipse(c, r * 0.33, r * 0.33);
  clear.addEllipse(c, r * 0.12, r * 0.12);
  QRadialGradient clearRing(c, r * 0.33);
  clearRing.setColorAt(0.36, QColor(255, 255, 255, 120));
  clearRing.setColorAt(0.8, QColor(220, 228, 245, 70));
  clearRing.setColorAt(1, QColor(255, 255, 255, 150));
  p.setBrush(clearRing);
  p.drawPath(clear);
  p.setPen(QPen(QColor(255, 255, 255, 170), std::max(1.0, r / 160)));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r * 0.2, r * 0.2);
  p.setPen(QPen(QColor(120, 130, 160, 200), std::max(1.0, r / 220)));
  p.drawEllipse(c, r, r);
  p.setPen(Qt::NoPen);
  p.setBrush(hole);
  p.drawEllipse(c, r * 0.12, r * 0.12);
  p.restore();
}

// Text drawn with extra space between the letters, starting at `x` on baseline `y`; returns
// the width used.
double SpacedText(QPainter& p, double x, double y, const QString& text, double spacing) {
  const QFontMetricsF metrics(p.font());
  double at = x;
  for (const QChar ch : text) {
    p.drawText(QPointF(at, y), QString(ch));
    at += metrics.horizontalAdvance(ch) + spacing;
  }
  return at - x - spacing;
}

double SpacedWidth(const QFont& font, const QString& text, double spacing) {
  const QFontMetricsF metrics(font);
  double width = 0;
  for (const QChar ch : text) width += metrics.horizontalAdvance(ch) + spacing;
  return width - spacing;
}

const QColor kNight(11, 16, 38);
const QColor kInk(24, 30, 58);

// Marlivo_Logo.jpg: the logo case's front insert.
QImage Logo(const Fonts& fonts) {
  const int S = 1024;
  QImage image(S, S, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QRadialGradient sky(QPointF(S * 0.62, S * 0.36), S * 0.95);
  sky.setColorAt(0, QColor(52, 66, 140));
  sky.setColorAt(0.45, QColor(26, 34, 84));
  sky.setColorAt(1, kNight);
  p.fillRect(image.rect(), sky);
  QRadialGradient warm(QPointF(S * 0.15, S * 0.95), S * 0.6);
  warm.setColorAt(0, QColor(120, 50, 140, 90));
  warm.setColorAt(1, QColor(120, 50, 140, 0));
  p.fillRect(image.rect(), warm);

  // A soft glow behind the disc, then the disc.
  const QPointF centre(S * 0.6, S * 0.37);
  const double radius = S * 0.31;
  QRadialGradient glow(centre, radius * 1.45);
  glow.setColorAt(0.6, QColor(140, 170, 255, 70));
  glow.setColorAt(1, QColor(140, 170, 255, 0));
  p.fillRect(image.rect(), glow);
  Disc(p, centre, radius, QColor(30, 40, 96));

  // The name, with a faint shadow so that it sits on the picture.
  QFont name(fonts.display);
  name.setPixelSize(212);
  name.setWeight(QFont::Bold);
  p.setFont(name);
  const double spacing = 4;
  const double nameWidth = SpacedWidth(name, "Marlivo", spacing);
  const double x = (S - nameWidth) / 2;
  const double baseline = S * 0.875;
  p.setPen(QColor(0, 0, 20, 120));
  SpacedText(p, x + 4, baseline + 6, "Marlivo", spacing);
  p.setPen(QColor(250, 250, 255));
  SpacedText(p, x, baseline, "Marlivo", spacing);

  QFont caption(fonts.light);
  caption.setWeight(QFont::Light);
  caption.setPixelSize(34);
  p.setFont(caption);
  const QString tagline = "VISUAL PLUG-IN";
  const double captionWidth = SpacedWidth(caption, tagline, 14);
  p.setPen(QColor(170, 190, 255));
  SpacedText(p, (S - captionWidth) / 2, baseline + 68, tagline, 14);
  p.end();
  return image;
}

// marlivo_back.jpg: the logo case's back insert (5.49 x 4.78 case units), shown readable.
// Its outer edges continue around the spines, where the logo's text is black, so they stay
// light; the case crops a few percent at each side, so the content keeps clear of them.
QImage LogoBack(const Fonts& fonts) {
  const int W = 1024, H = 892;
  QImage image(W, H, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient paper(0, 0, 0, H);
  paper.setColorAt(0, QColor(246, 244, 239));
  paper.setColorAt(1, QColor(222, 222, 226));
  p.fillRect(image.rect(), paper);
  Sheen(p, image.rect(), QPointF(0, 0), QPointF(W, H), 0.35, 0.12, 40);

  // The disc as a watermark in the middle.
  p.setOpacity(0.16);
  Disc(p, QPointF(W / 2.0, H * 0.6), H * 0.32, QColor(230, 230, 236));
  p.setOpacity(1);

  QFont name(fonts.display);
  name.setPixelSize(112);
  name.setWeight(QFont::Bold);
  p.setFont(name);
  const double nameWidth = SpacedWidth(name, "Marlivo", 3);
  p.setPen(kInk);
  SpacedText(p, (W - nameWidth) / 2, 190, "Marlivo", 3);

  QFont caption(fonts.light);
  caption.setWeight(QFont::Light);
  caption.setPixelSize(26);
  p.setFont(caption);
  const QString tagline = "VISUAL PLUG-IN";
  const double taglineWidth = SpacedWidth(caption, tagline, 11);
  p.setPen(QColor(80, 92, 140));
  SpacedText(p, (W - taglineWidth) / 2, 240, tagline, 11);

  QFont text(fonts.text);
  text.setPixelSize(38);
  p.setFont(text);
  p.setPen(QColor(44, 50, 78));
  const char* lines[] = {"Your album, in its case", "Cover artwork \u00B7 Song list \u00B7 Spines",
                         "Lyrics that scroll with the music"};
  double y = 400;
  for (const char* line : lines) {
    const QString s = QString::fromUtf8(line);
    const double width = QFontMetricsF(text).horizontalAdvance(s);
    p.drawText(QPointF((W - width) / 2, y), s);
    y += 70;
  }
  p.setPen(QPen(QColor(80, 92, 140, 120), 2));
  p.drawLine(QPointF(W / 2.0 - 60, 310), QPointF(W / 2.0 + 60, 310));

  // The maker and a bar code, inside the part the case shows.
  p.setFont(caption);
  p.setPen(QColor(80, 92, 140));
  SpacedText(p, 120, H - 92, "QUORVANE", 9);
  Grain bars(7);
  double bx = W - 300;
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  for (int i = 0; i < 46; ++i) {
    const double width = 1.5 + (bars.Next(10) + 10) % 3;
    if (i % 2 == 0) p.drawRect(QRectF(bx, H - 150, width, 70));
    bx += width + 1.2;
  }
  p.end();
  return image;
}

// MarlivoIcon_About.jpg: the About window's icon, a jewel case holding the disc.  It fills the
// window's 160-pixel icon area at its top-left corner, drawn as it lands there (the window draws
// it unscaled), on the window's own black.
QImage AboutIcon(const Fonts& fonts) {
  const int S = 256;  // the drawing's own units
  const int kIconSize = 160;
  QImage image(kIconSize, kIconSize, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(double(kIconSize) / S, double(kIconSize) / S);

  QRectF tile(10, 10, S - 20, S - 20);
  QRadialGradient sky(QPointF(S * 0.62, S * 0.36), S * 0.9);
  sky.setColorAt(0, QColor(52, 66, 140));
  sky.setColorAt(0.5, QColor(26, 34, 84));
  sky.setColorAt(1, kNight);
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRoundedRect(tile, 42, 42);

  // The case: a clear lid over the disc, with its hinge strip on the left.
  QRectF box(38, 46, 180, 158);
  Disc(p, QPointF(box.center().x() + 10, box.center().y()), 70, QColor(30, 40, 96));
  p.setPen(QPen(QColor(210, 220, 255, 200), 3));
  p.setBrush(QColor(255, 255, 255, 26));
  p.drawRoundedRect(box, 6, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawRect(QRectF(box.left() + 3, box.top() + 3, 18, box.height() - 6));
  p.setBrush(QColor(255, 255, 255, 40));
  QPainterPath shine;
  shine.moveTo(box.left() + 40, box.top() + 3);
  shine.lineTo(box.left() + 90, box.top() + 3);
  shine.lineTo(box.left() + 30, box.bottom() - 3);
  shine.lineTo(box.left() + 21, box.bottom() - 3);
  shine.lineTo(box.left() + 21, box.top() + 40);
  shine.closeSubpath();
  p.drawPath(shine);

  QFont name(fonts.display);
  name.setPixelSize(30);
  name.setWeight(QFont::Bold);
  p.setFont(name);
  const double width = SpacedWidth(name, "Marlivo", 1);
  p.setPen(QColor(245, 246, 255));
  SpacedText(p, (S - width) / 2, 236, "Marlivo", 1);
  p.end();
  return image;
}

bool Save(const QImage& image, const QDir& dir, const char* name, int quality) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  if (!image.save(path, "JPG", quality)) {
    std::fprintf(stderr, "bundle-images: cannot write %s\n", path.toUtf8().constData());
    return false;
  }
  std::printf("%s\n", path.toUtf8().constData());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(MARLIVO_RESOURCES_DIR);
  QDir dir(out);
  if (!dir.exists() && !QDir().mkpath(out)) {
    std::fprintf(stderr, "bundle-images: cannot make the folder %s\n", out.toUtf8().constData());
    return 1;
  }
  Fonts fonts;
  if (!LoadFont("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf", &fonts.display) ||
      !LoadFont("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Light.otf", &fonts.light) ||
      !LoadFont("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", &fonts.text))
    return 1;

  bool ok = Save(PlasticFace(), dir, "CD.jpg", 90);
  ok = Save(SpinePlastic(), dir, "Spine.jpg", 92) && ok;
  ok = Save(EdgePlastic(), dir, "Edge.jpg", 92) && ok;
  ok = Save(Logo(fonts), dir, "Marlivo_Logo.jpg", 90) && ok;
  ok = Save(LogoBack(fonts), dir, "marlivo_back.jpg", 90) && ok;
  ok = Save(AboutIcon(fonts), dir, "MarlivoIcon_About.jpg", 92) && ok;
  return ok ? 0 : 1;
}
