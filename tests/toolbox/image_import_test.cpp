// Graphics importers: the handle data reference's bytes, decoding every format from memory and
// from files, scaled drawing, and damaged or oversized pictures refused without decoding.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Memory.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
  return Bytes(data.begin(), data.end());
}

// A picture with a different colour in every quarter, so a swapped channel or a mirrored or
// shifted drawing shows.
QImage Quarters(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.setPixel(x, y,
                     !right && !bottom  ? qRgb(220, 30, 40)
                     : right && !bottom ? qRgb(20, 200, 60)
                     : !right           ? qRgb(30, 40, 210)
                                        : qRgb(240, 230, 20));
    }
  return image;
}

// A 32-bit offscreen port over its own buffer, pre-filled with a marker byte.
struct Port {
  Port(int width, int height) : width(width), pixels(std::size_t(width) * height * 4, 0x5C) {
    const Rect bounds{0, 0, SInt16(height), SInt16(width)};
    NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()),
                     4 * width);
  }
  ~Port() { DisposeGWorld(world); }
  QRgb At(int x, int y) const {
    const unsigned char* p = &pixels[(std::size_t(y) * width + x) * 4];
    return qRgba(p[1], p[2], p[3], p[0]);
  }
  bool Untouched() const {
    for (unsigned char b : pixels)
      if (b != 0x5C) return false;
    return true;
  }
  int width;
  Bytes pixels;
  GWorldPtr world = nullptr;
};

// Opens an importer for `bytes` held in a handle of file type `type`; the handle lives as
// long as the object.
struct MemoryPicture {
  MemoryPicture(const Bytes& bytes, OSType type) {
    handle = NewHandleWithData(bytes.data(), Size(bytes.size()));
    openError = GetGraphicsImporterForHandle(handle, type, &importer);
  }
  ~MemoryPicture() {
    CloseComponent(importer);
    DisposeHandle(handle);
  }
  // Natural bounds, then a 1:1 (or scaled) draw into `port`; the first error.
  ComponentResult Draw(Port& port, int width, int height) {
    if (openError) return openError;
    Rect natural;
    if (ComponentResult err = GraphicsImportGetNaturalBounds(importer, &natural)) return err;
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    ScaleMatrix(&matrix, X2Fix(double(width) / natural.right), X2Fix(double(height) / natural.bottom), 0, 0);
    GraphicsImportSetMatrix(importer, &matrix);
    GraphicsImportSetGWorld(importer, port.world, nullptr);
    GraphicsImportSetQuality(importer, codecLosslessQuality);
    return GraphicsImportDraw(importer);
  }
  Handle handle = nullptr;
  ComponentInstance importer = nullptr;
  OSErr openError = noErr;
};

class ImportTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

struct DataRefCase {
  OSType fileType;
  const char* mime;
  std::size_t size;
};

class HandleDataRef : public testing::TestWithParam<DataRefCase> {};

TEST_P(HandleDataRef, HoldsTokenNameAndExtensionAtoms) {
  const DataRefCase c = GetParam();
  Handle picture = NewHandle(10);
  Str255 mime;
  CopyCStringToPascal(c.mime, mime);
  const UInt8 emptyName = 0;
  Handle ref = CreateHandleDataRef(picture, &emptyName, c.fileType, c.mime ? mime : nullptr);
  ASSERT_NE(ref, nullptr);
  ASSERT_EQ(std::size_t(GetHandleSize(ref)), c.size);
  const auto* bytes = reinterpret_cast<const unsigned char*>(*ref);
  EXPECT_EQ(bytes[4], 0);  // the empty name
  if (c.fileType) {
    // clang-format off
    const unsigned char atom[12] = {0, 0, 0, 12, 'f', 't', 'y', 'p', UInt8(c.fileType >> 24),
                                    UInt8(c.fileType >> 16), UInt8(c.fileType >> 8), UInt8(c.fileType)};
    // clang-format on
    EXPECT_EQ(std::memcmp(bytes + 5, atom, 12), 0);
  }
  if (c.mime) {
    const std::size_t at = c.fileType ? 17 : 5;
    const std::size_t length = std::strlen(c.mime);
    EXPECT_EQ(bytes[at + 3], length + 9);
    EXPECT_EQ(std::memcmp(bytes + at + 4, "mime", 4), 0);
    EXPECT_EQ(bytes[at + 8], length);
    EXPECT_EQ(std::memcmp(bytes + at + 9, c.mime, length), 0);
  }
  DisposeHandle(ref);
  DisposeHandle(picture);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HandleDataRef,
                         testing::Values(DataRefCase{FOUR_CHAR_CODE("JPEG"), nullptr, 17}, DataRefCase{0, nullptr, 5},
                                         DataRefCase{FOUR_CHAR_CODE("PNGf"), "image/png", 17 + 8 + 1 + 9},
                                         DataRefCase{0, "image/jpeg", 5 + 8 + 1 + 10}),
                         [](const ::testing::TestParamInfo<DataRefCase>& info) {
                           const OSType t = info.param.fileType;
                           std::string name;
                           // A top-level comma would split the macro's arguments, so no braced list here.
                           for (int shift = 24; t && shift >= 0; shift -= 8) name += char((t >> shift) & 0xFF);
                           if (t) name = "type " + name;
                           if (info.param.mime) name += std::string(" mime ") + info.param.mime;
                           return testsupport::ParamName(name);
                         });

struct FormatCase {
  const char* writer;
  OSType type;
  int tolerance;  // lossy formats
};

class MemoryFormats : public ImportTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(MemoryFormats, DecodeAtNaturalSizeWithTheirColours) {
  const FormatCase c = GetParam();
  if (!QImageWriter::supportedImageFormats().contains(c.writer)) GTEST_SKIP() << "no writer for " << c.writer;
  const QImage source = Quarters(40, 24);
  MemoryPicture picture(Encode(source, c.writer, 100), c.type);
  ASSERT_EQ(picture.openError, noErr);
  Rect natural;
  ASSERT_EQ(GraphicsImportGetNaturalBounds(picture.importer, &natural), noErr);
  EXPECT_EQ(natural.right, 40);
  EXPECT_EQ(natural.bottom, 24);
  Port port(40, 24);
  ASSERT_EQ(picture.Draw(port, 40, 24), noErr);
  for (int y = 2; y < 24; y += 5)
    for (int x = 2; x < 40; x += 5) {
      // Away from the quarter edges, where lossy codecs smear.
      if (std::abs(x - 20) < 4 || std::abs(y - 12) < 4) continue;
      const QRgb want = source.pixel(x, y), got = port.At(x, y);
      EXPECT_NEAR(qRed(got), qRed(want), c.tolerance) << x << "," << y;
      EXPECT_NEAR(qGreen(got), qGreen(want), c.tolerance);
      EXPECT_NEAR(qBlue(got), qBlue(want), c.tolerance);
      EXPECT_EQ(qAlpha(got), 255);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MemoryFormats,
    testing::Values(FormatCase{"png", FOUR_CHAR_CODE("PNGf"), 0}, FormatCase{"jpeg", FOUR_CHAR_CODE("JPEG"), 12},
                    FormatCase{"bmp", FOUR_CHAR_CODE("BMPf"), 0}, FormatCase{"tiff", FOUR_CHAR_CODE("TIFF"), 0},
                    FormatCase{"webp", FOUR_CHAR_CODE("WEBP"), 12}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.writer); });

TEST_F(ImportTest, ScaledDrawingStretchesToTheMatrixSize) {
  MemoryPicture picture(Encode(Quarters(64, 32), "png"), FOUR_CHAR_CODE("PNGf"));
  Port port(32, 32);
  ASSERT_EQ(picture.Draw(port, 32, 32), noErr);
  // Stretched, not letter-boxed: each quarter fills a quarter of the square.
  EXPECT_EQ(port.At(3, 3), qRgb(220, 30, 40));
  EXPECT_EQ(port.At(28, 3), qRgb(20, 200, 60));
  EXPECT_EQ(port.At(3, 28), qRgb(30, 40, 210));
  EXPECT_EQ(port.At(28, 28), qRgb(240, 230, 20));
}

TEST_F(ImportTest, TransparentPartsBlendOverThePortAndComeOutOpaque) {
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(1, 0, qRgba(255, 0, 0, 0));
  image.setPixel(2, 0, qRgba(0, 0, 255, 128));
  image.setPixel(3, 0, qRgba(0, 0, 255, 255));
  MemoryPicture picture(Encode(image, "png"), FOUR_CHAR_CODE("PNGf"));
  Port port(4, 1);
  ASSERT_EQ(picture.Draw(port, 4, 1), noErr);
  EXPECT_EQ(port.At(0, 0), qRgba(255, 0, 0, 255));
  EXPECT_EQ(port.At(1, 0), qRgba(0x5C, 0x5C, 0x5C, 255));
  const int blended = (255 * 128 + 0x5C * 127) / 255;
  EXPECT_NEAR(qBlue(port.At(2, 0)), blended, 1);
  EXPECT_EQ(qAlpha(port.At(2, 0)), 255);
}

TEST_F(ImportTest, FilesAreDecodedByTheirContents) {
  const std::string dir = testsupport::FreshDir("image_import_files");
  const std::string path = dir + "/picture.dat";  // no telling suffix
  const Bytes png = Encode(Quarters(10, 6), "png");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(png.data(), 1, png.size(), file);
  std::fclose(file);

  FSSpec spec{};
  std::strncpy(reinterpret_cast<char*>(spec.path), path.c_str(), sizeof spec.path - 1);
  ComponentInstance importer = nullptr;
  ASSERT_EQ(GetGraphicsImporterForFile(&spec, &importer), noErr);
  Rect natural;
  EXPECT_EQ(GraphicsImportGetNaturalBounds(importer, &natural), noErr);
  EXPECT_EQ(natural.right, 10);
  EXPECT_EQ(natural.bottom, 6);
  CloseComponent(importer);

  std::strncpy(reinterpret_cast<char*>(spec.path), (dir + "/missing.png").c_str(), sizeof spec.path - 1);
  EXPECT_EQ(GetGraphicsImporterForFile(&spec, &importer), fnfErr);
  EXPECT_EQ(importer, nullptr);
}

// Damaged and hostile pictures.
std::uint32_t Crc32(const unsigned char* data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void AppendChunk(Bytes& png, const char* type, const Bytes& data) {
  const std::uint32_t length = std::uint32_t(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(UInt8(length >> shift));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  const std::uint32_t crc = Crc32(body.data(), body.size());
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(UInt8(crc >> shift));
}

// A PNG whose header claims width x height and whose image data is a few bytes.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(UInt8(v >> shift));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  AppendChunk(png, "IEND", {});
  return png;
}

// A real JPEG with its frame header changed to claim width x height.
Bytes JpegClaiming(int width, int height) {
  Bytes jpeg = Encode(Quarters(16, 16), "jpeg");
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = UInt8(height >> 8);
      jpeg[i + 6] = UInt8(height);
      jpeg[i + 7] = UInt8(width >> 8);
      jpeg[i + 8] = UInt8(width);
      break;
    }
  return jpeg;
}

Bytes Cut(Bytes bytes, double keep) {
  bytes.resize(std::size_t(double(bytes.size()) * keep));
  return bytes;
}

struct BadCase {
  const char* name;
  std::function<Bytes()> bytes;
  OSType type;
};

class BadPictures : public ImportTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadPictures, AreRefusedAndLeaveThePortUntouched) {
  const BadCase& c = GetParam();
  MemoryPicture picture(c.bytes(), c.type);
  Port port(64, 64);
  EXPECT_NE(picture.Draw(port, 64, 64), noErr);
  EXPECT_TRUE(port.Untouched());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPictures,
    testing::Values(
        BadCase{"empty", [] { return Bytes{}; }, FOUR_CHAR_CODE("PNGf")},
        BadCase{"garbage",
                [] {
                  Bytes b(4000);
                  std::mt19937 r(5);
                  for (auto& x : b) x = UInt8(r());
                  return b;
                },
                FOUR_CHAR_CODE("JPEG")},
        BadCase{"truncated_png", [] { return Cut(Encode(Quarters(64, 64), "png"), 0.5); }, FOUR_CHAR_CODE("PNGf")},
        BadCase{"truncated_jpeg", [] { return Cut(Encode(Quarters(64, 64), "jpeg"), 0.6); }, FOUR_CHAR_CODE("JPEG")},
        BadCase{"png_as_jpeg", [] { return Encode(Quarters(8, 8), "png"); }, FOUR_CHAR_CODE("JPEG")},
        BadCase{"unknown_type", [] { return Encode(Quarters(8, 8), "png"); }, FOUR_CHAR_CODE("zzzz")},
        BadCase{"no_type", [] { return Encode(Quarters(8, 8), "png"); }, 0},
        BadCase{"png_claims_60000", [] { return PngClaiming(60000, 60000); }, FOUR_CHAR_CODE("PNGf")},
        BadCase{"png_claims_16000", [] { return PngClaiming(16000, 16000); }, FOUR_CHAR_CODE("PNGf")},
        BadCase{"jpeg_claims_60000", [] { return JpegClaiming(60000, 60000); }, FOUR_CHAR_CODE("JPEG")},
        BadCase{"jpeg_claims_9000", [] { return JpegClaiming(9000, 9000); }, FOUR_CHAR_CODE("JPEG")}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Seeded mutations of good pictures: flipped bytes and cut ends.  Any outcome but a crash or a
// write outside the port is fine; run under the sanitizer preset this is a small fuzzer.
class MutatedPictures : public ImportTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(MutatedPictures, NeverCrash) {
  const FormatCase c = GetParam();
  if (!QImageWriter::supportedImageFormats().contains(c.writer)) GTEST_SKIP();
  const Bytes good = Encode(Quarters(48, 40), c.writer);
  std::mt19937 random(2024);
  int refused = 0;
  for (int round = 0; round < 150; ++round) {
    Bytes bytes = good;
    const int flips = 1 + int(random() % 8);
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= UInt8(1u << (random() % 8));
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    MemoryPicture picture(bytes, c.type);
    Port port(48, 40);
    if (picture.Draw(port, 48, 40) != noErr) {
      ++refused;
      EXPECT_TRUE(port.Untouched());
    }
  }
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MutatedPictures,
    testing::Values(FormatCase{"png", FOUR_CHAR_CODE("PNGf"), 0}, FormatCase{"jpeg", FOUR_CHAR_CODE("JPEG"), 0},
                    FormatCase{"bmp", FOUR_CHAR_CODE("BMPf"), 0}, FormatCase{"tiff", FOUR_CHAR_CODE("TIFF"), 0},
                    FormatCase{"webp", FOUR_CHAR_CODE("WEBP"), 0}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.writer); });

// A GIF of one white frame (a 2-colour table, one LZW-coded pixel row) on a logical screen.
Bytes Gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  for (int v : {screenWidth, screenHeight}) b.insert(b.end(), {UInt8(v), UInt8(v >> 8)});
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255, ',', 0, 0, 0, 0});
  for (int v : {frameWidth, frameHeight}) b.insert(b.end(), {UInt8(v), UInt8(v >> 8)});
  b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
  return b;
}

struct GifCase {
  const char* name;
  int screenWidth, screenHeight, frameWidth, frameHeight;
  int naturalWidth, naturalHeight;
};

class GifScreens : public ImportTest, public testing::WithParamInterface<GifCase> {};

// The natural size is the size the picture decodes to: the logical screen, where a screen edge
// of 0 takes the frame's.  A few bytes claiming a huge screen so meet the size limits before
// anything is decoded.
TEST_P(GifScreens, NaturalSizeIsTheDecodedScreen) {
  const GifCase& c = GetParam();
  MemoryPicture picture(Gif(c.screenWidth, c.screenHeight, c.frameWidth, c.frameHeight), FOUR_CHAR_CODE("GIFf"));
  ASSERT_EQ(picture.openError, noErr);
  Rect natural{};
  ASSERT_EQ(GraphicsImportGetNaturalBounds(picture.importer, &natural), noErr);
  EXPECT_EQ(natural.right, c.naturalWidth);
  EXPECT_EQ(natural.bottom, c.naturalHeight);
  if (c.naturalWidth * c.naturalHeight > 1 << 20) return;
  Port port(c.naturalWidth, c.naturalHeight);
  ASSERT_EQ(picture.Draw(port, c.naturalWidth, c.naturalHeight), noErr);
  EXPECT_EQ(port.At(0, 0), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Cases, GifScreens,
                         testing::Values(GifCase{"FrameFillsTheScreen", 2, 2, 2, 2, 2, 2},
                                         GifCase{"WideScreen", 4000, 10, 2, 2, 4000, 10},
                                         GifCase{"ScreenSmallerThanTheFrame", 1, 1, 2, 2, 1, 1},
                                         GifCase{"NoScreenWidth", 0, 50, 2, 2, 2, 50},
                                         GifCase{"HugeScreen", 3843, 15119, 2, 2, 3843, 15119}),
                         [](const testing::TestParamInfo<GifCase>& info) { return std::string(info.param.name); });

TEST_F(ImportTest, HugeClaimsFailBeforeAnySizeIsReported) {
  MemoryPicture picture(PngClaiming(60000, 60000), FOUR_CHAR_CODE("PNGf"));
  ASSERT_EQ(picture.openError, noErr);
  Rect natural{1, 2, 3, 4};
  EXPECT_NE(GraphicsImportGetNaturalBounds(picture.importer, &natural), noErr);
}

// A draw in the background gives what the draw in place gives, for good and bad pictures alike:
// the same result and the same port bytes.
struct BackgroundCase {
  const char* name;
  std::function<Bytes()> bytes;
  OSType type;
  int size;  // the drawn edge (the pictures are 96 x 64)
};

class BackgroundDraws : public ImportTest, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundDraws, GiveTheDrawInPlace) {
  const BackgroundCase& c = GetParam();
  const Bytes bytes = c.bytes();
  MemoryPicture inPlace(bytes, c.type);
  Port want(c.size, c.size);
  const ComponentResult wantResult = inPlace.Draw(want, c.size, c.size);

  MemoryPicture background(bytes, c.type);
  ASSERT_EQ(background.openError, inPlace.openError);
  if (background.openError) return;
  Port got(c.size, c.size);
  Rect natural;
  if (GraphicsImportGetNaturalBounds(background.importer, &natural) == noErr) {
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    ScaleMatrix(&matrix, X2Fix(double(c.size) / natural.right), X2Fix(double(c.size) / natural.bottom), 0, 0);
    GraphicsImportSetMatrix(background.importer, &matrix);
  }
  GraphicsImportSetGWorld(background.importer, got.world, nullptr);
  GraphicsImportSetQuality(background.importer, codecLosslessQuality);
  ASSERT_EQ(GraphicsImportDrawInBackground(background.importer), noErr);
  EXPECT_EQ(GraphicsImportDrawResult(background.importer), wantResult);
  EXPECT_TRUE(GraphicsImportDrawDone(background.importer));
  EXPECT_TRUE(got.pixels == want.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundDraws,
    testing::Values(
        BackgroundCase{"Png", [] { return Encode(Quarters(96, 64), "png"); }, FOUR_CHAR_CODE("PNGf"), 64},
        BackgroundCase{"JpegScaled", [] { return Encode(Quarters(96, 64), "jpeg", 90); }, FOUR_CHAR_CODE("JPEG"), 128},
        BackgroundCase{"TruncatedJpeg", [] { return Cut(Encode(Quarters(96, 64), "jpeg"), 0.6); },
                       FOUR_CHAR_CODE("JPEG"), 64},
        BackgroundCase{"TruncatedPng", [] { return Cut(Encode(Quarters(96, 64), "png"), 0.5); }, FOUR_CHAR_CODE("PNGf"),
                       64},
        BackgroundCase{"JpegClaiming9000", [] { return JpegClaiming(9000, 9000); }, FOUR_CHAR_CODE("JPEG"), 64}),
    [](const testing::TestParamInfo<BackgroundCase>& info) { return std::string(info.param.name); });

TEST_F(ImportTest, BackgroundDrawsNeedAPortAndMayBeClosedUnfinished) {
  const Bytes jpeg = Encode(Quarters(1024, 1024), "jpeg", 90);
  MemoryPicture noPort(jpeg, FOUR_CHAR_CODE("JPEG"));
  EXPECT_EQ(GraphicsImportDrawInBackground(noPort.importer), paramErr) << "the current port is the main thread's";
  EXPECT_TRUE(GraphicsImportDrawDone(noPort.importer));

  // Two pictures decoding at once, and one closed (with its port and handle let go) while it
  // may still be drawing: each port gets its own picture, and nothing is written after.
  std::vector<std::unique_ptr<Port>> ports;
  std::vector<std::unique_ptr<MemoryPicture>> pictures;
  for (int i = 0; i < 3; ++i) {
    ports.push_back(std::make_unique<Port>(1024, 1024));
    pictures.push_back(std::make_unique<MemoryPicture>(jpeg, FOUR_CHAR_CODE("JPEG")));
    GraphicsImportSetGWorld(pictures.back()->importer, ports.back()->world, nullptr);
    ASSERT_EQ(GraphicsImportDrawInBackground(pictures.back()->importer), noErr);
  }
  pictures[1].reset();
  ports[1].reset();
  for (int i : {0, 2}) {
    ASSERT_EQ(GraphicsImportDrawResult(pictures[std::size_t(i)]->importer), noErr);
    EXPECT_NEAR(qRed(ports[std::size_t(i)]->At(100, 100)), 220, 12);
    EXPECT_NEAR(qBlue(ports[std::size_t(i)]->At(900, 900)), 20, 12);
  }
  // A draw in place after one in the background waits for it.
  ASSERT_EQ(GraphicsImportDrawInBackground(pictures[0]->importer), noErr);
  EXPECT_EQ(GraphicsImportDraw(pictures[0]->importer), noErr);
}

TEST_F(ImportTest, ADataReferenceOpensOneImporter) {
  const Bytes png = Encode(Quarters(4, 4), "png");
  Handle picture = NewHandleWithData(png.data(), Size(png.size()));
  const UInt8 emptyName = 0;
  Handle ref = CreateHandleDataRef(picture, &emptyName, FOUR_CHAR_CODE("PNGf"), nullptr);
  ComponentInstance first = nullptr, second = nullptr;
  EXPECT_EQ(GetGraphicsImporterForDataRef(ref, HandleDataHandlerSubType, &first), noErr);
  EXPECT_EQ(GetGraphicsImporterForDataRef(ref, HandleDataHandlerSubType, &second), couldNotResolveDataRef);
  EXPECT_EQ(GetGraphicsImporterForDataRef(ref, FOUR_CHAR_CODE("alis"), &second), cantFindHandler);
  // A damaged reference (an atom longer than the record) is refused.
  (*ref)[8] = 100;
  EXPECT_EQ(GetGraphicsImporterForDataRef(ref, HandleDataHandlerSubType, &second), invalidDataRef);
  CloseComponent(first);
  DisposeHandle(ref);
  DisposeHandle(picture);
}

}  // namespace
