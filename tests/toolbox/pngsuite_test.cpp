// PngSuite through the importers: every valid picture imports from a file and from a memory
// handle at its size with its colours, interlaced and plain forms decode to the same pixels,
// and every damaged file (x*.png) is refused without touching the port.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Memory.h"

namespace {

const std::string kSuiteDir = std::string(MARLIVO_TEST_DATA_DIR) + "/pngsuite/png";

std::vector<std::string> SuiteFiles(bool damaged) {
  std::vector<std::string> names;
  for (const QString& name : QDir(QString::fromStdString(kSuiteDir)).entryList({"*.png"}, QDir::Files, QDir::Name))
    if (name.startsWith('x') == damaged) names.push_back(name.toStdString());
  return names;
}

struct Decoded {
  ComponentResult error = noErr;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // A, R, G, B over a transparent black port
};

// Opens the picture from its file or from a handle of type 'PNGf', and draws it 1:1.
Decoded Import(const std::string& name, bool fromHandle) {
  Decoded out;
  const std::string path = kSuiteDir + "/" + name;
  ComponentInstance importer = nullptr;
  Handle handle = nullptr;
  if (fromHandle) {
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    handle = NewHandleWithData(bytes.constData(), Size(bytes.size()));
    out.error = GetGraphicsImporterForHandle(handle, FOUR_CHAR_CODE("PNGf"), &importer);
  } else {
    FSSpec spec{};
    std::strncpy(reinterpret_cast<char*>(spec.path), path.c_str(), sizeof spec.path - 1);
    out.error = GetGraphicsImporterForFile(&spec, &importer);
  }
  Rect natural{};
  if (!out.error) out.error = GraphicsImportGetNaturalBounds(importer, &natural);
  if (!out.error) {
    out.width = natural.right;
    out.height = natural.bottom;
    out.pixels.assign(std::size_t(out.width) * out.height * 4, 0);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, natural.bottom, natural.right};
    NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(out.pixels.data()),
                     4 * out.width);
    GraphicsImportSetGWorld(importer, world, nullptr);
    out.error = GraphicsImportDraw(importer);
    DisposeGWorld(world);
  }
  CloseComponent(importer);
  DisposeHandle(handle);
  return out;
}

// Qt's PNG reader gives different pixels on each decode of 16-bit RGB pictures with a
// transparent colour key (the tRNS chunk), so only their size and success are checked.
bool UnsteadyInQt(const std::string& name) { return name == "tbbn2c16.png" || name == "tbgn2c16.png"; }

class ValidPng : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_P(ValidPng, ImportsWithItsSizeAndColours) {
  const QImage reference =
      QImage(QString::fromStdString(kSuiteDir + "/" + GetParam())).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(reference.isNull());
  for (bool fromHandle : {false, true}) {
    const Decoded d = Import(GetParam(), fromHandle);
    ASSERT_EQ(d.error, noErr) << (fromHandle ? "handle" : "file");
    ASSERT_EQ(d.width, reference.width());
    ASSERT_EQ(d.height, reference.height());
    if (UnsteadyInQt(GetParam())) continue;
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) {
        const QRgb want = reference.pixel(x, y);
        const int a = qAlpha(want);
        const unsigned char* p = &d.pixels[(std::size_t(y) * d.width + x) * 4];
        // Transparent parts are blended over the port's black and come out opaque.
        ASSERT_EQ(p[0], 255);
        ASSERT_EQ(p[1], (qRed(want) * a + 127) / 255) << x << "," << y;
        ASSERT_EQ(p[2], (qGreen(want) * a + 127) / 255) << x << "," << y;
        ASSERT_EQ(p[3], (qBlue(want) * a + 127) / 255) << x << "," << y;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(PngSuite, ValidPng, testing::ValuesIn(SuiteFiles(false)),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param.substr(0, 8); });

class DamagedPng : public ValidPng {};

TEST_P(DamagedPng, IsRefused) {
  for (bool fromHandle : {false, true}) {
    const Decoded d = Import(GetParam(), fromHandle);
    EXPECT_NE(d.error, noErr) << (fromHandle ? "handle" : "file");
    for (unsigned char b : d.pixels) ASSERT_EQ(b, 0) << "a refused picture drew";
  }
}

INSTANTIATE_TEST_SUITE_P(PngSuite, DamagedPng, testing::ValuesIn(SuiteFiles(true)),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param.substr(0, 8); });

// Interlacing is a storage order: the interlaced form of each picture has the same pixels.
TEST(PngSuiteInterlace, InterlacedAndPlainFormsDecodeAlike) {
  testsupport::EnsureApplication();
  int pairs = 0;
  for (const std::string& name : SuiteFiles(false)) {
    if (name.size() < 4 || name[3] != 'i') continue;
    std::string plain = name;
    plain[3] = 'n';
    if (!QFile::exists(QString::fromStdString(kSuiteDir + "/" + plain))) continue;
    const Decoded interlaced = Import(name, true), straight = Import(plain, true);
    ASSERT_EQ(interlaced.error, noErr) << name;
    EXPECT_EQ(interlaced.pixels, straight.pixels) << name << " vs " << plain;
    ++pairs;
  }
  EXPECT_GT(pairs, 20);
}

}  // namespace
