// Importers on Qt's image readers.  A reader is made afresh for each step, over the file or
// over the handle's bytes in place, so an open importer holds no decoded pixels.
#include "toolbox/ImageImport.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/Memory.h"

struct GraphicsImporterRecord : ComponentInstanceRecord {
  QString path;             // a file importer's file
  Handle handle = nullptr;  // a memory importer's picture
  QByteArray format;        // the decoder's name; empty: decided from the file's contents
  MatrixRecord matrix{};
  CGrafPtr port = nullptr;
  CodecQ quality = codecNormalQuality;
  // A draw on a thread of its own (GraphicsImportDrawInBackground), and its result once done.
  std::thread drawing;
  std::atomic<bool> drawn{true};
  ComponentResult drawResult = noErr;
  // Closing the importer waits for its draw: the thread uses the record and the port.
  ~GraphicsImporterRecord() override {
    if (drawing.joinable()) drawing.join();
  }
};

// Every importer instance is one of these.
static GraphicsImporterRecord* Importer(ComponentInstance gi) { return static_cast<GraphicsImporterRecord*>(gi); }

namespace {

// Edges beyond this are refused before decoding; Rect coordinates stop at 32767 anyway.
constexpr int kMaxNaturalEdge = kGraphicsImportMaxEdge;
// Qt's limit on the memory one decode may take, in MiB.
constexpr int kDecodeAllocationLimitMiB = int(kGraphicsImportMaxDecodeBytes / (1024 * 1024));
// Handles named by data references that no importer has opened yet; the oldest are forgotten
// beyond this many.
constexpr std::size_t kMaxPendingDataRefs = 256;

std::map<UInt32, Handle>& PendingDataRefs() {
  static std::map<UInt32, Handle> refs;
  return refs;
}
UInt32 g_nextToken = 1;

QByteArray FormatForFileType(OSType type) {
  struct Entry {
    const char code[5];
    const char* format;
  };
  static const Entry kFormats[] = {
      {"JPEG", "jpeg"}, {"jpeg", "jpeg"}, {"JPG ", "jpeg"}, {"jpg ", "jpeg"}, {"PNGf", "png"},
      {"PNG ", "png"},  {"png ", "png"},  {"GIFf", "gif"},  {"GIF ", "gif"},  {"gif ", "gif"},
      {"BMPf", "bmp"},  {"BMP ", "bmp"},  {"BMPp", "bmp"},  {"bmp ", "bmp"},  {"TIFF", "tiff"},
      {"tiff", "tiff"}, {"TIF ", "tiff"}, {"WEBP", "webp"}, {"webp", "webp"},
  };
  for (const Entry& entry : kFormats)
    if (FOUR_CHAR_CODE(entry.code) == type) return QByteArray(entry.format);
  return {};
}

bool DecoderExists(const QByteArray& format) { return QImageReader::supportedImageFormats().contains(format); }

UInt32 ReadBigEndian32(const UInt8* p) {
  return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}
void WriteBigEndian32(UInt8* p, UInt32 v) {
  p[0] = UInt8(v >> 24);
  p[1] = UInt8(v >> 16);
  p[2] = UInt8(v >> 8);
  p[3] = UInt8(v);
}

bool AppendToHandle(Handle h, const void* data, Size count) {
  const Size old = GetHandleSize(h);
  if (SetHandleSize(h, old + count) != noErr) return false;
  std::memcpy(*h + old, data, std::size_t(count));
  return true;
}

// A reader over the importer's picture.  `buffer` keeps the handle's bytes in place.
struct Reader {
  QFile file;
  QBuffer buffer;
  QByteArray bytes;
  QImageReader reader;
};

std::unique_ptr<Reader> OpenReader(const GraphicsImporterRecord* gi) {
  auto r = std::make_unique<Reader>();
  if (gi->handle) {
    if (!*gi->handle) return nullptr;
    r->bytes = QByteArray::fromRawData(*gi->handle, qsizetype(GetHandleSize(gi->handle)));
    r->buffer.setBuffer(&r->bytes);
    if (!r->buffer.open(QIODevice::ReadOnly)) return nullptr;
    r->reader.setDevice(&r->buffer);
    r->reader.setFormat(gi->format);
    r->reader.setDecideFormatFromContent(false);
  } else {
    r->file.setFileName(gi->path);
    if (!r->file.open(QIODevice::ReadOnly)) return nullptr;
    r->reader.setDevice(&r->file);
  }
  r->reader.setAllocationLimit(kDecodeAllocationLimitMiB);
  r->reader.setAutoTransform(false);
  return r;
}

// Qt's GIF reader reports the first frame's size, but decodes the whole logical screen of the
// header (bytes 6 to 9, little-endian width and height), on which the frame is placed; an edge
// of 0 there takes the frame's.  A few bytes can so claim a screen of hundreds of megabytes: the
// natural size is what the decode will really be, so that the size limits see it.
QSize GifDecodedSize(QIODevice* device, QSize frame) {
  const qint64 position = device->pos();
  if (!device->seek(0)) return frame;
  const QByteArray header = device->read(10);
  device->seek(position);
  if (header.size() < 10) return frame;
  const auto at = [&](int i) { return int(UInt8(header[i])) | int(UInt8(header[i + 1])) << 8; };
  const int width = at(6), height = at(8);
  return QSize(width > 0 ? width : frame.width(), height > 0 ? height : frame.height());
}

// libjpeg decodes a JPEG cut short with a warning and grey rows, so a JPEG counts as whole
// only when an end-of-image marker follows its last start-of-scan marker.  Entropy-coded data
// never holds either marker, since its 0xFF bytes are stuffed.
bool JpegLooksWhole(QIODevice* device) {
  const QByteArray data = device->peek(device->size() > 0 ? device->size() : 0);
  const qsizetype lastScan = data.lastIndexOf(QByteArray("\xFF\xDA", 2));
  if (lastScan < 0) return false;
  return data.indexOf(QByteArray("\xFF\xD9", 2), lastScan + 2) >= 0;
}

// Qt's JPEG reader reports data that ends early or cannot be decoded only as a logged warning
// and fills the rest of the picture with grey.  While one JPEG decodes, such warnings are
// caught (and kept off the console) so the picture can be refused; other messages pass on.
// Draws are made one at a time, whichever thread makes them: the watch below takes Qt's
// messages for the whole process while a JPEG decodes.
std::mutex g_DrawMutex;

class JpegDamageWatch {
 public:
  JpegDamageWatch() {
    s_Damaged = false;
    m_Previous = qInstallMessageHandler(&JpegDamageWatch::Handler);
    s_Previous = m_Previous;
  }
  ~JpegDamageWatch() { qInstallMessageHandler(m_Previous); }
  bool Damaged() const { return s_Damaged; }

 private:
  static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::strcmp(context.category, "qt.gui.imageio.jpeg") == 0) {
      if (type == QtWarningMsg && (message.contains(QLatin1String("premature end"), Qt::CaseInsensitive) ||
                                   message.contains(QLatin1String("bad Huffman code"), Qt::CaseInsensitive)))
        s_Damaged = true;
      return;
    }
    if (s_Previous)
      s_Previous(type, context, message);
    else
      std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
  // Of the thread the decode runs on: a warning another thread's reader gives meanwhile is
  // none of this decode's.
  static thread_local bool s_Damaged;
  static QtMessageHandler s_Previous;
  QtMessageHandler m_Previous;
};
thread_local bool JpegDamageWatch::s_Damaged = false;
QtMessageHandler JpegDamageWatch::s_Previous = nullptr;

bool IsScaleAndOffset(const MatrixRecord& m) {
  return m.matrix[0][1] == 0 && m.matrix[1][0] == 0 && m.matrix[0][2] == 0 && m.matrix[1][2] == 0;
}

}  // namespace

OSErr FSSpecForRef(const FSRef* ref, FSSpec* spec) {
  if (!ref || !spec) return paramErr;
  return OSErr(FSRefMakePath(ref, spec->path, sizeof spec->path));
}

Fixed FixRatio(SInt16 numer, SInt16 denom) {
  if (denom == 0) return numer >= 0 ? 0x7FFFFFFF : SInt32(0x80000000u);
  return Fixed((SInt64(numer) << 16) / denom);
}

Fixed X2Fix(double x) {
  const double scaled = std::round(x * 65536.0);
  if (!(scaled < 2147483647.0)) return 0x7FFFFFFF;
  if (!(scaled > -2147483648.0)) return SInt32(0x80000000u);
  return Fixed(scaled);
}

double Fix2X(Fixed x) { return double(x) / 65536.0; }

void SetIdentityMatrix(MatrixRecord* m) {
  if (!m) return;
  std::memset(m, 0, sizeof *m);
  m->matrix[0][0] = fixed1;
  m->matrix[1][1] = fixed1;
  m->matrix[2][2] = 0x40000000;  // Fract 1.0
}

void ScaleMatrix(MatrixRecord* m, Fixed sx, Fixed sy, Fixed aboutX, Fixed aboutY) {
  if (!m) return;
  const double fx = Fix2X(sx), fy = Fix2X(sy), ax = Fix2X(aboutX), ay = Fix2X(aboutY);
  // Every column of x (and of y) scales; the translation also moves about the centre.
  for (int row = 0; row < 3; ++row) {
    m->matrix[row][0] = X2Fix(Fix2X(m->matrix[row][0]) * fx);
    m->matrix[row][1] = X2Fix(Fix2X(m->matrix[row][1]) * fy);
  }
  m->matrix[2][0] = X2Fix(Fix2X(m->matrix[2][0]) + ax - ax * fx);
  m->matrix[2][1] = X2Fix(Fix2X(m->matrix[2][1]) + ay - ay * fy);
}

OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* gi) {
  if (!gi) return paramErr;
  *gi = nullptr;
  if (!theFile) return paramErr;
  const QString path =
      QString::fromUtf8(reinterpret_cast<const char*>(theFile->path),
                        qsizetype(strnlen(reinterpret_cast<const char*>(theFile->path), sizeof theFile->path)));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fnfErr;
  const QByteArray format = QImageReader::imageFormat(&file);
  if (format.isEmpty()) return cantFindHandler;
  auto* record = new (std::nothrow) GraphicsImporterRecord;
  if (!record) return memFullErr;
  record->path = path;
  record->format = format;
  SetIdentityMatrix(&record->matrix);
  *gi = record;
  return noErr;
}

Handle CreateHandleDataRef(Handle dataHandle, ConstStr255Param name, OSType fileType, ConstStr255Param mimeTypeString) {
  if (!dataHandle) return nullptr;
  auto& pending = PendingDataRefs();
  const UInt32 token = g_nextToken++;
  if (g_nextToken == 0) g_nextToken = 1;
  UInt8 tokenBytes[4];
  std::memcpy(tokenBytes, &token, 4);
  Handle ref = NewHandleWithData(tokenBytes, 4);
  if (!ref) return nullptr;

  bool ok = true;
  const UInt8 emptyName = 0;
  ok = ok && AppendToHandle(ref, name ? name : &emptyName, Size(name ? name[0] : 0) + 1);
  if (ok && fileType != 0) {
    UInt8 atom[12];
    WriteBigEndian32(atom, 12);
    WriteBigEndian32(atom + 4, kDataRefExtensionFileTypeAtom);
    WriteBigEndian32(atom + 8, fileType);
    ok = AppendToHandle(ref, atom, 12);
  }
  if (ok && mimeTypeString && mimeTypeString[0] > 0) {
    UInt8 atom[8];
    WriteBigEndian32(atom, UInt32(mimeTypeString[0]) + 9);
    WriteBigEndian32(atom + 4, kDataRefExtensionMIMETypeAtom);
    ok = AppendToHandle(ref, atom, 8) && AppendToHandle(ref, mimeTypeString, Size(mimeTypeString[0]) + 1);
  }
  if (!ok) {
    DisposeHandle(ref);
    return nullptr;
  }
  while (pending.size() >= kMaxPendingDataRefs) pending.erase(pending.begin());
  pending[token] = dataHandle;
  return ref;
}

OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType, ComponentInstance* gi) {
  if (!gi) return paramErr;
  *gi = nullptr;
  if (!dataRef || dataRefType != HandleDataHandlerSubType) return cantFindHandler;
  const Size size = GetHandleSize(dataRef);
  const auto* bytes = reinterpret_cast<const UInt8*>(*dataRef);
  if (size < 5 || Size(5 + bytes[4]) > size) return invalidDataRef;
  UInt32 token;
  std::memcpy(&token, bytes, 4);

  // The extension atoms after the name: the file type picks the decoder.
  OSType fileType = 0;
  for (Size at = 5 + bytes[4]; at + 8 <= size;) {
    const UInt32 atomSize = ReadBigEndian32(bytes + at);
    const UInt32 atomType = ReadBigEndian32(bytes + at + 4);
    if (atomSize < 8 || Size(atomSize) > size - at) return invalidDataRef;
    if (atomType == kDataRefExtensionFileTypeAtom && atomSize >= 12) fileType = ReadBigEndian32(bytes + at + 8);
    at += Size(atomSize);
  }

  auto& pending = PendingDataRefs();
  auto found = pending.find(token);
  if (found == pending.end()) return couldNotResolveDataRef;
  Handle picture = found->second;
  pending.erase(found);

  const QByteArray format = FormatForFileType(fileType);
  if (format.isEmpty() || !DecoderExists(format)) return cantFindHandler;
  auto* record = new (std::nothrow) GraphicsImporterRecord;
  if (!record) return memFullErr;
  record->handle = picture;
  record->format = format;
  SetIdentityMatrix(&record->matrix);
  *gi = record;
  return noErr;
}

OSErr GetGraphicsImporterForHandle(Handle handle, OSType type, ComponentInstance* gi) {
  if (!gi) return paramErr;
  *gi = nullptr;
  const UInt8 emptyName = 0;
  Handle dataRef = CreateHandleDataRef(handle, &emptyName, type, nullptr);
  if (!dataRef) return memFullErr;
  OSErr err = GetGraphicsImporterForDataRef(dataRef, HandleDataHandlerSubType, gi);
  DisposeHandle(dataRef);
  return err;
}

ComponentResult GraphicsImportGetNaturalBounds(ComponentInstance gi, Rect* naturalBounds) {
  if (!gi || !naturalBounds) return paramErr;
  std::unique_ptr<Reader> r = OpenReader(Importer(gi));
  if (!r) return couldNotResolveDataRef;
  if (!r->reader.canRead()) return codecErr;
  QSize size = r->reader.size();
  if (r->reader.format() == "gif") size = GifDecodedSize(r->reader.device(), size);
  if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return codecErr;
  if (size.width() > kMaxNaturalEdge || size.height() > kMaxNaturalEdge) return codecImageBufErr;
  *naturalBounds = Rect{0, 0, SInt16(size.height()), SInt16(size.width())};
  return noErr;
}

ComponentResult GraphicsImportSetMatrix(ComponentInstance gi, const MatrixRecord* matrix) {
  if (!gi) return paramErr;
  if (!matrix) {
    SetIdentityMatrix(&Importer(gi)->matrix);
    return noErr;
  }
  if (!IsScaleAndOffset(*matrix)) return unimpErr;
  Importer(gi)->matrix = *matrix;
  return noErr;
}

ComponentResult GraphicsImportSetGWorld(ComponentInstance gi, CGrafPtr port, GDHandle) {
  if (!gi) return paramErr;
  Importer(gi)->port = port;
  return noErr;
}

ComponentResult GraphicsImportSetQuality(ComponentInstance gi, CodecQ quality) {
  if (!gi) return paramErr;
  Importer(gi)->quality = quality;
  return noErr;
}

namespace {

// GraphicsImportDraw once the port is known.
ComponentResult DrawIntoPort(GraphicsImporterRecord* gi);

}  // namespace

ComponentResult GraphicsImportDraw(ComponentInstance gi) {
  if (!gi) return paramErr;
  // A draw still running in the background finishes first.
  if (Importer(gi)->drawing.joinable()) Importer(gi)->drawing.join();
  if (!Importer(gi)->port) GetGWorld(&Importer(gi)->port, nullptr);
  return DrawIntoPort(Importer(gi));
}

ComponentResult GraphicsImportDrawInBackground(ComponentInstance gi) {
  if (!gi) return paramErr;
  GraphicsImporterRecord* record = Importer(gi);
  if (record->drawing.joinable()) record->drawing.join();
  // The current port is the main thread's: the background needs its port named.
  if (!record->port || !record->port->pixels) return paramErr;
  record->drawn = false;
  try {
    record->drawing = std::thread([record] {
      record->drawResult = DrawIntoPort(record);
      record->drawn = true;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the draw is made here.
    record->drawResult = DrawIntoPort(record);
    record->drawn = true;
  }
  return noErr;
}

Boolean GraphicsImportDrawDone(ComponentInstance gi) { return !gi || Importer(gi)->drawn; }

ComponentResult GraphicsImportDrawResult(ComponentInstance gi) {
  if (!gi) return paramErr;
  if (Importer(gi)->drawing.joinable()) Importer(gi)->drawing.join();
  return Importer(gi)->drawResult;
}

namespace {

ComponentResult DrawIntoPort(GraphicsImporterRecord* gi) {
  const std::lock_guard<std::mutex> oneAtATime(g_DrawMutex);
  GrafPort* port = gi->port;
  if (!port || !port->pixels) return paramErr;

  Rect natural;
  if (ComponentResult err = GraphicsImportGetNaturalBounds(gi, &natural)) return err;
  const int naturalWidth = natural.right, naturalHeight = natural.bottom;
  const double a = Fix2X(Importer(gi)->matrix.matrix[0][0]), d = Fix2X(Importer(gi)->matrix.matrix[1][1]);
  const double tx = Fix2X(Importer(gi)->matrix.matrix[2][0]), ty = Fix2X(Importer(gi)->matrix.matrix[2][1]);
  // Mirrored drawings are not made; a negative scale draws nothing.
  const long left = std::lround(tx), top = std::lround(ty);
  const long right = std::lround(tx + a * naturalWidth), bottom = std::lround(ty + d * naturalHeight);
  const long width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return noErr;
  // The port's own pixels bound the drawn size: more than 16384 pixels of it is never shown.
  if (width > kMaxNaturalEdge || height > kMaxNaturalEdge) return codecImageBufErr;

  std::unique_ptr<Reader> r = OpenReader(Importer(gi));
  if (!r) return couldNotResolveDataRef;
  if (r->reader.format() == "jpeg" && !JpegLooksWhole(r->reader.device())) return codecErr;
  if (width != naturalWidth || height != naturalHeight) r->reader.setScaledSize(QSize(int(width), int(height)));
  // Qt's readers pick their smooth scaling from the quality.
  r->reader.setQuality(Importer(gi)->quality >= codecHighQuality ? 100 : 50);
  QImage picture;
  if (r->reader.format() == "jpeg") {
    JpegDamageWatch watch;
    picture = r->reader.read();
    if (watch.Damaged()) return codecErr;
  } else {
    picture = r->reader.read();
  }
  if (picture.isNull()) return codecErr;
  if (picture.width() != width || picture.height() != height)
    picture = picture.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  if (picture.isNull()) return codecImageBufErr;

  const int portWidth = port->bounds.right - port->bounds.left;
  const int portHeight = port->bounds.bottom - port->bounds.top;
  for (long y = 0; y < height; ++y) {
    const long py = top + y - port->bounds.top;
    if (py < 0 || py >= portHeight) continue;
    const QRgb* src = reinterpret_cast<const QRgb*>(picture.constScanLine(int(y)));
    for (long x = 0; x < width; ++x) {
      const long px = left + x - port->bounds.left;
      if (px < 0 || px >= portWidth) continue;
      UInt8* p = port->pixels + py * port->rowBytes + px * 4;
      const QRgb s = src[x];
      const int alpha = qAlpha(s);
      if (alpha == 255) {
        p[1] = UInt8(qRed(s));
        p[2] = UInt8(qGreen(s));
        p[3] = UInt8(qBlue(s));
      } else {
        const int inverse = 255 - alpha;
        p[1] = UInt8((qRed(s) * alpha + p[1] * inverse + 127) / 255);
        p[2] = UInt8((qGreen(s) * alpha + p[2] * inverse + 127) / 255);
        p[3] = UInt8((qBlue(s) * alpha + p[3] * inverse + 127) / 255);
      }
      p[0] = 0xFF;
    }
  }
  return noErr;
}

}  // namespace
