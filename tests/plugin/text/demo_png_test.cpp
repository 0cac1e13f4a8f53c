// Writes pictures to look at into <build>/demo-png/: text blocks justified left, right and
// centred (first-line factor 1.4), as drawn into their images and as rendered over a blurred
// artwork on GL, and the artwork before and after the back cover's blur.  The checks here
// only make sure each picture holds what it should; the pictures are for people.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <string>

#include "plugin/imaging/C_Texture.h"
#include "plugin/text/C_TextBlock.h"
#include "tests/plugin/imaging/GLTestContext.h"
#include "tests/plugin/text/TextTestSupport.h"
#include "toolbox/Memory.h"

namespace {

const std::string kDemoDir = std::string(MARLIVO_BUILD_DIR) + "/demo-png";

// A C_Image (A, R, G, B bytes) as a QImage.
QImage ToQImage(C_Image& image) {
  QImage out(image.Width(), image.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const unsigned char* p = image.ImageBuffer() + (y * image.Width() + x) * 4;
      out.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
    }
  return out;
}

// The GL frame buffer (bottom row first) as a QImage.
QImage FrameToQImage(const std::vector<unsigned char>& rgba, int width, int height) {
  QImage out(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgba[(std::size_t(height - 1 - y) * width + x) * 4];
      out.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  return out;
}

void Save(const QImage& image, const std::string& name) {
  QDir().mkpath(QString::fromStdString(kDemoDir));
  ASSERT_TRUE(image.save(QString::fromStdString(kDemoDir + "/" + name))) << name;
}

// An album cover to blur: a gradient with bold shapes and a title.
QByteArray ArtworkJpeg() {
  QImage cover(600, 600, QImage::Format_RGB32);
  QPainter painter(&cover);
  QLinearGradient gradient(0, 0, 600, 600);
  gradient.setColorAt(0, QColor(250, 170, 40));
  gradient.setColorAt(1, QColor(120, 20, 90));
  painter.fillRect(cover.rect(), gradient);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(20, 40, 120));
  painter.drawEllipse(QPoint(200, 230), 140, 140);
  painter.setBrush(QColor(240, 240, 220));
  painter.drawRect(330, 360, 200, 160);
  painter.setPen(Qt::white);
  QFont font("DejaVu Sans");
  font.setPixelSize(64);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 480, 600, 100), Qt::AlignCenter, "MARLIVO");
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "jpeg").write(cover);
  return bytes;
}

const char* const kSongList =
    "Harbour Lights\n"
    "1. Low Water  4:20\n"
    "2. Salt and Cedar  3:03\n"
    "3. The Keeper\xD5s Lamp  3:27\n"  // ’
    "4. Drift  3:27\n"
    "5. Gull\xD5s Return  2:51\n"
    "6. Ninth Hour Tide  3:05\n"
    "\xA5 Caf\x8E au lait \xA5\n";  // • Café au lait •

class DemoPictures : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_TRUE(gl.ok());
    C_Texture::MaxTextureSize(2048);
    font.FontNumber(1);
  }
  // A block of the song list with this justification.
  void Compose(C_TextBlock& block, int justification) {
    block.Font(&font);
    block.Border(6);
    block.Justify(justification);
    block.FirstLineFactor(1.4f);
    block.LineSpacing(1.3f);
    block.FirstLineSpacing(1.8f, 1);
    block.Text(kSongList);
    block.NativeSize(26);
    block.Texture()->Init(512, 512);
    block.UpgradeToTexture(true);
  }
  imagingtest::GLTestContext gl{1024, 512};
  C_Font font;
};

TEST_F(DemoPictures, TextBlocksAndBlurredArtwork) {
  // The artwork, imported as the case does and blurred as the back cover is.
  const QByteArray jpeg = ArtworkJpeg();
  Handle handle = NewHandleWithData(jpeg.constData(), Size(jpeg.size()));
  C_Texture artwork;
  artwork.Load(FOUR_CHAR_CODE("JPEG"), handle, 0);
  ASSERT_TRUE(artwork.Image()->IsGood());
  EXPECT_EQ(artwork.Width(), 1024);
  Save(ToQImage(*artwork.Image()), "artwork.png");
  C_Texture back;
  back.Load(FOUR_CHAR_CODE("JPEG"), handle, 128);
  DisposeHandle(handle);
  const QImage sharp = ToQImage(*back.Image());
  back.Blur(8, 15);
  const QImage blurred = ToQImage(*back.Image());
  Save(blurred.scaled(512, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "artwork-blurred.png");
  // Blurring smooths: the sharpest step between neighbours is far smaller than before.
  auto sharpestStep = [](const QImage& image) {
    int step = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 1; x < image.width(); ++x)
        step = std::max(step, std::abs(qBlue(image.pixel(x, y)) - qBlue(image.pixel(x - 1, y))));
    return step;
  };
  EXPECT_LT(sharpestStep(blurred) * 4, sharpestStep(sharp));

  // Three blocks, then all three rendered over the blurred artwork.
  const char* names[3] = {"textblock-left.png", "textblock-right.png", "textblock-centred.png"};
  C_TextBlock blocks[3];
  for (int j = 0; j < 3; ++j) {
    Compose(blocks[j], j);
    QImage image = ToQImage(*blocks[j].Texture()->Image());
    Save(image.copy(0, 0, blocks[j].Length(), blocks[j].Height()), names[j]);
    const texttest::Ink ink = texttest::InkOf(*blocks[j].Texture()->Image(), 0);
    EXPECT_FALSE(ink.Empty());
    EXPECT_LE(ink.x1, blocks[j].Length());
    EXPECT_LE(ink.y1, blocks[j].Height());
  }

  gl.ScreenSpace();
  glEnable(GL_TEXTURE_2D);
  back.Bind();
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 512);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glTexCoord2f(1, 1);
  glVertex2f(1024, 0);
  glTexCoord2f(1, 0);
  glVertex2f(1024, 512);
  glEnd();
  for (int j = 0; j < 3; ++j) {
    blocks[j].RenderLength(320);
    blocks[j].Render(16.0f + j * 336.0f, 512.0f - 40.0f - blocks[j].RenderHeight());
  }
  Save(FrameToQImage(gl.Read(), 1024, 512), "textblocks-on-artwork.png");
}

// The seventeen fonts of the table, each named in its own face, for judging the stand-ins.
TEST(DemoFontSheet, EveryTableFontDrawn) {
  texttest::Canvas canvas(900, 17 * 44 + 20);
  C_Font fonts[17];
  int previousLength = 0;
  for (int n = 1; n <= 17; ++n) {
    fonts[n - 1].FontNumber(n);
    char name[128];
    C_Font::FontNameForNumber(n, name);
    const std::string line = std::to_string(n) + "  " + name +
                             "  \x83"
                             "t\x8E \xA5 Caf\x8E 1969";
    C_Text text;
    text.Font(&fonts[n - 1]);
    text.NativeSize(30);
    text.Text(line.c_str());
    text.UseText();
    text.Draw(12, float(n * 44));
    EXPECT_GT(text.Length(), 100) << name;
    if (n > 1) {
      EXPECT_NE(text.Length(), previousLength) << name << " looks like the font before it";
    }
    previousLength = text.Length();
  }
  Save(ToQImage(canvas.image), "font-table.png");
}

}  // namespace
