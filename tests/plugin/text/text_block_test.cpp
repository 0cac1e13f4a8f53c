// C_TextBlock: splitting into lines, sizes and spacing measured on drawn baselines,
// justification on drawn pixels, heights of runs of lines, and the quads on GL.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin/text/C_TextBlock.h"
#include "tests/plugin/imaging/GLTestContext.h"
#include "tests/plugin/text/TextTestSupport.h"
#include "tests/support/TestSupport.h"
#include "toolbox/internal/GrafPortImpl.h"

namespace {

struct SplitCase {
  std::string text;
  int lines;
  std::vector<std::string> first;  // the first lines' texts
};

class Splitting : public testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, EveryLineEndsWithABreak) {
  testsupport::EnsureApplication();
  C_TextBlock block;
  block.Text(GetParam().text.c_str());
  ASSERT_EQ(block.NumLines(), GetParam().lines);
  for (std::size_t i = 0; i < GetParam().first.size(); ++i)
    EXPECT_STREQ(block.Line(int(i) + 1)->Text(), GetParam().first[i].c_str());
}

INSTANTIATE_TEST_SUITE_P(Texts, Splitting,
                         testing::Values(SplitCase{"one\ntwo\n", 2, {"one", "two"}}, SplitCase{"one\ntwo", 1, {"one"}},
                                         SplitCase{"\n\n", 2, {"", ""}}, SplitCase{"", 0, {}},
                                         SplitCase{"a\r\nb\n", 3, {"a", "", "b"}}, SplitCase{"x\ry\r", 2, {"x", "y"}},
                                         SplitCase{std::string(120, '\n'), 99, {}},
                                         SplitCase{std::string(1500, 'w') + "\n", 1, {std::string(1023, 'w')}}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                           const std::string& text = info.param.text;
                           if (text.size() > 24) return "long_" + std::to_string(text.size());
                           std::string words;
                           for (char c : text)
                             words += c == '\n'   ? std::string(" nl ")
                                      : c == '\r' ? std::string(" cr ")
                                                  : std::string(1, c);
                           return testsupport::ParamName(words);
                         });

// The vtable slot that a pointer to a virtual member function names, in the C++ ABI of this
// compiler (slots 0 and 1 are the destructors); -1 for a function that is not virtual.
template <typename Function>
long SlotOf(Function function) {
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } raw;
  static_assert(sizeof raw == sizeof function, "an Itanium-style pointer to member function");
  std::memcpy(&raw, &function, sizeof raw);
#if defined(__arm__) || defined(__aarch64__)
  return (raw.adjustment & 1) ? long(raw.pointer / sizeof(void*)) : -1;
#else
  return (raw.pointer & 1) ? long((raw.pointer - 1) / sizeof(void*)) : -1;
#endif
}

struct SlotCase {
  const char* name;
  long slot, wanted;
};

std::ostream& operator<<(std::ostream& out, const SlotCase& c) { return out << c.name; }

// Every virtual operation of the text classes, as a text block sees them: the plain text's,
// then the texture text's, then the block's own, each at its fixed place.
std::vector<SlotCase> TextBlockSlots() {
  using B = C_TextBlock;
  return {
      {"Font(C_Font*)", SlotOf(static_cast<void (B::*)(C_Font*)>(&B::Font)), 2},
      {"Font()", SlotOf(static_cast<C_Font* (B::*)()>(&B::Font)), 3},
      {"AllCaps(char*)", SlotOf(&B::AllCaps), 4},
      {"AllCapsOn(bool)", SlotOf(static_cast<void (B::*)(bool)>(&B::AllCapsOn)), 5},
      {"AllCapsOn()", SlotOf(static_cast<bool (B::*)()>(&B::AllCapsOn)), 6},
      {"Text(char*)", SlotOf(static_cast<void (B::*)(const char*)>(&B::Text)), 7},
      {"Text()", SlotOf(static_cast<char* (B::*)()>(&B::Text)), 8},
      {"Black(bool)", SlotOf(static_cast<void (B::*)(bool)>(&B::Black)), 9},
      {"Black()", SlotOf(static_cast<bool (B::*)()>(&B::Black)), 10},
      {"Bounds()", SlotOf(&B::Bounds), 11},
      {"Boundary()", SlotOf(&B::Boundary), 12},
      {"CalcBounds()", SlotOf(&B::CalcBounds), 13},
      {"CalcGuides()", SlotOf(&B::CalcGuides), 14},
      {"DrawGuides(int, int)", SlotOf(&B::DrawGuides), 15},
      {"Border(int)", SlotOf(static_cast<void (B::*)(int)>(&B::Border)), 16},
      {"Border()", SlotOf(static_cast<int (B::*)()>(&B::Border)), 17},
      {"Length()", SlotOf(&B::Length), 18},
      {"Height()", SlotOf(&B::Height), 19},
      {"Descent()", SlotOf(&B::Descent), 20},
      {"Leading()", SlotOf(&B::Leading), 21},
      {"NativeSize(float)", SlotOf(static_cast<void (B::*)(float)>(&B::NativeSize)), 22},
      {"NativeSize()", SlotOf(static_cast<float (B::*)()>(&B::NativeSize)), 23},
      {"SizeLengthFactor()", SlotOf(&B::SizeLengthFactor), 24},
      {"SizeHeightFactor()", SlotOf(&B::SizeHeightFactor), 25},
      {"UseText()", SlotOf(&B::UseText), 26},
      {"Draw(float, float)", SlotOf(&B::Draw), 27},
      {"Texture()", SlotOf(&B::Texture), 28},
      {"RenderSize(float)", SlotOf(static_cast<void (B::*)(float)>(&B::RenderSize)), 29},
      {"RenderSize()", SlotOf(static_cast<float (B::*)()>(&B::RenderSize)), 30},
      {"RenderLength()", SlotOf(static_cast<float (B::*)()>(&B::RenderLength)), 31},
      {"RenderLength(float)", SlotOf(static_cast<void (B::*)(float)>(&B::RenderLength)), 32},
      {"RenderHeight()", SlotOf(static_cast<float (B::*)()>(&B::RenderHeight)), 33},
      {"RenderHeight(float)", SlotOf(static_cast<void (B::*)(float)>(&B::RenderHeight)), 34},
      {"ScaleFactor()", SlotOf(&B::ScaleFactor), 35},
      {"Opacity(float)", SlotOf(&B::Opacity), 36},
      {"UpgradeToTexture(bool)", SlotOf(&B::UpgradeToTexture), 37},
      {"Render(float, float)", SlotOf(&B::Render), 38},
      {"Lines(int)", SlotOf(&B::Lines), 39},
      {"AddLine(char*)", SlotOf(&B::AddLine), 40},
      {"NumLines()", SlotOf(&B::NumLines), 41},
      {"Justify(int)", SlotOf(&B::Justify), 42},
      {"HeightOfLines(int, int)", SlotOf(&B::HeightOfLines), 43},
      {"RenderHeightOfLines(float, int, int)", SlotOf(&B::RenderHeightOfLines), 44},
      {"Line(int)", SlotOf(&B::Line), 45},
      {"FirstLineFactor(float)", SlotOf(&B::FirstLineFactor), 46},
      {"FirstLineSpacing(float, int)", SlotOf(&B::FirstLineSpacing), 47},
      {"LineSpacing(float)", SlotOf(&B::LineSpacing), 48},
      {"DrawBlockGuides()", SlotOf(&B::DrawBlockGuides), 49},
      {"Invert(bool)", SlotOf(&B::Invert), 50},
      {"RenderLines(float, float, int, int)", SlotOf(&B::RenderLines), 51},
      {"RenderSubHeight(float, float, float, float)", SlotOf(&B::RenderSubHeight), 52},
  };
}

class VirtualSlots : public testing::TestWithParam<SlotCase> {};

TEST_P(VirtualSlots, EachOperationKeepsItsPlace) { EXPECT_EQ(GetParam().slot, GetParam().wanted); }

INSTANTIATE_TEST_SUITE_P(TextClasses, VirtualSlots, testing::ValuesIn(TextBlockSlots()),
                         [](const ::testing::TestParamInfo<SlotCase>& info) {
                           return testsupport::ParamName(info.param.name);
                         });

class BlockTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    G_LayoutLines = 0;
    font.FontNumber(13);
    block.Font(&font);
  }
  void TearDown() override { G_LayoutLines = 0; }
  C_Font font;
  C_TextBlock block;
};

TEST_F(BlockTest, LineAccessCountsFromOneAndStopsAtTheLastLine) {
  block.Text("a\nbb\nccc\n");
  EXPECT_STREQ(block.Line(1)->Text(), "a");
  EXPECT_STREQ(block.Line(2)->Text(), "bb");
  EXPECT_STREQ(block.Line(3)->Text(), "ccc");
  EXPECT_STREQ(block.Line(7)->Text(), "ccc");
  block.Text("new\n");  // changing the text resets the count
  EXPECT_EQ(block.NumLines(), 1);
}

TEST_F(BlockTest, AppearancePropagatesToTheLines) {
  block.AllCapsOn(true);
  block.Black(true);
  block.Text("quiet\nloud\n");
  EXPECT_STREQ(block.Line(2)->Text(), "LOUD");
  EXPECT_TRUE(block.Line(1)->Black());
  EXPECT_TRUE(block.AllCapsOn());
  EXPECT_EQ(block.Line(1)->Font(), &font);
  block.Black(false);
  EXPECT_FALSE(block.Line(2)->Black());
}

TEST_F(BlockTest, FirstLineFactorSizesLineZeroAndItIsDrawnAtWholePoints) {
  block.FirstLineFactor(1.4f);
  block.Text("Title\nbody\nbody\n");
  block.NativeSize(42);
  EXPECT_FLOAT_EQ(block.Line(1)->NativeSize(), 58.8f);
  EXPECT_FLOAT_EQ(block.Line(2)->NativeSize(), 42.0f);
  EXPECT_FLOAT_EQ(block.NativeSize(), 42.0f);
  texttest::Canvas canvas(4, 4);
  CGrafPtr port = nullptr;
  GetPort(&port);
  block.Line(1)->UseText();
  EXPECT_EQ(port->textSize, 58);
  block.Line(3)->UseText();
  EXPECT_EQ(port->textSize, 42);
}

// The bottom row of each line's ink: with capitals only it is the baseline's row.
std::vector<int> InkBottoms(C_Image& image, int lines) {
  std::vector<int> bottoms;
  bool inLine = false;
  for (int y = 0; y < image.Height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.Width() && !ink; ++x) ink = image.ImageBuffer()[(y * image.Width() + x) * 4 + 1] > 128;
    if (ink) inLine = true;
    if (!ink && inLine) {
      bottoms.push_back(y);
      inLine = false;
    }
  }
  EXPECT_EQ(int(bottoms.size()), lines);
  return bottoms;
}

TEST_F(BlockTest, BaselinesAreSpacedByFactorsOfTheNextLinesSize) {
  block.LineSpacing(2.0f);
  block.FirstLineSpacing(3.0f, 1);
  block.Text("HIH\nHIH\nHIH\n");
  block.NativeSize(42);
  block.Texture()->Init(256, 512);
  block.UpgradeToTexture(false);
  const std::vector<int> bottoms = InkBottoms(*block.Texture()->Image(), 3);
  ASSERT_EQ(bottoms.size(), 3u);
  EXPECT_NEAR(bottoms[1] - bottoms[0], 3 * 42, 1);
  EXPECT_NEAR(bottoms[2] - bottoms[1], 2 * 42, 1);
}

TEST_F(BlockTest, HeightsOfRunsOfLines) {
  block.FirstLineFactor(1.4f);
  block.Border(3);
  block.Text("Agjq\nbody\nthird line\nlast\n");
  block.NativeSize(30);
  EXPECT_EQ(block.HeightOfLines(2, -1), block.HeightOfLines(2, 2));
  EXPECT_EQ(block.HeightOfLines(2, 2), block.Line(3)->Height());
  EXPECT_EQ(block.HeightOfLines(3, 10), block.Line(4)->Height());  // clamped to the last line
  EXPECT_EQ(block.Height(), block.HeightOfLines(0, 3) + 6);
  // A run's height is its first line's box top to its last line's box bottom.
  const int run = block.HeightOfLines(1, 2);
  EXPECT_EQ(run, int(block.Line(2)->Height() - block.Line(2)->Descent() + 30 * 1.5f + block.Line(3)->Descent()));
  C_TextBlock empty;
  EXPECT_EQ(empty.Height(), 0);
  EXPECT_EQ(empty.HeightOfLines(0, 0), 0);
  EXPECT_EQ(empty.Leading(), 100000);
  empty.RenderLines(0, 0, 0, 0);  // no lines: nothing drawn, nothing read
}

class Justification : public BlockTest, public testing::WithParamInterface<int> {};

// Each line's ink, drawn into the texture's image: left lines start at the border, right
// lines end at W - border, centred lines are centred on W / 2.
TEST_P(Justification, PlacesEachLinesBox) {
  const int border = 6;
  block.Border(border);
  block.Justify(GetParam());
  block.Text("I\nWide wide line\nmid line\n");
  block.NativeSize(36);
  block.Texture()->Init(512, 256);
  block.UpgradeToTexture(false);
  const int W = block.Length();
  C_Image& image = *block.Texture()->Image();
  int y = block.Line(1)->Height() + border - block.Line(1)->Descent();
  for (int i = 1; i <= 3; ++i) {
    C_Text* line = block.Line(i);
    // Ink of this line only: rows of its box.
    int x0 = 1 << 20, x1 = -1;
    for (int row = y + line->Bounds().top; row < y + line->Bounds().bottom; ++row)
      for (int x = 0; x < image.Width(); ++x)
        if (image.ImageBuffer()[(row * image.Width() + x) * 4 + 1] > 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x + 1);
        }
    ASSERT_GE(x1, 0) << "line " << i;
    switch (GetParam()) {
      case 0: EXPECT_NEAR(x0, border + 1 + (line->Leading() - block.Leading()), 1) << i; break;
      case 1: EXPECT_NEAR(x1, W - border - 2, 1) << i; break;
      case 2: EXPECT_NEAR((x0 - 1 + x1 + 2) / 2.0, W / 2.0, 1.5) << i; break;
    }
    if (i < 3) y += int(block.Line(i + 1)->NativeSize() * 1.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(LeftRightCentred, Justification, testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "Left" : info.param == 1 ? "Right" : "Centred");
                         });

TEST_F(BlockTest, LengthCoversTheWidestLineAndBothBorders) {
  block.Border(4);
  block.Text("short\na much longer line\n");
  block.NativeSize(30);
  block.Justify(1);
  EXPECT_EQ(block.Length(), 8 + block.Line(2)->Length());
  block.Justify(0);
  EXPECT_EQ(block.Length(), 8 +
                                std::max(block.Line(1)->Length() + block.Line(1)->Leading(),
                                         block.Line(2)->Length() + block.Line(2)->Leading()) -
                                block.Leading());
}

TEST_F(BlockTest, RenderSizeFitsARunOfLines) {
  block.Text("one\ntwo\nthree\n");
  block.NativeSize(40);
  block.RenderSize(40);
  block.RenderHeightOfLines(50, 0, 1);
  EXPECT_NEAR(block.HeightOfLines(0, 1) * block.ScaleFactor(), 50, 1e-3);
  block.RenderHeightOfLines(-1, 0, 1);
  EXPECT_EQ(block.RenderSize(), 0.0f);
}

class BlockGL : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    ASSERT_TRUE(gl.ok());
    block.Border(4);
    block.Text("Harbour Lights\nThe Quiet Tide\n1969\n");
    block.NativeSize(30);
    block.Texture()->Init(512, 256);
    block.UpgradeToTexture(true);
    block.RenderSize(30);
  }
  std::vector<unsigned char> Draw(const std::function<void()>& render) {
    gl.ScreenSpace();
    glEnable(GL_TEXTURE_2D);
    render();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    return gl.Read();
  }
  imagingtest::GLTestContext gl{512, 256};
};

TEST_F(BlockGL, AllLinesShowTheSameRowsAsTheWholeBlock) {
  const auto whole = Draw([&] { block.Render(10, 20); });
  const auto lines = Draw([&] { block.RenderLines(10, 20, 0, block.NumLines() - 1); });
  EXPECT_EQ(whole, lines);
  const imagingtest::PixelBox box = imagingtest::LitBox(whole, 512, 256);
  ASSERT_GE(box.x0, 0);
  EXPECT_GE(box.x0, 10);
  EXPECT_GE(box.y0, 20);
  EXPECT_LE(box.y1, 20 + block.Height());
  EXPECT_LE(box.x1, 10 + block.Length());
}

TEST_F(BlockGL, OneLineShowsOnlyThatLine) {
  const auto second = Draw([&] { block.RenderLines(10, 20, 1, -1); });
  const imagingtest::PixelBox box = imagingtest::LitBox(second, 512, 256);
  ASSERT_GE(box.x0, 0);
  EXPECT_LE(box.y1 - box.y0, block.HeightOfLines(1, 1) + 8);
  EXPECT_LE(box.y1, 20 + block.HeightOfLines(1, 1) + 8);
}

struct RunCase {
  int a, b;
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) { return out << "lines " << c.a << " to " << c.b; }

class BlockRuns : public BlockGL, public testing::WithParamInterface<RunCase> {};

// At render size = native size a run of lines shows exactly its band of the block's image: the
// rows from HeightOfLines(0, b) - HeightOfLines(a, b) down, one border above and below, with
// the band's bottom on y.  Nothing else is drawn.
TEST_P(BlockRuns, ShowTheirBandOfTheBlocksRows) {
  const RunCase c = GetParam();
  const int border = 4, h = block.Height(), L = block.Length();
  const int hs = block.HeightOfLines(c.a, c.b) + 2 * border;
  const int top = block.HeightOfLines(0, c.b == -1 ? c.a : c.b) + 2 * border - hs;
  const auto whole = Draw([&] { block.Render(10, 20); });
  const auto run = Draw([&] { block.RenderLines(10, 20, c.a, c.b); });
  auto red = [](const std::vector<unsigned char>& pixels, int x, int y) {
    return int(pixels[(std::size_t(y) * 512 + x) * 4]);
  };
  for (int row = top; row < top + hs; ++row)
    for (int x = 10; x < 10 + L; ++x)
      ASSERT_NEAR(red(run, x, 20 + hs - 1 - (row - top)), red(whole, x, 20 + h - 1 - row), 2)
          << "image row " << row << ", x " << x;
  const imagingtest::PixelBox lit = imagingtest::LitBox(run, 512, 256, 0);
  ASSERT_GE(lit.x0, 0);
  EXPECT_GE(lit.y0, 20);
  EXPECT_LE(lit.y1, 20 + hs);
}

INSTANTIATE_TEST_SUITE_P(Runs, BlockRuns,
                         testing::Values(RunCase{1, 1}, RunCase{1, 2}, RunCase{0, 1}, RunCase{2, 2}, RunCase{0, 0},
                                         RunCase{2, -1}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           return testsupport::ParamName("lines " + std::to_string(info.param.a) + " to " +
                                                         std::to_string(info.param.b));
                         });

TEST_F(BlockGL, InvertShowsTheBlockUpsideDown) {
  const auto upright = Draw([&] { block.Render(0, 0); });
  block.Invert(true);
  const auto inverted = Draw([&] { block.Render(0, 0); });
  const int h = block.Height(), L = block.Length();
  int compared = 0;
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < L; x += 3) {
      const int a = upright[(std::size_t(y) * 512 + x) * 4], b = inverted[(std::size_t(h - 1 - y) * 512 + x) * 4];
      EXPECT_NEAR(a, b, 40);
      ++compared;
    }
  EXPECT_GT(compared, 100);
}

TEST_F(BlockGL, SubHeightShowsABandOfTheFullTextureWidth) {
  const auto band = Draw([&] { block.RenderSubHeight(0, 0, 0, 1); });
  const auto whole = Draw([&] { block.Render(0, 0); });
  // The band of the whole block height reaches the same rows as the block.
  const imagingtest::PixelBox a = imagingtest::LitBox(band, 512, 256), b = imagingtest::LitBox(whole, 512, 256);
  EXPECT_NEAR(a.y0, b.y0, 1);
  EXPECT_NEAR(a.y1, b.y1, 1);
}

}  // namespace
