// marlivo-icon: draws the application icon, a CD case seen from above and to the left with its
// cover artwork and the disc showing at its side, into a hicolor icon theme folder:
//
//   marlivo-icon OUTPUT_DIR NAME     OUTPUT_DIR/scalable/apps/NAME.svg
//                                    OUTPUT_DIR/SxS/apps/NAME.png for S = 16, 22, ..., 512
//
// One drawing, in units of a 512-pixel square, goes to the SVG generator and to each picture, so
// the vector icon and the pictures show the same thing.  The case is drawn in a parallel view
// (an affine map of its faces), which SVG holds exactly.  The output depends only on this
// program and Qt: running it again gives the same files.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <QTransform>
#include <cstdio>

namespace {

constexpr int kUnits = 512;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The case's front face is a plane kFrontWidth x kFrontHeight (a jewel case is 142 x 125 mm);
// its corner A lands at kCornerA, the width runs along kAcross and the height straight down.
// The case's thickness runs from the front towards the back, up and to the left.
constexpr double kFrontWidth = 300, kFrontHeight = 264;
const QPointF kCornerA(106, 114);
const QPointF kAcross(300, 54);
const QPointF kDepth(-36, -21);

// The front plane's units onto the icon: (u, v) with u across, v down.
QTransform FrontPlane(QPointF shift = QPointF()) {
  const QPointF a = kCornerA + shift;
  return QTransform(kAcross.x() / kFrontWidth, kAcross.y() / kFrontWidth, 0, 1, a.x(), a.y());
}

QPointF OnFront(double u, double v) { return FrontPlane().map(QPointF(u, v)); }

QPainterPath Quad(QPointF a, QPointF b, QPointF c, QPointF d) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.lineTo(d);
  path.closeSubpath();
  return path;
}

void Shadow(QPainter& p) {
  QRadialGradient shade(QPointF(0, 0), 1);
  shade.setColorAt(0, QColor(0, 0, 0, 110));
  shade.setColorAt(0.6, QColor(0, 0, 0, 50));
  shade.setColorAt(1, QColor(0, 0, 0, 0));
  p.save();
  p.translate(258, 452);
  p.scale(214, 34);
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawEllipse(QPointF(0, 0), 1, 1);
  p.restore();
}

// The disc, half out of the case's open side, in the plane just behind the front.
void Disc(QPainter& p) {
  p.save();
  p.setTransform(FrontPlane(kDepth * 0.45), true);
  const QPointF centre(kFrontWidth - 48, kFrontHeight * 0.47);
  const double r = 122;
  QPainterPath disc;
  disc.addEllipse(centre, r, r);
  disc.addEllipse(centre, 17, 17);  // the hole (odd-even fill)

  QRadialGradient silver(centre, r);
  silver.setColorAt(0, QColor(250, 250, 252));
  silver.setColorAt(0.3, QColor(206, 210, 222));
  silver.setColorAt(0.75, QColor(232, 234, 240));
  silver.setColorAt(1, QColor(178, 184, 200));
  p.setPen(QPen(QColor(120, 126, 146), 3));
  p.setBrush(silver);
  p.drawPath(disc);

  // The sheen of the tracks: bands of colour across the disc.
  QLinearGradient sheen(centre + QPointF(-r, -r), centre + QPointF(r, r));
  sheen.setColorAt(0.0, QColor(120, 200, 255, 0));
  sheen.setColorAt(0.30, QColor(120, 200, 255, 150));
  sheen.setColorAt(0.42, QColor(255, 120, 220, 140));
  sheen.setColorAt(0.52, QColor(255, 240, 140, 150));
  sheen.setColorAt(0.64, QColor(140, 255, 180, 120));
  sheen.setColorAt(0.8, QColor(120, 200, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sheen);
  p.drawPath(disc);

  // The clear hub round the hole.
  QPainterPath hub;
  hub.addEllipse(centre, 40, 40);
  hub.addEllipse(centre, 17, 17);
  p.setBrush(QColor(255, 255, 255, 120));
  p.setPen(QPen(QColor(140, 146, 166), 2));
  p.drawPath(hub);
  p.restore();
}

// The case's spine and top, its thickness, in darker and lighter plastic.
void CaseSides(QPainter& p) {
  const QPointF a = OnFront(0, 0), b = OnFront(kFrontWidth, 0), d = OnFront(0, kFrontHeight);
  QLinearGradient spineShade(d, d + kDepth);
  spineShade.setColorAt(0, QColor(24, 30, 62));
  spineShade.setColorAt(1, QColor(46, 56, 104));
  p.setPen(QPen(QColor(14, 18, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(spineShade);
  p.drawPath(Quad(a, d, d + kDepth, a + kDepth));
  // The spine's label strip.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(236, 238, 246, 200));
  p.drawPath(Quad(a + kDepth * 0.3 + QPointF(0, 40), d + kDepth * 0.3 - QPointF(0, 40),
                  d + kDepth * 0.7 - QPointF(0, 40), a + kDepth * 0.7 + QPointF(0, 40)));

  QLinearGradient topShade(a, b);
  topShade.setColorAt(0, QColor(150, 164, 210));
  topShade.setColorAt(1, QColor(200, 210, 240));
  p.setPen(QPen(QColor(14, 18, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(topShade);
  p.drawPath(Quad(a + kDepth, b + kDepth, b, a));
}

// The cover artwork under the lid: a sun setting over the sea, in the plane of the front.
void Cover(QPainter& p) {
  p.save();
  p.setTransform(FrontPlane(), true);
  const double hinge = 26;  // the lid's hinge strip covers the insert's left edge
  const QRectF insert(hinge - 4, 8, kFrontWidth - hinge - 4, kFrontHeight - 16);
  const double horizon = insert.top() + insert.height() * 0.62;

  QLinearGradient sky(insert.topLeft(), QPointF(insert.left(), horizon));
  sky.setColorAt(0, QColor(30, 30, 96));
  sky.setColorAt(0.55, QColor(150, 54, 150));
  sky.setColorAt(1, QColor(255, 136, 86));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRect(QRectF(insert.topLeft(), QPointF(insert.right(), horizon)));

  const QPointF sunCentre(insert.left() + insert.width() * 0.56, horizon);
  QRadialGradient sun(sunCentre, 74);
  sun.setColorAt(0, QColor(255, 250, 214));
  sun.setColorAt(0.8, QColor(255, 214, 120));
  sun.setColorAt(1, QColor(255, 170, 90));
  p.setBrush(sun);
  QPainterPath sunDisc;
  sunDisc.moveTo(sunCentre + QPointF(-74, 0));
  sunDisc.arcTo(QRectF(sunCentre - QPointF(74, 74), QSizeF(148, 148)), 180, -180);
  sunDisc.closeSubpath();
  p.drawPath(sunDisc);

  QLinearGradient sea(QPointF(insert.left(), horizon), insert.bottomLeft());
  sea.setColorAt(0, QColor(40, 44, 120));
  sea.setColorAt(1, QColor(14, 16, 52));
  p.setBrush(sea);
  p.drawRect(QRectF(QPointF(insert.left(), horizon), insert.bottomRight()));
  // The sun's reflection, in bands that narrow towards the viewer.
  p.setBrush(QColor(255, 200, 120, 210));
  for (int i = 0; i < 5; ++i) {
    const double y = horizon + 10 + i * 17;
    const double half = 62 - i * 11;
    p.drawRoundedRect(QRectF(sunCentre.x() - half, y, 2 * half, 7), 3, 3);
  }
  p.restore();
}

// The clear lid: its hinge strip, a shine across it and its rim.
void Lid(QPainter& p) {
  const QPointF a = OnFront(0, 0), b = OnFront(kFrontWidth, 0), c = OnFront(kFrontWidth, kFrontHeight),
                d = OnFront(0, kFrontHeight);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(210, 220, 255, 90));
  p.drawPath(Quad(a, OnFront(22, 0), OnFront(22, kFrontHeight), d));
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawPath(Quad(OnFront(60, 0), OnFront(150, 0), OnFront(60, kFrontHeight), OnFront(22, kFrontHeight)));
  p.setBrush(QColor(255, 255, 255, 34));
  p.drawPath(Quad(OnFront(172, 0), OnFront(198, 0), OnFront(108, kFrontHeight), OnFront(82, kFrontHeight)));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(232, 238, 255, 230), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(Quad(a, b, c, d));
  p.setPen(QPen(QColor(14, 18, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(Quad(a - QPointF(2, 2), b + QPointF(2, -2), c + QPointF(2, 2), d + QPointF(-2, 2)));
}

void Draw(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  Shadow(p);
  Disc(p);
  CaseSides(p);
  Cover(p);
  Lid(p);
}

bool WriteSvg(const QString& path) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(kUnits, kUnits));
  svg.setViewBox(QRect(0, 0, kUnits, kUnits));
  svg.setResolution(96);  // so that its width and height say 512 pixels
  svg.setTitle(QStringLiteral("Marlivo Player"));
  svg.setDescription(QStringLiteral("A CD case with its cover artwork and the disc at its side"));
  QPainter p;
  if (!p.begin(&svg)) return false;
  Draw(p);
  return p.end();
}

QImage Picture(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.scale(double(size) / kUnits, double(size) / kUnits);
  Draw(p);
  p.end();
  return image;
}

bool MakeFolder(const QString& path) {
  if (QDir().mkpath(path)) return true;
  std::fprintf(stderr, "marlivo-icon: cannot make the folder %s\n", path.toUtf8().constData());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: marlivo-icon OUTPUT_DIR NAME\n");
    return 2;
  }
  // Drawing needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);

  const QString scalable = out + "/scalable/apps";
  if (!MakeFolder(scalable)) return 1;
  if (!WriteSvg(scalable + "/" + name + ".svg")) {
    std::fprintf(stderr, "marlivo-icon: cannot write %s/%s.svg\n", scalable.toUtf8().constData(),
                 name.toUtf8().constData());
    return 1;
  }
  for (int size : kSizes) {
    const QString folder = out + QStringLiteral("/%1x%1/apps").arg(size);
    if (!MakeFolder(folder)) return 1;
    const QString path = folder + "/" + name + ".png";
    if (!Picture(size).save(path, "PNG")) {
      std::fprintf(stderr, "marlivo-icon: cannot write %s\n", path.toUtf8().constData());
      return 1;
    }
  }
  return 0;
}
