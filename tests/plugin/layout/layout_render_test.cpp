// Real text through the whole frame: after a few frames of the case following the layout's
// limit and the text following the case, no text lies inside the case viewport and none is cut
// at the window's edge.  Also runs the layout viewer once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <string>

#include "tests/plugin/layout/LayoutTestSupport.h"

namespace layouttest {
namespace {

std::string TrackText(bool lyrics) {
  std::string text = "Harbour Lights at Dawn\nThe Quiet Cartographers\nMaps for Small Rooms\n2019\n";
  if (lyrics) {
    text += "\n";
    for (int verse = 0; verse < 6; ++verse)
      text +=
          "Hold the rope and hold your breath, the tide is\nturning slow and every gull is counting\n"
          "the harbour lights at dawn are all the maps\nwe need to know\n\n";
  }
  return text;
}

struct FrameCase {
  int layout;
  bool lyrics;
  int width, height;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << "layout " << c.layout << (c.lyrics ? " lyrics " : " plain ") << c.width << "x" << c.height;
}

class FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, TextStaysOffTheCaseAndInsideTheWindow) {
  const FrameCase& c = GetParam();
  GLCanvas canvas(c.width, c.height);
  glEnable(GL_TEXTURE_2D);
  C_Font font;
  font.FontNumber(6);
  TestLayout layout;
  layout.Init();
  layout.Font(font);
  layout.SongArtistAlbum()->Texture()->BlackAndWhite(true);
  layout.Area(c.width, c.height);
  const std::string text = TrackText(c.lyrics);
  layout.SongArtistAlbum()->Text(text.c_str());
  layout.TitleLines(4);
  layout.Layout(c.layout, false);
  layout.Lyrics(c.lyrics);

  float caseSize = 0.6f * float(std::min(c.width, c.height));
  float textSize = c.lyrics ? 23.0f : caseSize * 0.1f;
  GLRect viewport{};
  std::vector<unsigned char> pixels;
  for (int frame = 0; frame < 4; ++frame) {
    glClear(GL_COLOR_BUFFER_BIT);
    layout.CDBounds(GLRect{0, 0, int(caseSize * 5.6f / 4.9f), int(caseSize)});
    layout.Render();
    viewport = layout.CDBounds();
    layout.TextSize(textSize);
    if (c.layout == 6) layout.RenderExtraCorner();
    pixels = canvas.Read();
    const int limit = int(layout.Limit() + 0.5f);
    if (limit >= 1 && int(caseSize) > limit) caseSize = float(limit);
    // The text follows the case's front: a tenth of its height.
    const float w = float(viewport.width) / 1.18f, h = float(viewport.height) / 1.18f;
    textSize = c.lyrics ? 23.0f : 0.1f * (w > h * 8 / 7 ? h : w * 7 / 8);
  }

  // Lyrics keep their 23 pixels per em: lines wider than the area run past its sides, so only
  // the top and bottom edges are checked for them then.
  const bool lyricsWiderThanArea = c.lyrics && layout.SongArtistAlbum()->RenderLength() > float(c.width - 10);
  int lit = 0, litInCase = 0, litAtEdge = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (canvas.Pixel(pixels, x, y)[0] <= 60) continue;
      ++lit;
      if (x > viewport.x + 2 && x < viewport.x + viewport.width - 3 && y > viewport.y + 2 &&
          y < viewport.y + viewport.height - 3)
        ++litInCase;
      if (y < 3 || y >= c.height - 3 || (!lyricsWiderThanArea && (x < 3 || x >= c.width - 3))) ++litAtEdge;
    }
  EXPECT_GT(lit, 50) << "the text is visible";
  EXPECT_EQ(litAtEdge, 0) << "text cut at the window's edge";

  // The corner layout draws its text in front of the case on purpose.
  if (c.layout != 6) {
    EXPECT_EQ(litInCase, 0) << "text inside the case viewport (" << viewport.x << ", " << viewport.y << ", "
                            << viewport.width << ", " << viewport.height << ")";
  }
}

std::vector<FrameCase> FrameCases() {
  std::vector<FrameCase> cases;
  for (int layoutNumber = 1; layoutNumber <= 6; ++layoutNumber)
    for (bool lyrics : {false, true})
      for (auto size : {std::pair<int, int>{640, 480}, std::pair<int, int>{400, 900}})
        cases.push_back({layoutNumber, lyrics, size.first, size.second});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, FrameTest, ::testing::ValuesIn(FrameCases()));

TEST(LayoutViewerTest, WritesEveryPictureAndTheContactSheet) {
  testsupport::EnsureApplication();
  const QString program = QString::fromStdString(testsupport::BuildDir() + "/tools/layout-viewer/layout-viewer");
  ASSERT_TRUE(QFileInfo::exists(program)) << "build the layout-viewer target first";
  const QString out = QString::fromStdString(testsupport::FreshDir("layout-viewer"));
  QProcess process;
  // Contexts live until the process ends; a sanitizer build must not count them as leaks.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
  process.setProcessEnvironment(environment);
  process.start(program, {"--out", out, "--sizes", "320x240,200x300", "--layouts", "1,5", "--frames", "8"});
  ASSERT_TRUE(process.waitForFinished(60000));
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  for (const char* name : {"layout1-plain-320x240.png", "layout5-lyrics-320x240.png", "layout5-lyrics-200x300.png",
                           "layout5-plain-200x300.png"}) {
    QImage image(out + "/" + name);
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.width(), QString(name).contains("320x240") ? 320 : 200) << name;
    // The framed case viewport shows in its debug colour.
    bool framed = false;
    for (int y = 0; y < image.height() && !framed; ++y)
      for (int x = 0; x < image.width() && !framed; ++x) {
        const QRgb p = image.pixel(x, y);
        framed = std::abs(qRed(p) - 51) <= 2 && std::abs(qGreen(p) - 51) <= 2 && qBlue(p) <= 2;
      }
    EXPECT_TRUE(framed) << name;
  }
  const QImage sheet(out + "/contact-sheet.png");
  ASSERT_FALSE(sheet.isNull());
  EXPECT_GT(sheet.width(), 320);
  // A bad argument is refused with the usage line.
  QProcess bad;
  bad.start(program, {"--sizes", "wide"});
  ASSERT_TRUE(bad.waitForFinished(30000));
  EXPECT_EQ(bad.exitCode(), 2);
}

}  // namespace
}  // namespace layouttest
