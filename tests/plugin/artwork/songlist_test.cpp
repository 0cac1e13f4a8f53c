// The song list: the worked examples of parsing, sorting and formatting as a table; hostile
// answers that must stay inside the list's limits; and the bundle script's real answer read
// back, escapes and all.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/artwork/C_SongList.h"
#include "plugin/platform/AppleScript.h"
#include "player/scripting/ScriptingInterface.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Files.h"

namespace {

const std::string kBullet = "\u2022";

struct ListCase {
  const char* label;
  std::string answer;
  int currentNumber;
  const char* currentName;
  int totalTracks;
  bool numbers, times;
  std::string expected;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.label; }

class SongListExamples : public testing::TestWithParam<ListCase> {};

TEST_P(SongListExamples, GiveTheBackCoverText) {
  const ListCase& c = GetParam();
  auto list = std::make_unique<C_SongList>();
  list->TrackNumberOn(c.numbers);
  list->TrackTimeOn(c.times);
  list->CurrentTrackNumber(c.currentNumber);
  list->CurrentTrackName(c.currentName);
  list->TotalAlbumTracks(c.totalTracks);
  list->ParseSongList(c.answer.c_str());
  EXPECT_EQ(std::string(list->SongList()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SongListExamples,
    testing::Values(
        ListCase{"SortedByNumberWithTheCurrentMarked",
                 "{{\"A\", \"B\", \"C\"}, {3, 1, 2}, {\"1:00\", \"2:00\", \"3:00\"}}", 2, "", 0, true, true,
                 "1.  B  2:00\n" + kBullet + "   2.  C  3:00   " + kBullet + "\n3.  A  1:00\n"},
        ListCase{"NumbersWithoutTimes", "{{\"A\", \"B\"}, {1, 2}, {\"1:00\", \"2:00\"}}", 1, "", 0, true, false,
                 kBullet + "   1.  A   " + kBullet + "\n2.  B\n"},
        ListCase{"NamesOnlyIgnoreTheTimeSwitch", "{{\"A\", \"B\"}, {1, 2}, {\"1:00\", \"2:00\"}}", 2, "", 0, false,
                 true, "A\n" + kBullet + "  B  " + kBullet + "\n"},
        ListCase{"CommaInsideANameStaysWhole", "{{\"Low, High\", \"B\"}, {1, 2}, {\"1:00\", \"2:00\"}}", 0, "", 0,
                 false, false, "Low, High\nB\n"},
        ListCase{"QuoteBeforeACommaEndsTheName", "{{\"Say \"Hi\", Go\", \"B\"}, {1, 2}, {\"1:00\", \"2:00\"}}", 0, "",
                 0, false, false, "Say Hi\nGo\n"},
        ListCase{"EscapedQuoteStaysInTheName", "{{\"Say \\\"Hi\\\", Go\", \"B\"}, {1, 2}, {\"1:00\", \"2:00\"}}", 0, "",
                 0, false, false, "Say \"Hi\", Go\nB\n"},
        ListCase{"EscapedBackslashShowsOnce", "{{\"AC\\\\DC\", \"Ends\\\\\"}, {1, 2}, {\"1:00\", \"2:00\"}}", 0, "", 0,
                 false, false, "AC\\DC\nEnds\\\n"},
        ListCase{"GapsInTheAlbumAreSkipped",
                 "{{\"One\", \"Two\", \"Five\"}, {1, 2, 5}, {\"1:00\", \"2:00\", \"5:00\"}}", 0, "", 12, true, false,
                 "1.  One\n2.  Two\n5.  Five\n"},
        ListCase{
            "SecondDiscDuplicatesAreDropped",
            "{{\"D1 T1\", \"D1 T2\", \"D2 T1\", \"D2 T2\"}, {1, 2, 1, 2}, {\"1:00\", \"2:00\", \"3:00\", \"4:00\"}}", 0,
            "", 0, true, true, "1.  D1 T1  1:00\n2.  D1 T2  2:00\n"},
        ListCase{"OneTrackIsNotMarked", "{{\"Solo\"}, {1}, {\"9:59\"}}", 1, "Solo", 0, true, true, "1.  Solo  9:59\n"},
        ListCase{"TheLastMatchingNameIsMarked",
                 "{{\"Same\", \"Other\", \"Same\"}, {1, 2, 3}, {\"1:00\", \"2:00\", \"3:00\"}}", 0, "Same", 0, false,
                 false, "Same\nOther\n" + kBullet + "  Same  " + kBullet + "\n"},
        ListCase{"NoNumbersKeepTheAnswersOrder", "{{\"First\", \"Second\", \"Third\"}, {0, 0, 0}, {\"\", \"\", \"\"}}",
                 0, "", 0, true, false, "1.  First\n2.  Second\n3.  Third\n"},
        ListCase{"UnnumberedTrackFillsAGap", "{{\"Two\", \"Loose\"}, {2, 0}, {\"\", \"\"}}", 0, "", 0, true, false,
                 "1.  Loose\n2.  Two\n"},
        ListCase{"EmptyLists", "{{}, {}, {}}", 0, "", 0, true, true, ""},
        ListCase{"EmptyAnswer", "", 0, "", 0, true, true, ""}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.label); });

TEST(SongList, FormatChangesRebuildWithoutParsingAgain) {
  auto list = std::make_unique<C_SongList>();
  list->CurrentTrackNumber(1);
  list->ParseSongList("{{\"A\", \"B\"}, {1, 2}, {\"1:00\", \"2:00\"}}");
  EXPECT_EQ(std::string(list->SongList()), kBullet + "  A  " + kBullet + "\nB\n");
  list->TrackNumberOn(true);
  list->TrackTimeOn(true);
  list->ConstructSongList();
  EXPECT_EQ(std::string(list->SongList()), kBullet + "   1.  A  1:00   " + kBullet + "\n2.  B  2:00\n");
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->TotalAlbumTracks(), 2);
}

// The answer of an album of `tracks` tracks, each name `nameLength` characters of one letter,
// numbered 1 ... tracks, each time `timeLength` characters.
std::string BigAnswer(int tracks, int nameLength, int timeLength) {
  std::string names, numbers, times;
  for (int i = 1; i <= tracks; ++i) {
    const char sep[] = ", ";
    if (i > 1) {
      names += sep;
      numbers += sep;
      times += sep;
    }
    names += "\"" + std::string(std::size_t(nameLength), char('a' + i % 26)) + "\"";
    numbers += std::to_string(i);
    times += "\"" + std::string(std::size_t(timeLength), '9') + "\"";
  }
  return "{{" + names + "}, {" + numbers + "}, {" + times + "}}";
}

int Lines(const char* text) {
  int n = 0;
  for (const char* p = text; *p; ++p) n += *p == '\n';
  return n;
}

// Hostile answers: whatever they hold, the list keeps its limits (999 entries, names of 254
// characters, times of 31, text of 250 000 bytes ending on a whole line).  Run under the asan
// preset, a write outside them fails the test.
struct HostileCase {
  const char* label;
  std::string answer;
  int totalTracks;
  int expectedCount;  // -1: anything within the limits
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.label; }

// Seeded junk without NUL bytes, with the list's punctuation mixed in often.
std::string Junk(unsigned seed, std::size_t length) {
  std::string text;
  const char punctuation[] = "{}\", \\";
  for (std::size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned r = (seed >> 16) & 0xFF;
    text.push_back(r < 96 ? punctuation[r % 6] : char(r == 0 ? 1 : r));
  }
  return text;
}

std::vector<HostileCase> HostileCases() {
  return {
      {"TruncatedInsideAName", "{{\"Abc\", \"De", 0, 1},
      {"TruncatedInsideTheNumbers", "{{\"Abc\", \"Def\"}, {1, 2", 0, 1},
      {"OnlyOpeningBraces", "{{", 0, 0},
      {"EndsWithABackslash", "{{\"Abc\\", 0, 0},
      {"FiveThousandEntries", BigAnswer(5000, 3, 4), 0, 999},
      {"TenThousandCharacterNames", BigAnswer(3, 10000, 4), 0, 3},
      {"LongTimes", BigAnswer(3, 5, 500), 0, 3},
      {"LongestNamesAndTimesFillTheText", BigAnswer(999, 254, 31), 0, 999},
      {"HugeNumbers", "{{\"A\", \"B\"}, {99999999999, 2147483647}, {\"1\", \"2\"}}", 0, 999},
      {"NegativeNumbers", "{{\"A\", \"B\"}, {-3, -2147483648}, {\"1\", \"2\"}}", 0, -1},
      {"HostCountsTooManyTracks", BigAnswer(2, 3, 4), 5000, 999},
      {"HostCountsNegative", BigAnswer(2, 3, 4), -7, 0},
      {"JunkShort", Junk(1, 300), 0, -1},
      {"JunkLong", Junk(2, 249999), 0, -1},
      {"JunkAfterAValidStart", "{{\"A\", \"B\"}, {" + Junk(3, 20000), 0, -1},
      {"OnlyQuotesAndCommas", std::string(100000, '"') + std::string(100000, ','), 0, -1},
  };
}

class HostileAnswers : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileAnswers, StayInsideTheLimits) {
  const HostileCase& c = GetParam();
  auto list = std::make_unique<C_SongList>();
  list->TrackNumberOn(true);
  list->TrackTimeOn(true);
  list->TotalAlbumTracks(c.totalTracks);
  list->ParseSongList(c.answer.c_str());
  EXPECT_GE(list->Count(), 0);
  EXPECT_LE(list->Count(), 999);
  if (c.expectedCount >= 0) {
    EXPECT_EQ(list->Count(), c.expectedCount);
  }
  for (int i = 1; i < C_SongList::kSlots; ++i) {
    C_MiniTrack* track = list->Track(i);
    ASSERT_NE(track, nullptr);
    EXPECT_LE(std::strlen(track->SongName()), 254u);
    EXPECT_LE(std::strlen(track->TotalTime()), 31u);
  }
  const std::size_t length = std::strlen(list->SongList());
  EXPECT_LT(length, std::size_t(C_SongList::kTextCapacity));
  if (length > 0) {
    EXPECT_EQ(list->SongList()[length - 1], '\n');
  }
  EXPECT_LE(Lines(list->SongList()), list->Count());

  // The scene copies the text into 16 000 characters: only whole lines arrive there.
  std::vector<char> copy(16000, 'x');
  const int copied = list->CopySongList(copy.data(), 16000);
  EXPECT_LE(copied, 15999);
  EXPECT_EQ(std::strlen(copy.data()), std::size_t(copied));
  if (copied > 0) {
    EXPECT_EQ(copy[std::size_t(copied) - 1], '\n');
  }
  EXPECT_EQ(std::string(list->SongList(), std::size_t(copied)), std::string(copy.data()));
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileAnswers, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.label); });

TEST(SongList, LongNamesAreCutTo254AndTheTextToWholeLines) {
  auto list = std::make_unique<C_SongList>();
  list->TrackNumberOn(true);
  list->TrackTimeOn(true);
  list->ParseSongList(BigAnswer(999, 300, 40).c_str());
  ASSERT_EQ(list->Count(), 999);
  EXPECT_EQ(std::string(list->Track(5)->SongName()), std::string(254, char('a' + 5 % 26)));
  EXPECT_EQ(std::string(list->Track(5)->TotalTime()), std::string(31, '9'));
  // 999 lines of about 300 characters do not fit 250 000: the text stops after a whole line.
  const int lines = Lines(list->SongList());
  EXPECT_GT(lines, 700);
  EXPECT_LT(lines, 999);
  const std::string text = list->SongList();
  const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_EQ(last, std::to_string(lines) + ".  " + std::string(254, char('a' + lines % 26)) + "  " +
                      std::string(31, '9') + "\n");
}

TEST(SongList, CopyingIntoASmallBufferKeepsWholeLines) {
  auto list = std::make_unique<C_SongList>();
  list->ParseSongList("{{\"Alpha\", \"Beta\", \"Gamma\"}, {1, 2, 3}, {\"\", \"\", \"\"}}");
  char out[14];
  EXPECT_EQ(list->CopySongList(out, sizeof out), 11);
  EXPECT_STREQ(out, "Alpha\nBeta\n");
  char tiny[4];
  EXPECT_EQ(list->CopySongList(tiny, sizeof tiny), 0);
  EXPECT_STREQ(tiny, "");
  char whole[64];
  EXPECT_EQ(list->CopySongList(whole, sizeof whole), 17);
  EXPECT_STREQ(whole, "Alpha\nBeta\nGamma\n");
}

TEST(SongList, SwapAndBlankStayInsideTheSlots) {
  auto list = std::make_unique<C_SongList>();
  list->Track(3)->SongName("Three");
  list->SwapTracks(3, 7);
  EXPECT_STREQ(list->Track(7)->SongName(), "Three");
  list->SwapTracks(7, 1000);
  list->SwapTracks(-1, 7);
  EXPECT_STREQ(list->Track(7)->SongName(), "Three");
  list->BlankTrack(7);
  EXPECT_STREQ(list->Track(7)->SongName(), "");
  EXPECT_EQ(list->Track(7)->TrackNumber(), 7);
  list->BlankTrack(1000);
  EXPECT_EQ(list->Track(1000), nullptr);
}

// The bundle's song-list script, run as the scene runs it, read back by the list.
class FakePlayer : public player::ScriptablePlayer {
 public:
  player::Album album;
  const player::Track* ScriptCurrentTrack() const override { return &album.tracks[0]; }
  const player::Album* ScriptCurrentAlbum() const override { return &album; }
  bool ScriptFullScreenTarget() const override { return false; }
  void ScriptSetVisualizer(bool) override {}
  void ScriptSetFullScreen(bool) override {}
  void ScriptSetSmallWindow(bool) override {}
  void ScriptNextTrack() override {}
  void ScriptEscapeKey() override {}
  void ScriptSafeView() override {}
};

std::string RunSongListScript() {
  const std::string path = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
  CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(s);
  if (!bundle) return "<no bundle>";
  CFStringRef name = CFStringCreateWithCString(nullptr, "Songlist.scpt", kCFStringEncodingMacRoman);
  CFURLRef script = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
  CFRelease(name);
  if (!script) return "<no script>";
  FSRef ref;
  CFURLGetFSRef(script, &ref);
  CFRelease(script);
  AEDesc result;
  AEInitializeDesc(&result);
  RunAppleScript(&ref, &result, const_cast<char*>("tracksforcurrent"));
  std::string text(std::size_t(AEGetDescDataSize(&result)), '\0');
  AEGetDescData(&result, text.data(), Size(text.size()));
  AEDisposeDesc(&result);
  return text;
}

TEST(SongListScript, NamesShowAsTheAlbumHasThem) {
  FakePlayer fake;
  auto track = [](const char* title, unsigned number, unsigned ms) {
    player::Track t;
    t.title = title;
    t.album = "Harbour Lights";
    t.trackNumber = number;
    t.duration_ms = ms;
    return t;
  };
  fake.album.title = "Harbour Lights";
  fake.album.tracks = {track("Back\\slash", 2, 61000), track("Say \"Hi\", Then Go", 1, 245000),
                       track("Low Tide, {Overture}", 3, 5000)};
  player::RegisterScriptingInterface(fake);
  const std::string answer = RunSongListScript();
  player::UnregisterScriptingInterface();

  auto list = std::make_unique<C_SongList>();
  list->TrackNumberOn(true);
  list->TrackTimeOn(true);
  list->CurrentTrackNumber(2);
  list->ParseSongList(answer.c_str());
  // The script turns straight quotes into typographic ones (U+201C and U+201D) and
  // escapes the backslash; the list shows it once.
  EXPECT_EQ(std::string(list->SongList()), "1.  Say \u201CHi\u201D, Then Go  4:05\n" + kBullet +
                                               "   2.  Back\\slash  1:01   " + kBullet +
                                               "\n3.  Low Tide, {Overture}  0:05\n")
      << answer;
}

}  // namespace
