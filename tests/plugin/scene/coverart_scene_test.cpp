// The whole scene on a real GL context (headless X server, software renderer), driven frame by
// frame with host messages, the bundle's resources and compiled scripts, and the player's
// scripting interface over the demo library: the logo case, the first album arriving with its
// artwork, the back with its song list, a new track of the same album, an album without
// artwork (or with artwork that does not decode) and the spines.  The bundle's start-up is the
// user interface's frame driver (tests/plugin/ui).
#include <gtest/gtest.h>

#include <QImage>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "plugin/imaging/C_ColorAnalyser.h"
#include "tests/plugin/scene/coverart_support.h"

namespace {

using scenetest::Mean;
using scenetest::MeanColor;
using scenetest::SceneHost;
using scenetest::SceneProbe;

constexpr int kWidth = 480, kHeight = 360;

double Distance(const MeanColor& a, const MeanColor& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// The middle of the front insert on screen: the case's front rectangle (GL pixels, y up) turned
// into image rows, shrunk to its central `fraction` and moved right with the insert, which sits
// right of the case's centre.
QRect InsertMiddle(const GLRect& front, int areaHeight, double fraction) {
  const double insertShift = 0.21 / 5.6 * front.width;
  const double cx = front.x + front.width / 2.0 + insertShift, cy = areaHeight - (front.y + front.height / 2.0);
  const double half = front.height * fraction / 2.0;
  return QRect(int(cx - half), int(cy - half), int(2 * half), int(2 * half));
}

std::string Upper(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

MeanColor MeanOf(const QImage& image, const QRect& r) {
  return Mean(image, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// The central `fraction` of a picture.
MeanColor PictureMiddle(const QImage& picture, double fraction) {
  const int w = picture.width(), h = picture.height();
  const int x0 = int(w * (1 - fraction) / 2), y0 = int(h * (1 - fraction) / 2);
  return Mean(picture, x0, y0, w - x0, h - y0);
}

QImage ArtworkOf(const player::Track& track) {
  const player::Artwork art = player::LoadArtwork(track);
  return QImage::fromData(reinterpret_cast<const uchar*>(art.bytes.data()), int(art.bytes.size()));
}

// Pixels that differ between two pictures by more than `threshold` in some channel.
int Differing(const QImage& a, const QImage& b, int threshold = 40) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > threshold || std::abs(qGreen(p) - qGreen(q)) > threshold ||
          std::abs(qBlue(p) - qBlue(q)) > threshold)
        ++n;
    }
  return n;
}

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(scenetest::TheBundle(), nullptr);
    ASSERT_FALSE(scenetest::DemoLibrary().albums.empty());
    scene = std::make_unique<SceneProbe>();
    host = std::make_unique<SceneHost>(*scene, kWidth, kHeight);
    host->Init();
    scene->BeforeFirstPort();
    host->Show();
    // The intro belongs to the frame driver; here the test drives.
    scene->m_LogoCountdown = -1;
  }
  void TearDown() override {
    host.reset();
    scene.reset();
  }

  const player::Album& Album(const char* title) {
    const player::Album* album = scenetest::DemoAlbum(title);
    EXPECT_NE(album, nullptr) << title;
    return *album;
  }
  // Plays a track and runs frames until the exchange (if one starts) is over.
  void Arrive(const player::Album& album, int track) {
    host->Play(album, track);
    for (int frame = 0; frame < 600 && scene->m_ExchangeState != 0; ++frame) host->Frame();
    ASSERT_EQ(scene->m_ExchangeState, 0);
  }
  QImage At(float degrees) {
    scene->RestAt(degrees);
    host->Frame();
    return host->Area();
  }

  std::unique_ptr<SceneProbe> scene;
  std::unique_ptr<SceneHost> host;
};

TEST_F(Scene, TheFirstPortShowsTheLogoCase) {
  EXPECT_EQ(scene->m_LogoShown, 1);
  EXPECT_EQ(scene->m_ScreenLayout.Layout(), 6) << "the logo is shown in the corner layout";
  EXPECT_EQ(scene->m_PendingLayout, 1) << "the user's layout comes back with the first album";
  const QImage front = At(0);
  QImage logo(QString::fromStdString(testsupport::BuildDir() + "/Marlivo.bundle/Contents/Resources/Marlivo_Logo.jpg"));
  ASSERT_FALSE(logo.isNull());
  EXPECT_LT(Distance(MeanOf(front, InsertMiddle(scene->m_CDFrontRect, kHeight, 0.5)), PictureMiddle(logo, 0.5)), 30);
  front.save(QString::fromStdString(testsupport::FreshDir("scene_logo") + "/logo.png"));
}

TEST_F(Scene, TheFirstAlbumArrivesWithItsArtworkAndTheUsersLayout) {
  const player::Album& album = Album("Harbour Lights");
  Arrive(album, 0);
  EXPECT_EQ(scene->m_CaseExchanges, 1);
  EXPECT_EQ(scene->m_NoCover, 0);
  EXPECT_GE(host->artworkRequests, 1);
  EXPECT_EQ(scene->m_ScreenLayout.Layout(), 1);
  const QImage front = At(0);
  const QImage art = ArtworkOf(album.tracks.front());
  ASSERT_FALSE(art.isNull());
  EXPECT_LT(Distance(MeanOf(front, InsertMiddle(scene->m_CDFrontRect, kHeight, 0.5)), PictureMiddle(art, 0.5)), 25);
  front.save(QString::fromStdString(testsupport::FreshDir("scene_first_album") + "/front.png"));
}

TEST_F(Scene, TheBackCarriesTheSongList) {
  Arrive(Album("Harbour Lights"), 1);
  EXPECT_NE(std::strstr(scene->m_SongListText, "Rope and Salt"), nullptr) << scene->m_SongListText;
  const QImage withList = At(180);
  // The same back without its list.
  scene->m_BackCreator.SongListText("");
  scene->GLContext().MakeCurrent();
  scene->m_BackCreator.CreateBackCover();
  const QImage without = At(180);
  EXPECT_GT(Differing(withList, without), kWidth * kHeight / 200) << "the list's letters";
  withList.save(QString::fromStdString(testsupport::FreshDir("scene_back") + "/back.png"));
}

// How the case stands when a new track of the same album starts: resting at an angle, or
// turning at a speed from an angle.
struct TrackChangeCase {
  const char* name;
  float speed;  // 0: resting
  float angle;
};

class TrackChange : public Scene, public ::testing::WithParamInterface<TrackChangeCase> {
 protected:
  // One frame with the text eased toward its target as the frame driver eases it.
  void EasedFrame() {
    const float k = scene->m_SizeEasingRate / 1.7f;
    scene->m_CurrentTextSize = (1 - k) * scene->m_CurrentTextSize + k * scene->m_TextSize;
    host->Frame();
  }
};

TEST_P(TrackChange, TheCaseTurnsToItsFrontWhileTheTextShrinksThenTurnsOnOrRestsAgain) {
  const TrackChangeCase& c = GetParam();
  const player::Album& album = Album("Harbour Lights");
  Arrive(album, 0);
  if (c.speed == 0) {
    scene->RestAt(c.angle);
  } else {
    scene->m_SpinStopState = 0;
    scene->m_SpinSpeed = c.speed;
    scene->m_DestAngle = scene->m_Angle = c.angle;
  }
  const int exchanges = scene->m_CaseExchanges;
  host->Play(album, 2);
  EXPECT_EQ(scene->m_TrackChangePending, 1);
  // The track swap waits for the text to have shrunk, and comes as soon as it has.
  float nearest = 180;
  for (int frame = 0; frame < 300 && scene->m_TrackChangePending; ++frame) {
    EasedFrame();
    nearest = std::min(nearest, std::fabs(scene->m_Angle));
    if (scene->m_TrackChangePending) {
      ASSERT_GE(scene->m_CurrentTextSize, 0.1f) << "frame " << frame;
    }
  }
  ASSERT_EQ(scene->m_TrackChangePending, 0);
  EXPECT_LT(scene->m_CurrentTextSize, 0.1f) << "the swap came when the text had gone";
  EXPECT_EQ(scene->m_TextFollowsCase, 1);
  EXPECT_FLOAT_EQ(scene->m_SizeEasingRate, 0.1f);
  EXPECT_LT(nearest, 2.0f) << "the case turned to its front while the text shrank";
  EXPECT_EQ(scene->m_CaseExchanges, exchanges) << "no exchange within an album";
  // The list now marks the third track.
  EXPECT_NE(std::strstr(scene->m_SongListText, "\u2022  Rope and Salt  \u2022"), nullptr) << scene->m_SongListText;

  for (int frame = 0; frame < 180; ++frame) EasedFrame();
  if (c.speed == 0) {
    // A case that was resting goes back to its rest angle.
    for (int frame = 0; frame < 120; ++frame) EasedFrame();
    EXPECT_NEAR(std::fabs(scene->m_Angle - c.angle), 0, 0.5f);
    EXPECT_EQ(scene->m_SpinSpeed, 0);
  } else {
    // A turning case turns on at its speed.
    EXPECT_NE(scene->m_SpinStopState, 1) << "still held at the front";
    EXPECT_EQ(scene->m_SpinSpeed, c.speed);
    const float from = scene->m_DestAngle;
    for (int frame = 0; frame < 120; ++frame) EasedFrame();
    float turned = std::fmod(scene->m_DestAngle - from + 720.0f, 360.0f);
    if (c.speed < 0) turned -= 360;
    EXPECT_NEAR(turned, c.speed * 0.1f * 120, 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackChange,
                         ::testing::Values(TrackChangeCase{"RestingAtItsBack", 0, 180},
                                           TrackChangeCase{"RestingAside", 0, -60},
                                           // Far from the front the text is gone before the case has settled there.
                                           TrackChangeCase{"TurningFarFromTheFront", 5, -150},
                                           TrackChangeCase{"TurningJustBeforeTheFront", 5, -20},
                                           TrackChangeCase{"TurningBackwardsPastTheFront", -23, 120}),
                         [](const ::testing::TestParamInfo<TrackChangeCase>& info) {
                           return std::string(info.param.name);
                         });

// Frames are not drawn while the view is hidden, but the case's motion still runs when the
// player asks for one; the track swap then waits for the case to reach its front.
TEST_F(Scene, WithTheViewHiddenTheTrackSwapWaitsForTheCaseToReachItsFrontAndTheCaseTurnsOn) {
  const player::Album& album = Album("Harbour Lights");
  Arrive(album, 0);
  scene->m_SpinStopState = 0;
  scene->m_SpinSpeed = 5;
  scene->m_DestAngle = scene->m_Angle = -60;
  scene->m_WindowShown = 0;
  host->Play(album, 1);
  scene->GLContext().MakeCurrent();
  int frames = 0;
  while (scene->m_TrackChangePending && frames < 500) {
    scene->Animate();
    ++frames;
    if (scene->m_TrackChangePending) {
      ASSERT_GT(std::fabs(scene->m_Angle - scene->m_DestAngle), 0.1f) << "frame " << frames;
    }
  }
  EXPECT_EQ(scene->m_TrackChangePending, 0);
  EXPECT_NEAR(scene->m_Angle, 0, 0.1f);
  EXPECT_EQ(scene->m_SpinSpeed, 5) << "and turns on";
  for (int i = 0; i < 100; ++i) scene->Animate();
  EXPECT_NEAR(scene->m_DestAngle, 50, 0.5f);
  scene->m_WindowShown = 1;
}

TEST_F(Scene, AnAlbumWithoutArtworkGetsAComposedFrontBlankSpinesAndWhiteSongList) {
  scene->m_SpineCreator.SpineStyle(2);
  scene->m_Case.BlurOn(true);
  const player::Album& album = Album("Untitled Sketches");
  Arrive(album, 0);
  EXPECT_EQ(scene->m_NoCover, 1);
  EXPECT_EQ(scene->m_Case.BackStyle(), 1) << "a composed front shows the whole back picture";
  EXPECT_FALSE(scene->m_BackCreator.SongList()->Black());
  EXPECT_EQ(scene->m_SpineCreator.SpineStyle(), 2) << "the spine style is the same afterwards";
  EXPECT_TRUE(scene->m_Case.BlurOn()) << "and so is the blur";
  const QImage front = At(0);
  // The composed front's gradient has the hue of the album's text.
  const Vec3 hsv = scene->m_FrontCreator.ColorForString("Orla Finch\nUntitled Sketches\n");
  const Vec3 rgb = HSVtoRGB(hsv.x, 0.65f, 0.75f);
  const MeanColor middle = MeanOf(front, InsertMiddle(scene->m_CDFrontRect, kHeight, 0.3));
  EXPECT_LT(Distance(middle, MeanColor{rgb.x * 255, rgb.y * 255, rgb.z * 255}), 60)
      << middle.r << " " << middle.g << " " << middle.b;
  front.save(QString::fromStdString(testsupport::FreshDir("scene_composed") + "/front.png"));
}

TEST_F(Scene, ACompilationWithoutArtworkNamesItsAlbumOnTheComposedFront) {
  // The artist is that of whichever track started the album; the album is what its tracks share.
  host->giveArtwork = false;
  Arrive(Album("Summer Sampler"), 1);
  EXPECT_EQ(scene->m_Compilation, 1);
  EXPECT_EQ(scene->m_NoCover, 1);
  C_TextBlock* text = scene->m_FrontCreator.ArtistAlbum();
  ASSERT_GE(text->NumLines(), 1);
  EXPECT_STREQ(text->Line(1)->Text(), "Summer Sampler");
  for (int i = 2; i <= text->NumLines(); ++i) EXPECT_STREQ(text->Line(i)->Text(), "") << i;
}

TEST_F(Scene, ArtworkThatDoesNotDecodeGetsTheComposedFrontToo) {
  host->artwork.bytes = "\xFF\xD8\xFF\xE0 not really a JPEG at all";
  host->artwork.format = FOUR_CHAR_CODE("JPEG");
  Arrive(Album("Harbour Lights"), 0);
  EXPECT_EQ(scene->m_NoCover, 1);
  EXPECT_TRUE(scene->m_Case.BackStyle() == 1);
  const QImage front = At(0);
  const MeanColor middle = MeanOf(front, InsertMiddle(scene->m_CDFrontRect, kHeight, 0.3));
  EXPECT_GT(middle.r + middle.g + middle.b, 60) << "a cover, not a hole";
}

TEST_F(Scene, TheSpinesCarryArtistAndAlbumAndACompilationsOnlyItsAlbum) {
  Arrive(Album("Night Trains"), 0);
  const QImage spine = At(90);
  // The spine faces the viewer edge-on to the case: a narrow upright strip with letters on it.
  const QImage front = At(0);
  EXPECT_GT(Differing(spine, front), 500);
  const std::string text = Upper(scene->m_SpineCreator.SpineText()->Text());
  EXPECT_NE(text.find("JONAS BRANDT"), std::string::npos) << text;
  EXPECT_NE(text.find("NIGHT TRAINS"), std::string::npos) << text;
  spine.save(QString::fromStdString(testsupport::FreshDir("scene_spine") + "/spine.png"));

  Arrive(Album("Summer Sampler"), 0);
  EXPECT_EQ(scene->m_Compilation, 1);
  EXPECT_EQ(Upper(scene->m_SpineCreator.SpineText()->Text()), "SUMMER SAMPLER");
}

TEST_F(Scene, EveryCaseSwapEasesTheTextFromALargerOrSmallerSize) {
  scene->m_CurrentTextSize = 30;
  Arrive(Album("Harbour Lights"), 0);
  const float first = scene->m_CurrentTextSize / 30;
  scene->m_CurrentTextSize = 30;
  Arrive(Album("Night Trains"), 0);
  const float second = scene->m_CurrentTextSize / 30;
  EXPECT_NEAR(first * second, 1.0f, 1e-4) << "once larger, once smaller";
  EXPECT_NEAR(std::max(first, second), 1.4f, 1e-4);
}

TEST_F(Scene, WithoutScreenTextTheCaseIsCentredInTheArea) {
  Arrive(Album("Harbour Lights"), 0);
  scene->m_LayoutOn = 0;
  scene->m_CurrentCDSize = 200;
  At(0);
  const GLRect f = scene->m_CDFrontRect;
  EXPECT_NEAR(f.x + f.width / 2.0, kWidth / 2.0, 1.0);
  EXPECT_NEAR(f.y + f.height / 2.0, kHeight / 2.0, 1.0);
  EXPECT_EQ(f.height, 169) << "the front of a case 200 pixels high, not the layout's size";
}

TEST_F(Scene, ACaseShrunkBelowNothingIsNotDrawn) {
  Arrive(Album("Harbour Lights"), 0);
  scene->m_LayoutOn = 0;
  scene->m_CurrentCDSize = -100;
  const QImage area = At(0);
  EXPECT_EQ(Mean(area, 0, 0, kWidth, kHeight).r, 0) << "nothing but the clear colour";
}

}  // namespace
