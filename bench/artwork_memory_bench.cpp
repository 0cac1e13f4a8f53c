// Peak memory of importing one piece of album artwork as the case does (a memory handle with
// its file type into the cover texture, software mipmaps, OpenGL's own texture limit), for
// pictures from 600 pixels to beyond the import limits.  Each import runs in a process of its
// own, so each peak is that import's alone.  Run under an X server:
//   xvfb-run -a build/bench/artwork_memory_bench [--image-only]
// --image-only imports into a C_Image, without the texture and its upload.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/imaging/C_Texture.h"
#include "toolbox/AGL.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/Memory.h"

namespace {

// The process's peak resident memory so far, in MiB: the kernel's high-water mark of this
// process image (getrusage's maximum would carry the parent's peak across exec).
double PeakMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

struct Picture {
  const char* name;
  int width, height;
  const char* format;  // Qt's writer name
  const char* type;    // the file type the host gives with the handle
  bool claimOnly;      // a small JPEG whose header claims width x height, its data cut short
};

const Picture kPictures[] = {
    {"600 x 600 JPEG", 600, 600, "jpeg", "JPEG", false},
    {"4000 x 4000 JPEG", 4000, 4000, "jpeg", "JPEG", false},
    {"9000 x 9000 JPEG", 9000, 9000, "jpeg", "JPEG", false},
    {"20000 x 300 JPEG", 20000, 300, "jpeg", "JPEG", false},
    {"8000 x 8000 PNG", 8000, 8000, "png", "PNGf", false},
    {"claims 16384 x 16384 JPEG", 16384, 16384, "jpeg", "JPEG", true},
    {"claims 16384 x 16384 BMP", 16384, 16384, "bmp", "BMPf", true},
    {"claims 16384 x 16384 PNG", 16384, 16384, "png", "PNGf", true},
};

// Artwork-like content: a gradient with soft shapes, so that the JPEG is of a usual size.
QByteArray MakePicture(const Picture& p) {
  const int width = p.claimOnly ? 64 : p.width, height = p.claimOnly ? 64 : p.height;
  QImage cover(width, height, QImage::Format_RGB32);
  QPainter painter(&cover);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, QColor(250, 170, 40));
  gradient.setColorAt(1, QColor(30, 20, 120));
  painter.fillRect(cover.rect(), gradient);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 60; ++i) {
    painter.setBrush(QColor((i * 53) % 256, (i * 97) % 256, (i * 31) % 256, 160));
    painter.drawEllipse(QPoint((i * 137) % width, (i * 71) % height), 30 + (i * width / 97) % (width / 6 + 1),
                        20 + (i * height / 89) % (height / 6 + 1));
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, p.format);
  writer.setQuality(90);
  writer.write(cover);
  // The header's size fields, rewritten: JPEG's start-of-frame (big-endian height, width),
  // BMP's information header (little-endian width, height), PNG's IHDR (big-endian width,
  // height; its checksum then fails, as a damaged picture's would).
  auto put = [&](qsizetype at, int value, bool bigEndian, int bytesLong) {
    for (int i = 0; i < bytesLong; ++i) {
      const int shift = 8 * (bigEndian ? bytesLong - 1 - i : i);
      bytes[at + i] = char((value >> shift) & 0xFF);
    }
  };
  if (p.claimOnly && std::strcmp(p.format, "jpeg") == 0) {
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame > 0) {
      put(frame + 5, p.height, true, 2);
      put(frame + 7, p.width, true, 2);
    }
  } else if (p.claimOnly && std::strcmp(p.format, "bmp") == 0) {
    put(18, p.width, false, 4);
    put(22, p.height, false, 4);
  } else if (p.claimOnly && std::strcmp(p.format, "png") == 0) {
    put(16, p.width, true, 4);
    put(20, p.height, true, 4);
  }
  return bytes;
}

// The child: one import, then one line "good width height before after limit" on standard
// output (peaks in MiB, the texture limit in pixels).
int ImportOne(const QString& path, const QString& type, bool imageOnly) {
  int argc = 1;
  char name[] = "artwork_memory_bench";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const GLint attributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, 16, AGL_NONE};
  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
  AGLContext context = aglCreateContext(format, nullptr);
  aglDestroyPixelFormat(format);
  if (!context) {
    std::fprintf(stderr, "artwork_memory_bench: no GL context (run it under xvfb-run)\n");
    return 1;
  }
  CGrafPtr port = toolbox::NewWindowPort(64, 64);
  aglSetDrawable(context, port);
  aglSetCurrentContext(context);
  // The limits the scene sets up: OpenGL's largest texture, as on a machine with video memory.
  C_Texture::InitClass(512L * 1024 * 1024);

  // The picture goes straight into the handle, as the host hands it over.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  Handle handle = NewHandle(Size(file.size()));
  if (!handle || file.read(*handle, file.size()) != file.size()) return 1;
  const QByteArray code = type.toLatin1().leftJustified(4, ' ', true);
  const unsigned long fileType = (UInt32(UInt8(code[0])) << 24) | (UInt32(UInt8(code[1])) << 16) |
                                 (UInt32(UInt8(code[2])) << 8) | UInt32(UInt8(code[3]));
  const double before = PeakMiB();
  bool good = false;
  int width = 0, height = 0;
  if (imageOnly) {
    C_Image image;
    image.Load(fileType, handle);
    good = image.IsGood();
    width = image.Width();
    height = image.Height();
  } else {
    C_Texture texture;
    texture.Load(fileType, handle, 0);
    glFinish();
    good = texture.Image()->IsGood();
    width = texture.Width();
    height = texture.Height();
  }
  const double after = PeakMiB();
  std::printf("%d %d %d %.1f %.1f %d\n", good ? 1 : 0, width, height, before, after, C_Texture::MaxTextureSize());
  DisposeHandle(handle);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--import") == 0)
    return ImportOne(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]), argc >= 5);
  const bool imageOnly = argc >= 2 && std::strcmp(argv[1], "--image-only") == 0;
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  std::printf("peak resident memory of one artwork import into %s\n",
              imageOnly ? "a C_Image" : "the cover texture (software mipmaps)");
  std::printf("%-28s %10s %6s %13s %8s %11s %9s %11s\n", "picture", "file KiB", "shows", "image", "limit", "before MiB",
              "peak MiB", "import MiB");
  for (const Picture& p : kPictures) {
    const QString path = dir.filePath(QString::fromLatin1(p.name).replace(' ', '_'));
    {
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly)) return 1;
      out.write(MakePicture(p));
    }
    QProcess child;
    QStringList arguments{"--import", path, QString::fromLatin1(p.type)};
    if (imageOnly) arguments << "--image-only";
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit) {
      std::printf("%-28s %10lld  the import crashed or hung\n", p.name, QFile(path).size() / 1024);
      continue;
    }
    int good = 0, width = 0, height = 0, limit = 0;
    double before = 0, after = 0;
    const QByteArray line = child.readAllStandardOutput();
    if (std::sscanf(line.constData(), "%d %d %d %lf %lf %d", &good, &width, &height, &before, &after, &limit) != 6) {
      std::printf("%-28s  no result: %s\n", p.name, child.readAllStandardError().constData());
      continue;
    }
    std::printf("%-28s %10lld %6s %5d x %-5d %8d %11.1f %9.1f %11.1f\n", p.name, QFile(path).size() / 1024,
                good ? "yes" : "no", width, height, limit, before, after, after - before);
    std::fflush(stdout);
  }
  return 0;
}
