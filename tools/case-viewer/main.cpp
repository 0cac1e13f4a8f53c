// case-viewer: every album of a music folder on the real CD case.  The folder is scanned as the
// player scans it; for each album, in the player's album order, the scene is driven through the
// real host calls and the bundle's scripts (play message, artwork request, song list, composer,
// compilation flag) and the case is drawn at rest facing the viewer, turned to its back and
// turned to its spine.
//
//   case-viewer --library DIR (--out DIR | --print DIR | both) [--paper a4|letter] [--size WxH]
//               [--plugin BUNDLE]
//
// --out writes NN-front.png, NN-back.png, NN-spine.png (NN the album's number from 01),
// albums.tsv ("NN<TAB>artist<TAB>album<TAB>artwork|composed" per album) and contact-sheet.png.
// --print writes NN-insert.pdf per album, the CD insert ready to print (front insert and tray
// card, on A4 or US Letter paper, A4 unless told), and the same albums.tsv.
#include <GL/gl.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "player/library/LibraryScanner.h"
#include "plugin/artwork/C_InsertPrinter.h"
#include "tools/standin-host/StandInHost.h"
#include "toolbox/Timing.h"

namespace {

struct Options {
  QString library, out, print;
  int paper = C_InsertPrinter::kA4;
  int width = 1280, height = 960;
  QString plugin = QString(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
};

constexpr char kUsage[] =
    "usage: case-viewer --library DIR (--out DIR | --print DIR) [--paper a4|letter] [--size WxH] "
    "[--plugin BUNDLE]";

int Fail(const QString& message) {
  std::fprintf(stderr, "case-viewer: %s\n", message.toLocal8Bit().constData());
  return 1;
}

// The scene as a viewer holds it: started by the stand-in host (no intro), no screen text, and
// the case put at rest at an angle.
class ViewerScene : public standin::StandInScene {
 public:
  // The case fills the area (the largest 8 : 7 viewport), centred, without text around it.
  void CaseOnly(int width, int height) {
    m_LayoutOn = 0;
    const float size = std::min(float(height), float(width) * 7.0f / 8.0f);
    CDSize(size);
    m_CurrentCDSize = m_CDSize;
  }
  // One frame of motion without drawing; the exchange's swap runs inside it.
  void Move() {
    m_GLContext.MakeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Animate();
  }
  void RestAt(float degrees) {
    m_SpinSpeed = 0;
    m_SpinStopState = 2;
    m_DestAngle = degrees;
    m_Angle = degrees;
  }
  bool Composed() const { return m_NoCover != 0; }
};

bool ParseSize(const QString& text, int* width, int* height) {
  const QStringList parts = text.split('x');
  if (parts.size() != 2) return false;
  bool okW = false, okH = false;
  const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
  if (!okW || !okH || w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  *width = w;
  *height = h;
  return true;
}

// Whether a file can be made in the folder: tried, as permissions alone do not say (a read-only
// mount, an administrator's account).
bool Writable(const QString& folder) {
  QTemporaryFile probe(folder + "/.case-viewer-XXXXXX");
  return probe.open();
}

QString Number(std::size_t index) { return QString("%1").arg(index + 1, 2, 10, QChar('0')); }

// Rows of front, back and spine, each album labelled with its number, artist and album.
QImage ContactSheet(const std::vector<QImage>& frames, const std::vector<QString>& labels) {
  constexpr int kThumbWidth = 320, kLabel = 28, kGap = 8;
  const int rows = int(labels.size());
  if (rows == 0 || frames.empty()) return QImage();
  const int thumbHeight = frames.front().height() * kThumbWidth / std::max(1, frames.front().width());
  QImage sheet(3 * kThumbWidth + 4 * kGap, rows * (thumbHeight + kLabel + kGap) + kGap, QImage::Format_RGB32);
  sheet.fill(QColor(24, 24, 24));
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font = painter.font();
  font.setPixelSize(15);
  painter.setFont(font);
  for (int row = 0; row < rows; ++row) {
    const int top = kGap + row * (thumbHeight + kLabel + kGap);
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(QRect(kGap, top, sheet.width() - 2 * kGap, kLabel - 4), Qt::AlignLeft | Qt::AlignVCenter,
                     labels[std::size_t(row)]);
    for (int column = 0; column < 3; ++column) {
      const QImage& frame = frames[std::size_t(row) * 3 + std::size_t(column)];
      painter.drawImage(QRect(kGap + column * (kThumbWidth + kGap), top + kLabel, kThumbWidth, thumbHeight), frame);
    }
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments and the library are checked before the application starts, so that a mistake
  // gives exactly one line.
  Options options;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const bool hasValue = i + 1 < argc;
    if (a == "--library" && hasValue)
      options.library = QString::fromLocal8Bit(argv[++i]);
    else if (a == "--out" && hasValue)
      options.out = QString::fromLocal8Bit(argv[++i]);
    else if (a == "--print" && hasValue)
      options.print = QString::fromLocal8Bit(argv[++i]);
    else if (a == "--paper" && hasValue) {
      const QString paper = QString::fromLocal8Bit(argv[++i]).toLower();
      if (paper == "a4")
        options.paper = C_InsertPrinter::kA4;
      else if (paper == "letter")
        options.paper = C_InsertPrinter::kLetter;
      else
        return Fail("--paper wants a4 or letter");
    } else if (a == "--plugin" && hasValue)
      options.plugin = QString::fromLocal8Bit(argv[++i]);
    else if (a == "--size" && hasValue) {
      if (!ParseSize(QString::fromLocal8Bit(argv[++i]), &options.width, &options.height))
        return Fail("--size wants WIDTHxHEIGHT, 64 to 8192 each");
    } else {
      return Fail(kUsage);
    }
  }
  if (options.library.isEmpty() || (options.out.isEmpty() && options.print.isEmpty())) return Fail(kUsage);

  const QFileInfo libraryInfo(options.library);
  if (!libraryInfo.exists()) return Fail("there is no library at " + options.library);
  if (!libraryInfo.isDir() || !libraryInfo.isReadable() || !QDir(options.library).isReadable())
    return Fail("the library " + options.library + " is not a readable folder");
  const player::Library library = player::ScanLibrary(libraryInfo.absoluteFilePath().toStdString());
  if (library.albums.empty()) return Fail("no music found in " + options.library);
  for (const QString& folder : {options.out, options.print}) {
    if (folder.isEmpty()) continue;
    if (!QDir().mkpath(folder)) return Fail("cannot make the output folder " + folder);
    if (!Writable(folder)) return Fail("cannot write into the output folder " + folder);
  }

  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);

  // The bundle's resources and scripts, found by its identifier as on the host's init.
  if (!standin::RegisterBundle(QFileInfo(options.plugin).absoluteFilePath().toStdString()))
    return Fail("there is no plug-in bundle at " + options.plugin);

  // Time moves only when told: the frame timer never fires behind the viewer's back.
  toolbox::UseVirtualClock(0);

  const int W = options.width, H = options.height;
  standin::StandInHost host(W, H);
  // Like the host's plug-in object, the scene lives until the process ends; its GL contexts do too.
  ViewerScene* scene = new ViewerScene;
  host.Start(scene);
  scene->CaseOnly(W, H);

  auto capture = [&](float angle) {
    scene->RestAt(angle);
    host.Render();
    return host.Area();
  };

  // The table of albums goes into each folder written.
  QStringList folders;
  for (const QString& folder : {options.out, options.print})
    if (!folder.isEmpty() && !folders.contains(QFileInfo(folder).absoluteFilePath()))
      folders << QFileInfo(folder).absoluteFilePath();
  std::vector<std::unique_ptr<QFile>> tables;
  for (const QString& folder : folders) {
    auto file = std::make_unique<QFile>(folder + "/albums.tsv");
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
      return Fail("cannot write " + file->fileName());
    tables.push_back(std::move(file));
  }
  std::vector<QImage> frames;
  std::vector<QString> labels;
  for (std::size_t i = 0; i < library.albums.size(); ++i) {
    const player::Album& album = library.albums[i];
    if (album.tracks.empty()) continue;
    host.Play(album);
    // The old case leaves, the new one is built and arrives.
    for (int frame = 0; frame < 1000 && scene->Exchanging(); ++frame) scene->Move();

    const QString nn = Number(i);
    if (!options.out.isEmpty()) {
      const char* names[] = {"front", "back", "spine"};
      const float angles[] = {0.0f, 180.0f, 90.0f};
      for (int view = 0; view < 3; ++view) {
        const QImage frame = capture(angles[view]);
        const QString file = options.out + "/" + nn + "-" + names[view] + ".png";
        if (!frame.save(file)) return Fail("cannot write " + file);
        frames.push_back(frame);
      }
    }
    const player::Track& first = album.tracks.front();
    if (scene->Composed() && first.artwork != player::ArtworkSource::None) {
      const std::string source = first.artwork == player::ArtworkSource::FolderFile ? first.artworkPath : first.path;
      std::fprintf(stderr, "case-viewer: %s: the artwork in %s cannot be read; the case has the composed front\n",
                   nn.toLocal8Bit().constData(), source.c_str());
    }
    if (!options.print.isEmpty()) {
      const QString file = options.print + "/" + nn + "-insert.pdf";
      const OSStatus status = scene->PrintInsert(file.toUtf8().constData(), options.paper);
      if (status != noErr) return Fail(QString("cannot write %1 (error %2)").arg(file).arg(status));
    }
    // A compilation has no artist of its own; its tracks may name the album's artist.
    std::string albumArtist = album.artist;
    if (albumArtist.empty()) albumArtist = first.albumArtist;
    const QString artist = QString::fromStdString(albumArtist);
    const QString title = QString::fromStdString(album.title);
    for (const auto& tsv : tables) {
      QTextStream table(tsv.get());
      table << nn << '\t' << artist << '\t' << title << '\t' << (scene->Composed() ? "composed" : "artwork") << '\n';
    }
    labels.push_back(nn + "  " + (artist.isEmpty() ? QString("(compilation)") : artist) + " \u2014 " + title);
  }
  for (const auto& tsv : tables) tsv->close();

  if (!options.out.isEmpty()) {
    const QImage sheet = ContactSheet(frames, labels);
    if (sheet.isNull() || !sheet.save(options.out + "/contact-sheet.png"))
      return Fail("cannot write " + options.out + "/contact-sheet.png");
  }
  const QString where = options.print.isEmpty() ? options.out
                        : options.out.isEmpty() ? options.print
                                                : options.out + " and " + options.print;
  std::printf("case-viewer: %zu albums in %s\n", labels.size(), where.toLocal8Bit().constData());
  return 0;
}
