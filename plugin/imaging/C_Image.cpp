#include "plugin/imaging/C_Image.h"

#include <cmath>
#include <new>
#include <utility>

#include "plugin/platform/Utilities.h"
#include "toolbox/Files.h"

__CFBundle* C_Image::s_BundleRef = nullptr;
int C_Image::s_MaxSize = 2048;

namespace {

// The largest edge of a picture imported for a texture: the case never shows a texture larger
// than this, whatever larger edge OpenGL takes.
constexpr int kLargestImportEdge = 2048;

}  // namespace

C_Image::C_Image()
    : m_Loading(nullptr),
      m_Buffer(nullptr),
      m_GWorld(nullptr),
      m_Width(0),
      m_Height(0),
      m_SquareSize(0),
      m_Good(false),
      m_PowTwo(true) {}

C_Image::~C_Image() {
  // A decoding under way writes into the buffer: it finishes first.
  FinishLoad();
  DeleteIf();
}

void C_Image::Bundle(__CFBundle* bundle) { s_BundleRef = bundle; }
void C_Image::MaxSize(int size) { s_MaxSize = size; }
int C_Image::MaxSize() { return s_MaxSize; }

void C_Image::PowTwo(bool on) { m_PowTwo = on; }
void C_Image::Size(int squareSize) { m_SquareSize = squareSize; }

int C_Image::Width() { return m_Width; }
int C_Image::Height() { return m_Height; }
unsigned char* C_Image::ImageBuffer() { return m_Buffer; }
GWorldPtr C_Image::GWorld() { return m_GWorld; }
bool C_Image::IsGood() { return m_Good; }

int C_Image::NearestGreaterPOW2(int n) {
  // log2 of 0 or a negative number has no integer part; such sizes round up to one pixel.
  if (n <= 1) return 1;
  if (n > (1 << 30)) return 1 << 30;
  const float logarithm = std::log2(float(n));
  int k = int(logarithm);
  if (float(k) != logarithm) k = k + 1;
  return 1 << k;
}

void C_Image::Init(int width, int height) {
  DeleteIf();
  m_Good = false;
  m_Width = width;
  m_Height = height;
  if (m_SquareSize != 0) m_Width = m_Height = m_SquareSize;
  if (m_Width > s_MaxSize) m_Width = s_MaxSize;
  if (m_Height > s_MaxSize) m_Height = s_MaxSize;
  if (m_PowTwo) {
    m_Width = NearestGreaterPOW2(m_Width);
    m_Height = NearestGreaterPOW2(m_Height);
  } else {
    m_Width = width;
    m_Height = height;
  }
  // QuickDraw rectangles stop at 32767 pixels; nothing larger (or empty) gets a buffer.
  if (m_Width <= 0 || m_Height <= 0 || m_Width > 32767 || m_Height > 32767) {
    m_Width = m_Height = 0;
    return;
  }

  const std::size_t bytes = std::size_t(m_Width) * std::size_t(m_Height) * 4;
  m_Buffer = new (std::nothrow) unsigned char[bytes]();
  if (!m_Buffer) {
    m_Width = m_Height = 0;
    return;
  }
  const Rect bounds{0, 0, SInt16(m_Height), SInt16(m_Width)};
  if (NewGWorldFromPtr(&m_GWorld, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(m_Buffer),
                       4 * m_Width) != noErr) {
    DeleteIf();
    m_Width = m_Height = 0;
  }
}

void C_Image::ImportImage(ComponentInstanceRecord* importer) {
  if (!BeginImport(importer)) return;
  // A picture whose header reads well but whose data does not decode is not good either:
  // the buffer then holds no picture.
  m_Good = GraphicsImportDraw(importer) == noErr;
}

bool C_Image::BeginImport(ComponentInstanceRecord* importer) {
  Rect natural;
  if (!importer || GraphicsImportGetNaturalBounds(importer, &natural) != noErr) {
    m_Good = false;
    return false;
  }
  const int naturalWidth = natural.right - natural.left;
  const int naturalHeight = natural.bottom - natural.top;
  int width = naturalWidth, height = naturalHeight;
  if (m_PowTwo) {
    // A picture larger than a texture on the case can show is decoded scaled down to that
    // edge (a JPEG decodes at about the drawn size), into a buffer no larger: rounding its
    // natural size up would give a buffer the picture cannot fill, and a decode the importer
    // refuses.
    const int edge = s_MaxSize < kLargestImportEdge ? s_MaxSize : kLargestImportEdge;
    if (width > edge) width = edge;
    if (height > edge) height = edge;
  } else if (double(naturalWidth) * double(naturalHeight) * 4 > double(kGraphicsImportMaxDecodeBytes)) {
    // Drawn at its natural size the picture would decode beyond the importer's limit: it is
    // refused before a buffer is made for it, and the old picture stays.
    m_Good = false;
    return false;
  }
  Init(width, height);
  if (!m_GWorld || naturalWidth <= 0 || naturalHeight <= 0) {
    m_Good = false;
    return false;
  }

  MatrixRecord matrix;
  SetIdentityMatrix(&matrix);
  ScaleMatrix(&matrix, X2Fix(double(m_Width) / naturalWidth), X2Fix(double(m_Height) / naturalHeight), 0, 0);
  GraphicsImportSetMatrix(importer, &matrix);
  GraphicsImportSetGWorld(importer, m_GWorld, nullptr);
  GraphicsImportSetQuality(importer, codecLosslessQuality);
  return true;
}

void C_Image::StartLoad(unsigned long type, char** handle) {
  FinishLoad();
  ComponentInstance importer = nullptr;
  if (!handle || GetGraphicsImporterForHandle(handle, OSType(type), &importer) != noErr || !importer) {
    m_Good = false;
    return;
  }
  if (!BeginImport(importer)) {
    CloseComponent(importer);
    return;
  }
  if (GraphicsImportDrawInBackground(importer) != noErr) {
    m_Good = false;
    CloseComponent(importer);
    return;
  }
  m_Loading = importer;
}

bool C_Image::LoadDone() { return !m_Loading || GraphicsImportDrawDone(m_Loading); }

void C_Image::FinishLoad() {
  if (!m_Loading) return;
  m_Good = GraphicsImportDrawResult(m_Loading) == noErr;
  CloseComponent(m_Loading);
  m_Loading = nullptr;
}

void C_Image::Exchange(C_Image& other) {
  FinishLoad();
  other.FinishLoad();
  std::swap(m_Buffer, other.m_Buffer);
  std::swap(m_GWorld, other.m_GWorld);
  std::swap(m_Width, other.m_Width);
  std::swap(m_Height, other.m_Height);
  std::swap(m_SquareSize, other.m_SquareSize);
  std::swap(m_Good, other.m_Good);
  std::swap(m_PowTwo, other.m_PowTwo);
}

FSSpec C_Image::FSSpecForFilename(char* name) {
  FSSpec spec{};
  if (!s_BundleRef || !name) return spec;
  CFStringRef resourceName = CFStringForCString(name);
  if (!resourceName) return spec;
  CFURLRef url = CFBundleCopyResourceURL(s_BundleRef, resourceName, nullptr, nullptr);
  CFRelease(resourceName);
  if (!url) return spec;
  FSRef ref;
  if (CFURLGetFSRef(url, &ref)) FSRefMakeFSSpec(&ref, &spec);
  CFRelease(url);
  return spec;
}

void C_Image::Load(char* name) {
  FSSpec spec = FSSpecForFilename(name);
  ComponentInstance importer = nullptr;
  // A missing bundle image leaves the image without pixels and not good, so no texture or
  // colour analysis takes it for a picture.
  if (GetGraphicsImporterForFile(&spec, &importer) != noErr || !importer) {
    m_Good = false;
    return;
  }
  ImportImage(importer);
  CloseComponent(importer);
}

void C_Image::Load(unsigned long type, char** handle) {
  ComponentInstance importer = nullptr;
  if (!handle || GetGraphicsImporterForHandle(handle, OSType(type), &importer) != noErr || !importer) {
    m_Good = false;
    return;
  }
  ImportImage(importer);
  CloseComponent(importer);
}

void C_Image::Erase(float grey) {
  if (!m_GWorld) return;
  CGrafPtr previous = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&previous, &device);
  SetGWorld(m_GWorld, nullptr);
  // Levels outside 0 to 1 would not convert to a 16-bit channel.
  const float level = grey < 0.0f ? 0.0f : (grey > 1.0f ? 1.0f : grey);
  const UInt16 channel = UInt16(level * 65535.0f);
  const RGBColor colour{channel, channel, channel};
  RGBBackColor(&colour);
  const Rect all{0, 0, SInt16(m_Height), SInt16(m_Width)};
  EraseRect(&all);
  SetGWorld(previous, device);
}

void C_Image::DrawTo() {
  // An image without pixels makes no port current but the screen port, which has none either,
  // so drawing meant for it never lands on the port that was current before.
  SetGWorld(m_GWorld, nullptr);
}

void C_Image::DrawOnWindow(CGrafPtr port, Point where) {
  if (!m_GWorld || !port) return;
  const Rect source{0, 0, SInt16(m_Height), SInt16(m_Width)};
  const Rect destination{where.v, where.h, SInt16(where.v + m_Height), SInt16(where.h + m_Width)};
  CGrafPtr previous = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&previous, &device);
  SetGWorld(port, nullptr);
  const RGBColor black{0, 0, 0};
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  CopyBits(GetPortBitMapForCopyBits(m_GWorld), GetPortBitMapForCopyBits(port), &source, &destination, srcCopy, nullptr);
  QDFlushPortBuffer(port, nullptr);
  SetGWorld(previous, device);
}

void C_Image::DeleteIf() {
  FinishLoad();
  if (m_GWorld) {
    DisposeGWorld(m_GWorld);
    m_GWorld = nullptr;
  }
  if (m_Buffer) {
    delete[] m_Buffer;
    m_Buffer = nullptr;
  }
}
