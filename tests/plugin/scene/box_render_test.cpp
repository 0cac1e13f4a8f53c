// The whole case drawn as the scene draws it, with the bundle's own pictures, album artwork,
// the song list over the blurred back picture, and composed spines: a few angles checked in
// pixels and saved as PNG files under the build tree's test output for looking at.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QString>
#include <string>

#include "plugin/artwork/C_BackCreator.h"
#include "plugin/artwork/C_FrontCreator.h"
#include "plugin/artwork/C_SpineCreator.h"
#include "plugin/imaging/C_ColorAnalyser.h"
#include "plugin/text/C_Font.h"
#include "tests/plugin/artwork/composer_support.h"
#include "tests/plugin/scene/box_support.h"
#include "tests/support/TestSupport.h"
#include "toolbox/AGL.h"
#include "toolbox/CoreFoundation.h"

namespace {

using boxtest::Near;
using boxtest::PixelAt;
using boxtest::RGB;

// Album artwork: warm sky, a dark sea, a sun and the album's name, 600 x 600.
QImage AlbumArtwork() {
  QImage image(600, 600, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 380);
  sky.setColorAt(0, QColor(250, 170, 90));
  sky.setColorAt(1, QColor(200, 80, 110));
  p.fillRect(0, 0, 600, 380, sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 236, 160));
  p.drawEllipse(QPointF(300, 360), 90, 90);
  p.fillRect(0, 380, 600, 220, QColor(30, 40, 90));
  p.setPen(QColor(255, 255, 255));
  QFont font("DejaVu Sans");
  font.setPixelSize(56);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 440, 600, 100), Qt::AlignCenter, "HARBOUR LIGHTS");
  return image;
}

class RenderedCase : public testing::Test {
 protected:
  static constexpr int kWidth = 640, kHeight = 560;

  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    C_Texture::MaxTextureSize(2048);
    C_Texture::SoftMipMap(true);
    const std::string path = testsupport::BuildDir() + "/Marlivo.bundle";
    CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
    m_Bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(s);
    ASSERT_NE(m_Bundle, nullptr) << path;
    C_Image::Bundle(m_Bundle);

    box.Init();
    font.FontNumber(1);
    back.Init();
    back.Font(font);
    box.SongList(back.SongList());
  }
  void TearDown() override { C_Image::Bundle(nullptr); }

  // The album's artwork, song list (white text) and plain spines in the cover's colours.
  void LoadAlbum() {
    box.Load(FOUR_CHAR_CODE("PNGf"), boxtest::PictureHandle(AlbumArtwork(), "png"));
    back.SongList()->Black(false);
    back.SongListText(
        "1.  Low Tide, Overture  1:01\n\u2022   2.  \u00C9"
        "cole du Soir  4:05   \u2022\n3.  Lanterns  3:12\n"
        "4.  The Harbour Wall  5:40\n5.  Count the Boats  2:58\n6.  Night Ferry  6:02\n");
    back.CreateBackCover();
    boxtest::FillTexture(*box.Spine(), 2048, 64, 40, 44, 96);
    boxtest::FillTexture(*box.SpineR(), 2048, 64, 220, 120, 100);
  }

  std::vector<unsigned char> Draw(float angle, const char* name, bool horizontal = false) {
    boxtest::CaseCamera(kWidth, kHeight);
    box.HorizontalSpin(horizontal);
    box.Angle(angle);
    box.Render();
    glFinish();
    std::vector<unsigned char> rgba = gl.Read();
    const std::string dir = testsupport::BuildDir() + "/test-output/case_render";
    QDir().mkpath(QString::fromStdString(dir));
    boxtest::FrameImage(rgba, kWidth, kHeight).save(QString::fromStdString(dir + "/" + name + ".png"));
    return rgba;
  }

  testsupport::GLCanvas gl{kWidth, kHeight};
  CFBundleRef m_Bundle = nullptr;
  C_Font font;
  C_BackCreator back;
  boxtest::RecordingBox box;
};

TEST_F(RenderedCase, TheBundlesPlasticPicturesLoadAsGrey) {
  for (C_Texture* texture : {&box.CaseTexture(), &box.SpineBaseTexture(), &box.EdgeTexture()}) {
    ASSERT_TRUE(texture->Image()->IsGood());
    EXPECT_GT(texture->Width(), 0);
    // Grey plastic: the three channels agree everywhere (up to the JPEG's rounding).
    const unsigned char* p = texture->ImageBuffer();
    int worst = 0;
    for (int i = 0; i < texture->Width() * texture->Height(); ++i, p += 4)
      worst = std::max({worst, std::abs(p[1] - p[2]), std::abs(p[2] - p[3])});
    EXPECT_LE(worst, 2);
  }
  EXPECT_EQ(box.CaseTexture().Width(), 1024);
  EXPECT_EQ(box.SpineBaseTexture().Height(), 64);
  EXPECT_EQ(box.EdgeTexture().Height(), 64);
}

TEST_F(RenderedCase, FrontShowsTheArtworkBesideTheHinge) {
  box.draw = true;
  LoadAlbum();
  std::vector<unsigned char> rgba = Draw(0, "front");
  // The sea below the sun, a little right of the case's centre where the insert sits.
  const RGB sea = PixelAt(rgba, kWidth, kWidth / 2 + 12, kHeight / 2 - 80);
  EXPECT_TRUE(Near(sea, {30, 40, 90}, 12)) << sea;
  const RGB sky = PixelAt(rgba, kWidth, kWidth / 2 + 12, kHeight / 2 + 150);
  EXPECT_GT(sky.r, 180) << sky;
  // The hinge strip on the left is grey plastic.
  int greyPixels = 0;
  for (int x = 0; x < kWidth / 2 - 200; ++x) {
    const RGB p = PixelAt(rgba, kWidth, x, kHeight / 2);
    if (p.r > 100 && std::abs(p.r - p.g) <= 3 && std::abs(p.g - p.b) <= 3) ++greyPixels;
  }
  EXPECT_GT(greyPixels, 20);
}

TEST_F(RenderedCase, BackShowsTheSongListOverTheBlurredCover) {
  box.draw = true;
  LoadAlbum();
  std::vector<unsigned char> rgba = Draw(180, "back");
  // The white lines of the song list stand out of the blurred, darkened picture.
  int white = 0, dark = 0;
  for (int y = kHeight / 4; y < kHeight * 3 / 4; ++y)
    for (int x = kWidth / 4; x < kWidth * 3 / 4; ++x) {
      const RGB p = PixelAt(rgba, kWidth, x, y);
      if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
      if (p.r < 200) ++dark;
    }
  EXPECT_GT(white, 300);
  EXPECT_GT(dark, white);
}

TEST_F(RenderedCase, SpinesAndEdgesShowAtAnAngle) {
  box.draw = true;
  LoadAlbum();
  std::vector<unsigned char> left = Draw(40, "left_spine");
  std::vector<unsigned char> right = Draw(-140, "right_spine");
  std::vector<unsigned char> top = Draw(30, "top_edge", true);
  auto count = [&](const std::vector<unsigned char>& rgba, RGB colour) {
    int n = 0;
    for (int x = 0; x < kWidth; ++x)
      if (Near(PixelAt(rgba, kWidth, x, kHeight / 2), colour, 10)) ++n;
    return n;
  };
  EXPECT_GT(count(left, {40, 44, 96}), 4);
  EXPECT_GT(count(right, {220, 120, 100}), 4);
  EXPECT_EQ(box.ops.back(), "FrontCover");
  EXPECT_EQ(count(top, {40, 44, 96}), 0);
}

TEST_F(RenderedCase, ComposedSpinesCarryArtistAndAlbum) {
  // Loading the window makes its context current; the case is drawn in the canvas's.
  const AGLContext canvas = aglGetCurrentContext();
  C_GLWindow* text = composertest::TextWindow();
  aglSetCurrentContext(canvas);
  ASSERT_NE(text, nullptr);
  box.draw = true;
  LoadAlbum();
  C_Font spineFont;
  spineFont.FontNumber(9);
  C_SpineCreator spines;
  spines.Init(text, &box);
  spines.Font(spineFont);
  spines.ArtistAlbum("The Quiet Tides", "Harbour Lights");
  spines.SpineStyle(5);
  spines.CreateSpines();
  aglSetCurrentContext(canvas);  // the scene makes its own context current again likewise
  std::vector<unsigned char> left = Draw(62, "composed_left_spine");
  std::vector<unsigned char> right = Draw(-118, "composed_right_spine");
  // The spine's text is white over the strip of artwork: light pixels on the spine's side.
  auto lightOnLeft = [&](const std::vector<unsigned char>& rgba, bool leftSide) {
    int n = 0;
    for (int y = kHeight / 4; y < kHeight * 3 / 4; ++y)
      for (int x = leftSide ? 0 : kWidth / 2; x < (leftSide ? kWidth / 2 : kWidth); ++x) {
        const RGB p = PixelAt(rgba, kWidth, x, y);
        if (p.r > 225 && p.g > 225 && p.b > 225) ++n;
      }
    return n;
  };
  EXPECT_GT(lightOnLeft(left, true), 50);
  EXPECT_GT(lightOnLeft(right, false), 50);
  spines.SpineStyle(2);
  spines.CreateSpines();
  aglSetCurrentContext(canvas);
  Draw(62, "composed_white_spine");
}

TEST_F(RenderedCase, AnAlbumWithoutArtworkGetsAComposedFront) {
  const AGLContext canvasContext = aglGetCurrentContext();
  C_GLWindow* canvas = composertest::CanvasWindow();
  ASSERT_NE(canvas, nullptr);
  box.draw = true;
  // As the CD swap does it: blur off while composing, white text, the front marked composed.
  box.BlurOn(false);
  box.FrontCreated(true);
  C_FrontCreator front;
  front.Init(canvas, &box);
  front.Font(font);
  front.ArtistAlbum("Kestrel Quartet\nWinter Songs\n");
  front.CreateFrontCover();
  back.SongList()->Black(false);
  back.SongListText("1.  Frost  4:01\n2.  Thaw  3:12\n3.  First Light  6:40\n");
  back.CreateBackCover();
  aglSetCurrentContext(canvasContext);
  std::vector<unsigned char> rgba = Draw(0, "composed_front");
  // The hue of this text is 191: a teal gradient, lightest at the cover's top right.
  const RGB topRight = PixelAt(rgba, kWidth, kWidth / 2 + 220, kHeight / 2 + 200);
  const RGB bottomLeft = PixelAt(rgba, kWidth, kWidth / 2 - 180, kHeight / 2 - 200);
  EXPECT_GT(topRight.b, topRight.r + 40) << topRight;
  EXPECT_GT(topRight.g + topRight.b, bottomLeft.g + bottomLeft.b) << topRight << " " << bottomLeft;
  std::vector<unsigned char> backFace = Draw(180, "composed_back");
  EXPECT_EQ(box.BackStyle(), 1);
}

TEST_F(RenderedCase, TheLogoCase) {
  const AGLContext canvasContext = aglGetCurrentContext();
  C_GLWindow* text = composertest::TextWindow();
  ASSERT_NE(text, nullptr);
  aglSetCurrentContext(canvasContext);
  box.draw = true;
  // As the logo case is set up: the logo picture, its own back picture shown readable and
  // whole, an empty black song list, and spines in black text over the back picture's edges.
  box.Load("Marlivo_Logo.jpg");
  ASSERT_TRUE(box.Cover()->Image()->IsGood());
  box.BackReverse(false);
  box.BackStyle(1);
  back.SongList()->Black(true);
  back.SongListText("");
  back.CreateBackCover();
  box.BackCover()->Load(const_cast<char*>("marlivo_back.jpg"), 0);
  ASSERT_TRUE(box.BackCover()->Image()->IsGood());
  C_Font spineFont;
  spineFont.FontNumber(9);
  C_SpineCreator spines;
  spines.Init(text, &box);
  spines.Font(spineFont);
  spines.Logo(true);
  spines.SpineStyle(5);
  spines.ArtistAlbum("Marlivo", "Quorvane");
  spines.CreateSpines();
  aglSetCurrentContext(canvasContext);
  Draw(0, "logo_front");
  Draw(180, "logo_back");
  std::vector<unsigned char> spine = Draw(60, "logo_spine");
  // The back picture's edges are light, so the logo's black spine text reads on them.
  EXPECT_TRUE(IsCloserToWhite(box.Spine()->Color(), 0.6f));
}

}  // namespace
