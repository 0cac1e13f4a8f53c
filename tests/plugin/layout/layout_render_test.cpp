// Real text through the whole frame: after a few frames of the case following the layout's
// limit and the text following the case, no text lies inside the case viewport and none is cut
// at the window's edge.  Also runs the layout viewer once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <string>

#include "tests/plugin/layout/LayoutTestSupport.h"

namespace layouttest {
namespace {

// The track's four information lines, then the lyrics: after a blank line, as the track scripts
// give them, or straight after the information lines, as lyrics typed into a tag may come.
std::string TrackText(bool lyrics, bool blankFirst) {
  std::string text = "Harbour Lights at Dawn\nThe Quiet Cartographers\nMaps for Small Rooms\n2019\n";
  if (lyrics) {
    if (blankFirst) text += "\n";
    for (int verse = 0; verse < 6; ++verse)
      text +=
          "Hold the rope and hold your breath, the tide is\nturning slow and every gull is counting\n"
          "the harbour lights at dawn are all the maps\nwe need to know\n\n";
  }
  return text;
}

// Where the lyrics rest when the picture is taken: at their start, dragged a third of the way
// down the window, or at their end.
enum class Scroll { kTop, kDragged, kEnd };

struct FrameCase {
  int layout;
  bool lyrics;
  int width, height;
  Scroll scroll;
  bool blankFirst = true;
  // The case size proposed at the start (pixels high); 0 for 60 % of the smaller side.
  int caseSize = 0;
};

std::string Name(const FrameCase& c) {
  static const char* const kScroll[] = {"", "Dragged", "AtEnd"};
  return "Layout" + std::to_string(c.layout) + (c.lyrics ? "Lyrics" : "Plain") + std::to_string(c.width) + "x" +
         std::to_string(c.height) + (c.lyrics ? kScroll[int(c.scroll)] : "") + (c.blankFirst ? "" : "NoBlankLine") +
         (c.caseSize ? "Case" + std::to_string(c.caseSize) : "");
}

void PrintTo(const FrameCase& c, std::ostream* os) { *os << Name(c); }

// Where the case's front lies in its viewport: the largest 8 : 7 box in 1 / 1.18 of it, centred.
GLRect FrontRect(GLRect r) {
  const float w = float(r.width) / 1.18f, h = float(r.height) / 1.18f;
  const float fw = w > h * 8 / 7 ? h * 8 / 7 : w, fh = w > h * 8 / 7 ? h : w * 7 / 8;
  return GLRect{int(float(r.x) + float(r.width) / 2 - fw / 2), int(float(r.y) + float(r.height) / 2 - fh / 2), int(fw),
                int(fh)};
}

// The real text block, keeping the render size of every draw.
class RecordingBlock : public C_TextBlock {
 public:
  void Render(float x, float y) override {
    if (HaloStrength() <= 0) sizes.push_back(RenderSize());
    C_TextBlock::Render(x, y);
  }
  void RenderLines(float x, float y, int a, int b) override {
    sizes.push_back(RenderSize());
    C_TextBlock::RenderLines(x, y, a, b);
  }
  std::vector<float> sizes;
};

// Frames the way the scene and its controller run them: the proposal of the case, the text
// and its fades and the time, the case, the text size, the corner text in front of the case;
// then the case follows the layout's limit and the text follows the case (or keeps the lyrics
// size), as the frame driver eases them.
class Frames {
 public:
  Frames(const FrameCase& c) : m_Case(c), m_Canvas(c.width, c.height) {
    glEnable(GL_TEXTURE_2D);
    m_Layout.UseBlock(&m_Block);
    m_Font.FontNumber(6);
    m_Layout.Init();
    m_Layout.Font(m_Font);
    m_Layout.SongArtistAlbum()->Texture()->BlackAndWhite(true);
    m_Layout.TimeText()->Texture()->BlackAndWhite(true);
    m_Layout.Area(c.width, c.height);
    const std::string text = TrackText(c.lyrics, c.blankFirst);
    m_Layout.SongArtistAlbum()->Text(text.c_str());
    m_Layout.TitleLines(4);
    m_Layout.Layout(c.layout, false);
    m_Layout.Lyrics(c.lyrics);
    char time[] = "3:07";
    m_Layout.TimeString(time);
    m_Layout.DisplayTime(true);
    m_CaseSize = c.caseSize ? float(c.caseSize) : 0.6f * float(std::min(c.width, c.height));
    m_TextSize = c.lyrics ? 23.0f : m_CaseSize * 0.1f;
    for (int frame = 0; frame < 40; ++frame) {
      if (c.lyrics && frame == 5 && c.scroll == Scroll::kDragged) {
        m_Layout.ClearDeltaMouse();
        m_Layout.DeltaMouse(-c.height / 3);
      }
      if (c.lyrics && frame == 5 && c.scroll == Scroll::kEnd) m_Layout.LyricsToTail(false);
      Frame();
    }
  }

  // One frame; the picture is read back before the case would be drawn over it.
  std::vector<unsigned char> Frame() {
    m_Block.sizes.clear();
    m_Given = m_TextSize;
    m_Canvas.ScreenSpace();
    glEnable(GL_TEXTURE_2D);
    m_Layout.CDBounds(GLRect{0, 0, int(m_CaseSize * 5.6f / 4.9f), int(m_CaseSize)});
    m_Layout.Render();
    m_Viewport = m_Layout.CDBounds();
    m_Layout.TextSize(m_TextSize);
    if (m_Case.layout == 6) m_Layout.RenderExtraCorner();
    std::vector<unsigned char> pixels = m_Canvas.Read();
    const int limit = int(m_Layout.Limit() + 0.5f);
    if (limit >= 1 && int(m_CaseSize) > limit) m_CaseSize = float(limit);
    const GLRect front = FrontRect(m_Viewport);
    m_TextSize = m_Case.lyrics ? 23.0f : 0.1f * float(front.height);
    return pixels;
  }

  // The last frame again, with the scroll at rest so that it repeats exactly, showing only the
  // text or only the time (the other drawn without light, so that nothing else changes).
  std::vector<unsigned char> Still(bool text, bool time) {
    m_Layout.SongArtistAlbum()->Opacity(text ? 1.0f : 0.0f);
    m_Layout.TimeText()->Opacity(time ? 1.0f : 0.0f);
    m_Layout.Pos() = float(m_Layout.Target());
    std::vector<unsigned char> pixels = Frame();
    m_Layout.SongArtistAlbum()->Opacity(1.0f);
    m_Layout.TimeText()->Opacity(1.0f);
    return pixels;
  }

  const GLRect& Viewport() const { return m_Viewport; }
  // The render sizes the last frame drew the text at, and the text size the frame started from.
  const std::vector<float>& DrawnSizes() const { return m_Block.sizes; }
  float GivenSize() const { return m_Given; }
  GLCanvas& Canvas() { return m_Canvas; }
  TestLayout& Layout() { return m_Layout; }

 private:
  FrameCase m_Case;
  GLCanvas m_Canvas;
  C_Font m_Font;
  RecordingBlock m_Block;
  TestLayout m_Layout;
  float m_Given = 0;
  float m_CaseSize = 0, m_TextSize = 0;
  GLRect m_Viewport{};
};

bool Lit(const unsigned char* p) { return p[0] > 60; }

class FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, TextStaysInsideTheWindowOffTheCaseAndClearOfTheTime) {
  const FrameCase& c = GetParam();
  Frames frames(c);
  GLCanvas& canvas = frames.Canvas();
  const std::vector<unsigned char> withTime = frames.Still(true, true);
  const std::vector<unsigned char> text = frames.Still(true, false);
  const std::vector<unsigned char> time = frames.Still(false, true);
  const GLRect viewport = frames.Viewport();

  int tx0 = c.width, ty0 = c.height, tx1 = -1, ty1 = -1;
  int lit = 0, litAtEdge = 0, litInCase = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      if (Lit(canvas.Pixel(time, x, y))) {
        tx0 = std::min(tx0, x);
        ty0 = std::min(ty0, y);
        tx1 = std::max(tx1, x);
        ty1 = std::max(ty1, y);
      }
      if (!Lit(canvas.Pixel(withTime, x, y))) continue;
      ++lit;
      if (y < 3 || y >= c.height - 3 || x < 3 || x >= c.width - 3) ++litAtEdge;
      if (Lit(canvas.Pixel(text, x, y)) && x > viewport.x && x < viewport.x + viewport.width - 1 && y > viewport.y &&
          y < viewport.y + viewport.height - 1)
        ++litInCase;
    }
  EXPECT_GT(lit, 50) << "the text is visible";
  ASSERT_GE(tx1, 0) << "the time is visible";
  EXPECT_EQ(litAtEdge, 0) << "text cut at the window's edge";
  // The corner layout draws its text in front of the case on purpose.
  if (c.layout != 6) {
    EXPECT_EQ(litInCase, 0) << "text inside the case viewport (" << viewport.x << ", " << viewport.y << ", "
                            << viewport.width << ", " << viewport.height << ")";
  }
  // No line of the text shows within two pixels of the time's glyphs.
  int textAtTime = 0;
  for (int y = std::max(0, ty0 - 2); y <= std::min(c.height - 1, ty1 + 2); ++y)
    for (int x = std::max(0, tx0 - 2); x <= std::min(c.width - 1, tx1 + 2); ++x)
      if (Lit(canvas.Pixel(text, x, y))) ++textAtTime;
  EXPECT_EQ(textAtTime, 0) << "text under the time at (" << tx0 << ", " << ty0 << ") - (" << tx1 << ", " << ty1 << ")";
  // The time keeps off the case's front.
  const GLRect front = FrontRect(viewport);
  if (c.layout != 6 && viewport.width > 0 && viewport.height > 0) {
    EXPECT_TRUE(tx1 < front.x || tx0 >= front.x + front.width || ty1 < front.y || ty0 >= front.y + front.height)
        << "the time over the case's front";
  }
  // The text is readable: never squeezed below 10 pixels per em (or the size the frame gave it,
  // when that is smaller; the corner layout's text is half of it on purpose).
  ASSERT_FALSE(frames.DrawnSizes().empty());
  const float given = c.lyrics ? 23.0f : frames.GivenSize();
  float readable = std::min(given, C_ScreenLayout::kReadableSize);
  if (c.layout == 6 && !c.lyrics) readable *= 0.5f;
  for (float size : frames.DrawnSizes()) EXPECT_GE(size, readable - 0.01f) << "given " << given;
}

std::vector<FrameCase> FrameCases() {
  std::vector<FrameCase> cases;
  const std::pair<int, int> sizes[] = {{640, 480}, {400, 900}, {1280, 720}, {320, 240}};
  for (int layoutNumber = 1; layoutNumber <= 6; ++layoutNumber)
    for (auto size : sizes) {
      cases.push_back({layoutNumber, false, size.first, size.second, Scroll::kTop});
      for (Scroll scroll : {Scroll::kTop, Scroll::kDragged, Scroll::kEnd})
        cases.push_back({layoutNumber, true, size.first, size.second, scroll});
      cases.push_back({layoutNumber, true, size.first, size.second, Scroll::kTop, false});
    }
  // The plug-in's first-launch case, 500 pixels high, in the player's small windows: as tall as
  // the area or taller, it must still leave every layout's text a readable room.
  const std::pair<int, int> small[] = {{640, 360}, {960, 540}};
  for (int layoutNumber = 1; layoutNumber <= 6; ++layoutNumber)
    for (auto size : small) {
      cases.push_back({layoutNumber, false, size.first, size.second, Scroll::kTop, true, 500});
      cases.push_back({layoutNumber, true, size.first, size.second, Scroll::kTop, true, 500});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, FrameTest, ::testing::ValuesIn(FrameCases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return Name(info.param); });

TEST(LayoutViewerTest, WritesEveryPictureAndTheContactSheet) {
  testsupport::EnsureApplication();
  const QString program = QString::fromStdString(testsupport::BuildDir() + "/tools/layout-viewer/layout-viewer");
  ASSERT_TRUE(QFileInfo::exists(program)) << "build the layout-viewer target first";
  const QString out = QString::fromStdString(testsupport::FreshDir("layout-viewer"));
  QProcess process;
  process.start(program, {"--out", out, "--sizes", "320x240,200x300", "--layouts", "1,5", "--frames", "8",
                          "--artwork-edge", "3000"});
  ASSERT_TRUE(process.waitForFinished(120000));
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
  // The hard cases' rows: long lyrics, a narrow window, and the artwork on the case's front
  // (the picture's orange corner shows there).
  for (const char* name : {"layout1-longlyrics-640x480.png", "layout5-lyrics-300x800.png"})
    EXPECT_FALSE(QImage(out + "/" + name).isNull()) << name;
  const QImage artwork(out + "/layout1-artwork-640x480.png");
  ASSERT_FALSE(artwork.isNull());
  bool orange = false;
  for (int y = 0; y < artwork.height() && !orange; ++y)
    for (int x = 0; x < artwork.width() && !orange; ++x) {
      const QRgb p = artwork.pixel(x, y);
      orange = qRed(p) > 200 && qGreen(p) > 120 && qGreen(p) < 200 && qBlue(p) < 90;
    }
  EXPECT_TRUE(orange) << "the artwork shows on the case";
  const QImage sheet(out + "/contact-sheet.png");
  ASSERT_FALSE(sheet.isNull());
  EXPECT_GT(sheet.width(), 320);
  EXPECT_EQ(sheet.height(), 7 * 390) << "four rows of sizes and three of hard cases";
  // A bad argument is refused with the usage line.
  QProcess bad;
  bad.start(program, {"--sizes", "wide"});
  ASSERT_TRUE(bad.waitForFinished(30000));
  EXPECT_EQ(bad.exitCode(), 2);
}

}  // namespace
}  // namespace layouttest
