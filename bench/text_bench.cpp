// Text through the plug-in's text classes and the toolbox's QuickDraw: a track's screen text
// (three lines fitted into the screen layout's 1024 x 2048 texture and drawn into its image, as
// each track change does) for Latin text, for text beyond Latin with an emoji, and for hostile
// titles as the track record carries them (255 bytes); and the hostile texts whole, measured and
// drawn by QuickDraw in one call: 10 000 combining marks on one letter, a bomb of bidirectional
// controls, 5 000 emoji.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "plugin/imaging/C_Texture.h"
#include "plugin/text/C_Font.h"
#include "plugin/text/C_TextBlock.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

namespace {

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

const std::string kMarks = "a" + Repeat("\u0301", 10000);
// NOLINTNEXTLINE(misc-misleading-bidirectional): the bidirectional controls are meant.
const std::string kBidiBomb = Repeat("\u202E\u2067x\u202D\u05D0", 2000);
const std::string kEmoji = Repeat("\U0001F600", 5000);

// A title as the track record holds it: at most 255 bytes, cut where a character ends.
std::string Record(const std::string& title) {
  Str255 pascal;
  CopyCStringToPascal(title.c_str(), pascal);
  return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

void ScreenText(benchmark::State& state, const std::string& text) {
  C_Font font;
  font.FontNumber(6);
  C_TextBlock block;
  block.Texture()->Init(1024, 2048);
  block.Font(&font);
  block.FirstLineFactor(1.4f);
  block.LineSpacing(2.0f);
  block.Border(5);
  // Each time a text not met before (its lines numbered anew), as at a track change: no shape
  // is kept from the time before.
  long n = 0;
  std::string numbered;
  for (auto _ : state) {
    numbered.clear();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = std::to_string(n) + " " + text.substr(start, end - start);
      numbered += line.substr(0, toolbox::TextCutPlace(line.data(), line.size(), 255)) + "\n";
    }
    ++n;
    block.Text(numbered.c_str());
    block.NativeSize(42.0f);
    const float fitted = 42.0f * 1014.0f / float(block.Length());
    block.NativeSize(fitted < 120.0f ? fitted : 120.0f);
    block.UpgradeToTexture(false);
  }
}

void BM_ScreenText_Latin(benchmark::State& state) {
  ScreenText(state, "Low Tide Overture\nThe Quiet Tides\nHarbour Lights\n");
}
void BM_ScreenText_BeyondLatin(benchmark::State& state) {
  ScreenText(state, "東京の夜 · Νύχτα 🌙\n水野あおい\nΝυχτερινό Ταξίδι\n");
}
void BM_ScreenText_MarksTitle(benchmark::State& state) {
  // Letters with twenty marks each; the title of 10 000 marks on one letter is one character
  // longer than the record and is left out whole.
  ScreenText(state, Record(Repeat("a" + Repeat("\u0301", 20), 500)) + "\nArtist\nAlbum\n");
}
void BM_ScreenText_BidiBombTitle(benchmark::State& state) {
  ScreenText(state, Record(kBidiBomb) + "\nArtist\nAlbum\n");
}
void BM_ScreenText_EmojiTitle(benchmark::State& state) { ScreenText(state, Record(kEmoji) + "\nArtist\nAlbum\n"); }

// A hostile text whole, measured and drawn at 30 pixels into a 256 x 64 world.
void Whole(benchmark::State& state, const std::string& text) {
  std::vector<unsigned char> pixels(256 * 64 * 4, 0);
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 64, 256};
  NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()),
                   256 * 4);
  SetGWorld(world, nullptr);
  TextSize(30);
  const SInt16 count = SInt16(text.size() < 32767 ? text.size() : 32767);
  for (auto _ : state) {
    // A different size each time, so that no shape is kept from the time before.
    TextSize(SInt16(30 + (state.iterations() & 1)));
    Rect box;
    QDTextBounds(count, text.data(), &box);
    MoveTo(4, 40);
    DrawText(text.data(), 0, count);
    benchmark::DoNotOptimize(box);
  }
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(world);
}

void BM_Whole_TenThousandMarks(benchmark::State& state) { Whole(state, kMarks); }
void BM_Whole_BidiBomb(benchmark::State& state) { Whole(state, kBidiBomb); }
void BM_Whole_FiveThousandEmoji(benchmark::State& state) { Whole(state, kEmoji); }

}  // namespace

BENCHMARK(BM_ScreenText_Latin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenText_BeyondLatin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenText_MarksTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenText_BidiBombTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenText_EmojiTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whole_TenThousandMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whole_BidiBomb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whole_FiveThousandEmoji)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
