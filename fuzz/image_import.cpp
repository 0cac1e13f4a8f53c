// Image import from a memory handle, as artwork reaches the case: the picture's natural size,
// then a scaled drawing into a small port.  The first byte chooses the file type the handle is
// said to hold; the rest is the picture.
#include "toolbox/ImageImport.h"
#include "toolbox/Memory.h"
#include "toolbox/QuickDraw.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const OSType kTypes[] = {FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("GIFf"),
                                  FOUR_CHAR_CODE("BMPf"), FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("WEBP"),
                                  FOUR_CHAR_CODE("????")};
  if (size < 1) return 0;
  const OSType type = kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)];
  Handle picture = NewHandleWithData(data + 1, Size(size - 1));
  if (!picture) return 0;
  ComponentInstance importer = nullptr;
  if (GetGraphicsImporterForHandle(picture, type, &importer) == noErr && importer) {
    Rect natural{};
    if (GraphicsImportGetNaturalBounds(importer, &natural) == noErr) {
      const int width = natural.right - natural.left, height = natural.bottom - natural.top;
      // Decoding costs with the picture's area; beyond a quarter of a megapixel a run only gets
      // slower (the natural size of any picture is still read).
      if (width > 0 && height > 0 && double(width) * height <= 262144.0) {
        const int portWidth = std::min(width, 64), portHeight = std::min(height, 64);
        std::vector<unsigned char> pixels(std::size_t(portWidth) * std::size_t(portHeight) * 4, 0);
        const Rect bounds{0, 0, SInt16(portHeight), SInt16(portWidth)};
        GWorldPtr port = nullptr;
        if (NewGWorldFromPtr(&port, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(pixels.data()), 4 * portWidth) == noErr) {
          MatrixRecord matrix;
          SetIdentityMatrix(&matrix);
          ScaleMatrix(&matrix, X2Fix(double(portWidth) / width), X2Fix(double(portHeight) / height), 0, 0);
          GraphicsImportSetMatrix(importer, &matrix);
          GraphicsImportSetGWorld(importer, port, nullptr);
          GraphicsImportSetQuality(importer, data[0] & 0x80 ? codecLosslessQuality : codecNormalQuality);
          GraphicsImportDraw(importer);
          DisposeGWorld(port);
        }
      }
    }
    CloseComponent(importer);
  }
  DisposeHandle(picture);
  return 0;
}
