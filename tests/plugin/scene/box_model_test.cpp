// The case model: who owns the artwork handle, the back picture made from the artwork (its
// size and colour with and without blur), the song-list block's wrap mode and the dimensions.
#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

#include <string>
#include <vector>

#include "tests/plugin/scene/box_support.h"

namespace {

using boxtest::PictureHandle;

class CaseModel : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    C_Texture::MaxTextureSize(2048);
    C_Texture::SoftMipMap(true);
  }
  testsupport::GLCanvas gl{64, 64};
};

TEST(CaseDimensions, SpineInsetIsTwiceThePlasticInset) {
  EXPECT_FLOAT_EQ(bd2, 2 * bd);
  EXPECT_FLOAT_EQ(bd2, 0.06f);
  // The case is 8 : 7 and its front insert square.
  EXPECT_FLOAT_EQ(caseWd / caseHt, 8.0f / 7.0f);
  EXPECT_FLOAT_EQ(coverWd, coverHt);
}

TEST_F(CaseModel, OwnsTheArtworkHandleAndDisposesOfEachOnce) {
  const long before = toolbox::LiveHandleCount();
  QImage red(32, 32, QImage::Format_RGB32);
  red.fill(Qt::red);
  {
    C_MarlivoBox box;
    Handle first = PictureHandle(red, "png");
    Handle second = PictureHandle(red, "png");
    ASSERT_EQ(toolbox::LiveHandleCount(), before + 2);
    box.Load(FOUR_CHAR_CODE("PNGf"), first);
    EXPECT_EQ(toolbox::LiveHandleCount(), before + 2);
    box.Load(FOUR_CHAR_CODE("PNGf"), second);
    EXPECT_EQ(toolbox::LiveHandleCount(), before + 1) << "the first handle is released when replaced";
    // Handing over the same handle again keeps it: it is still the case's picture.
    box.Load(FOUR_CHAR_CODE("PNGf"), second);
    EXPECT_EQ(toolbox::LiveHandleCount(), before + 1);
    EXPECT_TRUE(box.Cover()->Image()->IsGood());
    // A bundle picture does not release the artwork: the back picture is still made from it.
    box.Load("Missing.jpg");
    EXPECT_EQ(toolbox::LiveHandleCount(), before + 1);
  }
  EXPECT_EQ(toolbox::LiveHandleCount(), before) << "the case releases its last artwork when destroyed";
}

TEST_F(CaseModel, DamagedArtworkLeavesNoPictureAndIsStillReleased) {
  const long before = toolbox::LiveHandleCount();
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  {
    C_MarlivoBox box;
    for (bool blur : {true, false}) {
      box.BlurOn(blur);
      const char junk[] = "\xFF\xD8\xFF\xE0 this is not the rest of a JPEG";
      box.Load(FOUR_CHAR_CODE("JPEG"), NewHandleWithData(junk, Size(sizeof junk)));
      EXPECT_FALSE(box.Cover()->Image()->IsGood());
      EXPECT_FALSE(box.BackCover()->Image()->IsGood());
      Handle cut = PictureHandle(picture, "jpeg");
      SetHandleSize(cut, GetHandleSize(cut) / 2);
      box.Load(FOUR_CHAR_CODE("JPEG"), cut);
      EXPECT_FALSE(box.Cover()->Image()->IsGood());
      box.Load(FOUR_CHAR_CODE("PNGf"), NewHandle(0));
      EXPECT_FALSE(box.Cover()->Image()->IsGood());
    }
    // Good artwork after damaged artwork is shown again.
    box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(picture, "png"));
    EXPECT_TRUE(box.Cover()->Image()->IsGood());
    EXPECT_EQ(toolbox::LiveHandleCount(), before + 1);
  }
  EXPECT_EQ(toolbox::LiveHandleCount(), before);
}

TEST_F(CaseModel, LoadBackCoverWithNothingLoadedChangesNothing) {
  C_MarlivoBox box;
  boxtest::FillTexture(*box.BackCover(), 16, 16, 10, 20, 30);
  box.LoadBackCover();
  EXPECT_EQ(box.BackCover()->Width(), 16);
  EXPECT_EQ(box.BackCover()->ImageBuffer()[1], 10);
}

// Artwork of 300 x 200 pixels of seeded noise.  Every pass of the box blur rounds its averages
// down, so blurring noise darkens it measurably: the colour tells the blurred picture from the
// plain one.
QImage Artwork() {
  QImage image(300, 200, QImage::Format_RGB32);
  unsigned state = 12345;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      state = state * 1103515245u + 12345u;
      const int v = int((state >> 16) & 0xFF);
      image.setPixel(x, y, qRgb(v, 255 - v, (v * 7) & 0xFF));
    }
  return image;
}

// The average of the image's R, G, B in 0 ... 1.
Vec3 Average(C_Texture& texture) {
  double sum[3] = {0, 0, 0};
  const int n = texture.Width() * texture.Height();
  const unsigned char* p = texture.ImageBuffer();
  for (int i = 0; i < n; ++i, p += 4)
    for (int c = 0; c < 3; ++c) sum[c] += p[1 + c];
  return Vec3(float(sum[0] / n / 255), float(sum[1] / n / 255), float(sum[2] / n / 255));
}

TEST_F(CaseModel, BlurOnMakesASmallSquareBlurredBackWithItsOwnColour) {
  C_MarlivoBox box;
  box.BlurOn(true);
  box.BlurRes(128);
  box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(Artwork(), "png"));
  C_Texture* back = box.BackCover();
  EXPECT_EQ(back->Width(), 128);
  EXPECT_EQ(back->Height(), 128);

  // The same square copy without the blur, to show that the colour is the blurred picture's.
  C_Texture unblurred;
  Handle copy = PictureHandle(Artwork(), "png");
  unblurred.Load(FOUR_CHAR_CODE("PNGf"), copy, 128);
  DisposeHandle(copy);
  const Vec3 blurredMean = Average(*back);
  const Vec3 plainMean = Average(unblurred);
  ASSERT_GT(std::fabs(blurredMean.x - plainMean.x), 0.02f) << "the artwork must tell the two apart";

  const Vec3 colour = back->Color();
  EXPECT_NEAR(colour.x, blurredMean.x, 0.01f);
  EXPECT_NEAR(colour.y, blurredMean.y, 0.01f);
  EXPECT_NEAR(colour.z, blurredMean.z, 0.01f);
}

TEST_F(CaseModel, BlurOffKeepsTheCoversSizeAndTheFullPicturesColour) {
  C_MarlivoBox box;
  box.BlurOn(false);
  box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(Artwork(), "png"));
  C_Texture* back = box.BackCover();
  EXPECT_EQ(back->Width(), box.Cover()->Width());
  EXPECT_EQ(back->Height(), box.Cover()->Height());
  EXPECT_EQ(back->Width(), 512);
  EXPECT_EQ(back->Height(), 256);
  const Vec3 mean = Average(*back);
  const Vec3 colour = back->Color();
  EXPECT_NEAR(colour.x, mean.x, 0.01f);
  EXPECT_NEAR(colour.y, mean.y, 0.01f);
  EXPECT_NEAR(colour.z, mean.z, 0.01f);
}

TEST_F(CaseModel, TheBlurSettingsReachTheBackPicture) {
  // A single white pixel column: many passes of a wide kernel spread it much further, and so
  // dim its middle much more, than one pass of a narrow kernel.
  QImage line(128, 128, QImage::Format_RGB32);
  line.fill(Qt::black);
  for (int y = 0; y < 128; ++y)
    for (int x = 62; x < 66; ++x) line.setPixel(x, y, qRgb(255, 255, 255));
  auto peak = [&](int passes, int kernel) {
    C_MarlivoBox box;
    box.BlurAmount(passes);
    box.BlurKernelSize(kernel);
    box.BlurRes(64);
    box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(line, "png"));
    C_Texture* back = box.BackCover();
    EXPECT_EQ(back->Width(), 64);
    int brightest = 0;
    for (int x = 0; x < back->Width(); ++x)
      brightest = std::max(brightest, int(back->ImageBuffer()[(32 * back->Width() + x) * 4 + 1]));
    return brightest;
  };
  const int narrow = peak(1, 3);
  const int wide = peak(8, 15);
  EXPECT_GT(narrow, 100);
  EXPECT_LT(wide, narrow / 2);
}

TEST_F(CaseModel, TheBackPictureComesFromTheCoverNameWithoutArtwork) {
  C_MarlivoBox box;
  // Without a bundle, the name loads nothing: the back picture is still made (from nothing).
  box.Load("Missing.jpg");
  EXPECT_FALSE(box.Cover()->Image()->IsGood());
  EXPECT_FALSE(box.BackCover()->Image()->IsGood());
}

TEST_F(CaseModel, TheSongListBlockRepeatsAtItsEdges) {
  C_MarlivoBox box;
  C_TextBlock block;
  block.Texture()->Init(64, 64);
  block.Texture()->Upload();
  box.SongList(&block);
  block.Texture()->Bind();
  GLint s = 0, t = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
  EXPECT_EQ(s, GL_REPEAT);
  EXPECT_EQ(t, GL_REPEAT);
}

TEST_F(CaseModel, TextureQualityReuploadsEveryFace) {
  C_MarlivoBox box;
  boxtest::FillTexture(*box.Cover(), 64, 64, 1, 2, 3);
  box.Spine()->Init(2048, 64);
  C_Texture::SoftMipMap(false);
  box.TextureQuality(1);
  // The square cover takes the hardware path now that software mipmaps are off.
  EXPECT_EQ(box.Cover()->Quality(), 3);
  EXPECT_EQ(box.Spine()->Quality(), 4);
  C_Texture::SoftMipMap(true);
}

// The same artwork again (a track of the same album) is not decoded again, but only when the
// case's pictures are still what decoding it gives: each change below must load it anew, and
// whichever way, the pictures are those of a case that loaded it once.
struct ReloadCase {
  const char* name;
  void (*between)(C_MarlivoBox& box);
  bool decodedAgain;
};

class ArtworkAgain : public testing::TestWithParam<ReloadCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    C_Texture::MaxTextureSize(2048);
    C_Texture::SoftMipMap(true);
  }
  void TearDown() override {
    C_Texture::MaxTextureSize(2048);
    C_Texture::SoftMipMap(true);
  }
  testsupport::GLCanvas gl{64, 64};
};

std::vector<unsigned char> Pixels(C_Texture& texture) {
  const unsigned char* p = texture.ImageBuffer();
  return p ? std::vector<unsigned char>(p, p + std::size_t(texture.Width()) * std::size_t(texture.Height()) * 4)
           : std::vector<unsigned char>();
}

TEST_P(ArtworkAgain, IsDecodedAgainOnlyWhenThePicturesMayDiffer) {
  const ReloadCase& c = GetParam();
  C_MarlivoBox box;
  box.BlurOn(true);
  box.BlurRes(64);
  box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(Artwork(), "png"));
  c.between(box);
  const unsigned long cover = box.Cover()->Uploads(), back = box.BackCover()->Uploads();
  const long handles = toolbox::LiveHandleCount();
  box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(Artwork(), "png"));
  EXPECT_EQ(toolbox::LiveHandleCount(), handles) << "the old handle is released either way";
  EXPECT_EQ(box.Cover()->Uploads() != cover, c.decodedAgain);
  EXPECT_EQ(box.BackCover()->Uploads() != back, c.decodedAgain);

  // A case that loads the artwork once, with the settings of now.
  C_MarlivoBox once;
  once.BlurOn(box.BlurOn());
  once.BlurRes(64);
  c.between(once);
  once.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(Artwork(), "png"));
  EXPECT_TRUE(Pixels(*box.Cover()) == Pixels(*once.Cover()));
  EXPECT_TRUE(Pixels(*box.BackCover()) == Pixels(*once.BackCover()));
  EXPECT_EQ(box.BackCover()->Width(), once.BackCover()->Width());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ArtworkAgain,
    testing::Values(ReloadCase{"NothingBetween", [](C_MarlivoBox&) {}, false},
                    ReloadCase{"BlurTurnedOff", [](C_MarlivoBox& b) { b.BlurOn(false); }, true},
                    ReloadCase{"OtherBlurAmount", [](C_MarlivoBox& b) { b.BlurAmount(2); }, true},
                    ReloadCase{"BackLoadedAgain", [](C_MarlivoBox& b) { b.LoadBackCover(); }, true},
                    ReloadCase{"CoverReplaced",
                               [](C_MarlivoBox& b) {
                                 b.Cover()->Init(16, 16);
                                 b.Cover()->Upload();
                               },
                               true},
                    ReloadCase{"SmallerTextureLimit", [](C_MarlivoBox&) { C_Texture::MaxTextureSize(128); }, true},
                    ReloadCase{"HardwareMipmaps", [](C_MarlivoBox&) { C_Texture::SoftMipMap(false); }, true}),
    [](const testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });

// The artwork decoded ahead (beside the frames, before the swap) leaves the case as loading it
// there would: the same pictures, sizes, colours and state, whichever settings changed since
// the decoding began and whether the picture decodes or not.
struct AheadCase {
  const char* name;
  bool blur;
  const char* format;  // of the artwork; "cut" is a JPEG cut in half, "junk" no picture at all
  void (*meanwhile)(C_MarlivoBox& box);
};

class ArtworkAhead : public testing::TestWithParam<AheadCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    C_Texture::MaxTextureSize(2048);
    C_Texture::SoftMipMap(true);
  }
  Handle Picture(const AheadCase& c) {
    if (std::string(c.format) == "junk") {
      const char junk[] = "\xFF\xD8\xFF\xE0 this is not the rest of a JPEG";
      return NewHandleWithData(junk, Size(sizeof junk));
    }
    const bool cut = std::string(c.format) == "cut";
    Handle h = PictureHandle(Artwork(), cut ? "jpeg" : c.format);
    if (cut) SetHandleSize(h, GetHandleSize(h) / 2);
    return h;
  }
  static OSType Type(const AheadCase& c) {
    return std::string(c.format) == "png" ? FOUR_CHAR_CODE("PNGf") : FOUR_CHAR_CODE("JPEG");
  }
  testsupport::GLCanvas gl{64, 64};
};

TEST_P(ArtworkAhead, LeavesTheCaseAsLoadingItThen) {
  const AheadCase& c = GetParam();
  const long handles = toolbox::LiveHandleCount();
  {
    C_MarlivoBox loaded, ahead;
    QImage before(40, 40, QImage::Format_RGB32);
    before.fill(Qt::darkCyan);
    for (C_MarlivoBox* box : {&loaded, &ahead}) {
      box->BlurOn(c.blur);
      box->BlurRes(64);
      box->Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(before, "png"));
    }

    Handle art = Picture(c);
    C_Image cover, back;
    const int backSize = ahead.BackDecodeSize();
    cover.Size(0);
    cover.StartLoad(Type(c), art);
    back.Size(backSize);
    back.StartLoad(Type(c), art);
    c.meanwhile(ahead);
    ahead.LoadDecoded(Type(c), art, cover, back, backSize);

    c.meanwhile(loaded);
    loaded.Load(Type(c), Picture(c));

    EXPECT_EQ(ahead.Cover()->Image()->IsGood(), loaded.Cover()->Image()->IsGood());
    EXPECT_EQ(ahead.BackCover()->Image()->IsGood(), loaded.BackCover()->Image()->IsGood());
    EXPECT_EQ(ahead.Cover()->Width(), loaded.Cover()->Width());
    EXPECT_EQ(ahead.BackCover()->Width(), loaded.BackCover()->Width());
    EXPECT_TRUE(Pixels(*ahead.Cover()) == Pixels(*loaded.Cover()));
    EXPECT_TRUE(Pixels(*ahead.BackCover()) == Pixels(*loaded.BackCover()));
    EXPECT_EQ(ahead.BackCover()->ColorLevel(), loaded.BackCover()->ColorLevel());

    // Then the same artwork again is decoded again or not as after a load.
    const unsigned long aheadUploads = ahead.Cover()->Uploads(), loadedUploads = loaded.Cover()->Uploads();
    ahead.Load(Type(c), Picture(c));
    loaded.Load(Type(c), Picture(c));
    EXPECT_EQ(ahead.Cover()->Uploads() == aheadUploads, loaded.Cover()->Uploads() == loadedUploads);
  }
  EXPECT_EQ(toolbox::LiveHandleCount(), handles) << "every handle is released once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArtworkAhead,
    testing::Values(AheadCase{"BlurredJpeg", true, "jpeg", [](C_MarlivoBox&) {}},
                    AheadCase{"PlainPng", false, "png", [](C_MarlivoBox&) {}},
                    AheadCase{"BlurResolutionChangedMeanwhile", true, "jpeg", [](C_MarlivoBox& b) { b.BlurRes(32); }},
                    AheadCase{"BlurTurnedOffMeanwhile", true, "png", [](C_MarlivoBox& b) { b.BlurOn(false); }},
                    AheadCase{"DamagedJpeg", true, "cut", [](C_MarlivoBox&) {}},
                    AheadCase{"NoPicture", false, "junk", [](C_MarlivoBox&) {}}),
    [](const testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.name); });

TEST_F(CaseModel, OtherArtworkIsDecoded) {
  C_MarlivoBox box;
  box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(Artwork(), "png"));
  const unsigned long cover = box.Cover()->Uploads();
  QImage other = Artwork();
  other.setPixel(7, 7, qRgb(1, 2, 3));
  box.Load(FOUR_CHAR_CODE("PNGf"), PictureHandle(other, "png"));
  EXPECT_NE(box.Cover()->Uploads(), cover) << "one pixel differs";
  const unsigned long again = box.Cover()->Uploads();
  box.Load(FOUR_CHAR_CODE("JPEG"), PictureHandle(other, "jpeg"));
  EXPECT_NE(box.Cover()->Uploads(), again) << "another kind of picture";
}

}  // namespace
