// Every handler of the bundle's "Songlist.scpt" and "iTunesControl.scpt", run through
// RunAppleScript against the player's scripting interface, as the plug-in runs them.
#include "plugin/platform/AppleScript.h"
#include "player/library/TrackInfo.h"
#include "player/scripting/ScriptingInterface.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using player::Album;
using player::Track;

class FakePlayer : public player::ScriptablePlayer {
 public:
  Album album;
  int current = 0;  // index into album.tracks, -1 for none
  bool fullScreenTarget = false;
  std::vector<std::string> calls;

  const Track* ScriptCurrentTrack() const override {
    return current >= 0 && current < int(album.tracks.size()) ? &album.tracks[std::size_t(current)] : nullptr;
  }
  const Album* ScriptCurrentAlbum() const override { return current >= 0 ? &album : nullptr; }
  bool ScriptFullScreenTarget() const override { return fullScreenTarget; }
  void ScriptSetVisualizer(bool on) override { calls.push_back(on ? "visualizer on" : "visualizer off"); }
  void ScriptSetFullScreen(bool on) override { calls.push_back(on ? "full screen on" : "full screen off"); }
  void ScriptSetSmallWindow(bool on) override { calls.push_back(on ? "small window" : "large window"); }
  void ScriptNextTrack() override { calls.push_back("next track"); }
  void ScriptEscapeKey() override { calls.push_back("escape key"); }
  void ScriptSafeView() override { calls.push_back("safe view"); }
};

Track MakeTrack(const std::string& title, unsigned number, unsigned ms) {
  Track t;
  t.title = title;
  t.artist = "The Quiet Tides";
  t.album = "Harbour Lights";
  t.trackNumber = number;
  t.trackCount = 3;
  t.duration_ms = ms;
  return t;
}

class BundleScripts : public ::testing::Test {
 protected:
  FakePlayer fake;

  void SetUp() override {
    fake.album.title = "Harbour Lights";
    fake.album.tracks = {MakeTrack("Low Tide, Overture", 2, 61000),
                         MakeTrack("\xC3\x89"
                                   "cole \"du\" Soir",
                                   1, 245000),
                         MakeTrack("Back\\slash", 3, 5000)};
    fake.album.tracks[1].lyrics = "Lanterns on the \"water\"\r\ncount the boats";
    fake.album.tracks[1].composer = "Anselm Vidal";
    fake.current = 1;
    player::RegisterScriptingInterface(fake);
    std::string path = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
    CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
    bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(s);
    ASSERT_NE(bundle, nullptr) << path;
  }
  void TearDown() override { player::UnregisterScriptingInterface(); }

  // Runs a handler the way the plug-in does: resource URL, FSRef, RunAppleScript, text.
  std::string Run(const char* script, const char* handler, OSErr* status = nullptr) {
    CFStringRef name = CFStringCreateWithCString(nullptr, script, kCFStringEncodingMacRoman);
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
    CFRelease(name);
    EXPECT_NE(url, nullptr) << script;
    if (!url) return "<no script>";
    FSRef ref;
    bool found = CFURLGetFSRef(url, &ref);
    CFRelease(url);
    EXPECT_TRUE(found);
    AEDesc result;
    AEInitializeDesc(&result);
    OSErr err = RunAppleScript(&ref, &result, const_cast<char*>(handler));
    if (status)
      *status = err;
    else
      EXPECT_EQ(err, noErr) << script << " " << handler;
    std::string text(std::size_t(AEGetDescDataSize(&result)), '\0');
    AEGetDescData(&result, text.data(), Size(text.size()));
    AEDisposeDesc(&result);
    return text;
  }

  CFBundleRef bundle = nullptr;
};

TEST_F(BundleScripts, SongListIsThreeListsInAlbumOrder) {
  EXPECT_EQ(Run("Songlist.scpt", "tracksforcurrent"),
            "{{\"Low Tide, Overture\", \"École “du” Soir\", \"Back\\\\slash\"}, "
            "{2, 1, 3}, {\"1:01\", \"4:05\", \"0:05\"}}");
}

// One entry of the back cover's song list as its reader takes it from the answer.
struct SongEntry {
  std::string name;  // UTF-8
  int number;
  std::string time;
  bool operator==(const SongEntry& o) const { return name == o.name && number == o.number && time == o.time; }
};

std::ostream& operator<<(std::ostream& out, const SongEntry& e) {
  return out << "{\"" << e.name << "\", " << e.number << ", \"" << e.time << "\"}";
}

// Reads a "tracksforcurrent" answer with the song list's own rules: names and times are
// collected without their quotes, a comma or closing brace ends one only directly after a
// quote, the character after each separator is skipped, numbers are cut to 7 characters and
// read as decimals; the three lists are matched by position.
std::vector<SongEntry> ReadSongList(const std::string& answer) {
  const std::size_t end = answer.size();
  std::size_t at = 2;
  auto quoted = [&](std::vector<std::string>& out) {
    std::string text;
    bool afterQuote = false;
    for (; at < end; ++at) {
      const char c = answer[at];
      if ((c == ',' || c == '}') && afterQuote) {
        out.push_back(text);
        text.clear();
        afterQuote = false;
        ++at;
        if (c == '}') {
          ++at;
          return;
        }
      } else if (c == '"') {
        afterQuote = true;
      } else {
        text.push_back(c);
        afterQuote = false;
      }
    }
  };
  std::vector<std::string> names, times;
  std::vector<int> numbers;
  quoted(names);
  at += 2;
  std::string digits;
  for (; at < end; ++at) {
    const char c = answer[at];
    if (c == ',' || c == '}') {
      numbers.push_back(std::atoi(digits.c_str()));
      digits.clear();
      ++at;
      if (c == '}') {
        ++at;
        break;
      }
    } else if (digits.size() < 7) {
      digits.push_back(c);
    }
  }
  at += 2;
  quoted(times);
  std::vector<SongEntry> entries;
  for (std::size_t i = 0; i < names.size(); ++i)
    entries.push_back({names[i], i < numbers.size() ? numbers[i] : -1, i < times.size() ? times[i] : "<none>"});
  // A number or time left over means the lists no longer line up.
  for (std::size_t i = names.size(); i < std::max(numbers.size(), times.size()); ++i)
    entries.push_back({"<none>", i < numbers.size() ? numbers[i] : -1, i < times.size() ? times[i] : "<none>"});
  return entries;
}

struct SongListCase {
  const char* label;
  std::vector<Track> tracks;        // the album, in album order
  std::vector<SongEntry> expected;  // what the song list reads
};

void PrintTo(const SongListCase& c, std::ostream* out) { *out << c.label; }

Track AlbumTrack(const std::string& title, unsigned number, unsigned ms, unsigned disc = 1) {
  Track t = MakeTrack(title, number, ms);
  t.discNumber = disc;
  return t;
}

std::vector<SongListCase> SongListCases() {
  // Each backslash arrives as two: the third one no longer fits.
  std::string longWithBackslashes = std::string(250, 'b') + "\\\\\\";
  return {
      {"QuoteBeforeComma",
       {AlbumTrack("Say \"Hi\", Then Go", 1, 61000), AlbumTrack("Next", 2, 62000)},
       {{"Say “Hi”, Then Go", 1, "1:01"}, {"Next", 2, "1:02"}}},
      {"QuotedWholeName",
       {AlbumTrack("\"Heroes\"", 1, 61000), AlbumTrack("Brace\"}", 2, 62000), AlbumTrack("(\"x\")", 3, 63000)},
       {{"“Heroes”", 1, "1:01"}, {"Brace”}", 2, "1:02"}, {"(“x”)", 3, "1:03"}}},
      {"CommasAndBracesStayInTheName",
       {AlbumTrack("Low Tide, Overture {Live}", 1, 61000), AlbumTrack("{}, ,}", 2, 62000)},
       {{"Low Tide, Overture {Live}", 1, "1:01"}, {"{}, ,}", 2, "1:02"}}},
      {"BackslashesComeEscaped",
       {AlbumTrack("AC\\DC", 1, 61000), AlbumTrack("Ends\\", 2, 62000)},
       {{"AC\\\\DC", 1, "1:01"}, {"Ends\\\\", 2, "1:02"}}},
      {"AccentsAndOtherScripts",
       {AlbumTrack("\xC3\x89"
                   "cole du Soir",
                   1, 61000),
        AlbumTrack("Se\xC3\xB1or Static", 2, 62000), AlbumTrack("\xE6\x97\xA5", 3, 63000)},
       {{"École du Soir", 1, "1:01"}, {"Señor Static", 2, "1:02"}, {"日", 3, "1:03"}}},
      {"LineBreaksTabsAndNul",
       {AlbumTrack("Two\nLines\tTab", 1, 61000), AlbumTrack(std::string("Nul\0Inside", 10), 2, 62000),
        AlbumTrack("After", 3, 63000)},
       {{"Two Lines Tab", 1, "1:01"}, {"Nul Inside", 2, "1:02"}, {"After", 3, "1:03"}}},
      {"VeryLongNamesAreCut",
       {AlbumTrack(std::string(300, 'a'), 1, 61000), AlbumTrack(longWithBackslashes, 2, 62000),
        AlbumTrack(std::string(252, 'c') + "\xC3\xA9\xC3\xA9", 3, 63000)},
       {{std::string(254, 'a'), 1, "1:01"},
        {std::string(250, 'b') + "\\\\\\\\", 2, "1:02"},
        // The first é still fits its two bytes in the 254, the second does not.
        {std::string(252, 'c') + "\xC3\xA9", 3, "1:03"}}},
      {"EmptyNameNoNumberLongTime",
       {AlbumTrack("", 0, 3723000), AlbumTrack("Second", 2, 5000)},
       {{"", 0, "1:02:03"}, {"Second", 2, "0:05"}}},
      {"TwoDiscsBothStartAtOne",
       {AlbumTrack("Disc One First", 1, 61000, 1), AlbumTrack("Disc One Second", 2, 62000, 1),
        AlbumTrack("Disc Two First", 1, 63000, 2), AlbumTrack("Disc Two Second", 2, 64000, 2)},
       {{"Disc One First", 1, "1:01"},
        {"Disc One Second", 2, "1:02"},
        {"Disc Two First", 1, "1:03"},
        {"Disc Two Second", 2, "1:04"}}},
  };
}

class SongListAnswers : public BundleScripts, public ::testing::WithParamInterface<SongListCase> {};

TEST_P(SongListAnswers, ReadBackAsTheAlbum) {
  fake.album.tracks = GetParam().tracks;
  fake.current = 0;
  const std::string answer = Run("Songlist.scpt", "tracksforcurrent");
  EXPECT_EQ(ReadSongList(answer), GetParam().expected) << answer;
}

INSTANTIATE_TEST_SUITE_P(Albums, SongListAnswers, ::testing::ValuesIn(SongListCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BundleScripts, SongListOfACompilation) {
  fake.album.compilation = true;
  fake.album.artist.clear();
  fake.album.tracks = {AlbumTrack("Harbour", 1, 61000), AlbumTrack("Lights", 2, 62000)};
  fake.album.tracks[1].artist = "Se\xC3\xB1or Static";
  fake.current = 1;
  EXPECT_EQ(Run("Songlist.scpt", "compilationflag"), "true");
  EXPECT_EQ(ReadSongList(Run("Songlist.scpt", "tracksforcurrent")),
            (std::vector<SongEntry>{{"Harbour", 1, "1:01"}, {"Lights", 2, "1:02"}}));
}

TEST_F(BundleScripts, SongListHoldsAtMost999Tracks) {
  fake.album.tracks.clear();
  for (unsigned i = 1; i <= 1005; ++i) fake.album.tracks.push_back(AlbumTrack("T" + std::to_string(i), i, 1000 * i));
  fake.current = 0;
  std::vector<SongEntry> entries = ReadSongList(Run("Songlist.scpt", "tracksforcurrent"));
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), (SongEntry{"T999", 999, "16:39"}));
}

// Whole albums whose names, as UTF-8 with their escapes, would not all fit the 249 999
// bytes the song list's reader takes: every track stays, each name within 254 bytes, and the
// long names are cut to one common length, the longest that fits.
struct FullAlbumCase {
  const char* label;
  std::string name;       // UTF-8, the same for every track
  std::string nameShown;  // what one character of it becomes in the answer
};

void PrintTo(const FullAlbumCase& c, std::ostream* out) { *out << c.label; }

std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

class FullAlbums : public BundleScripts, public ::testing::WithParamInterface<FullAlbumCase> {};

TEST_P(FullAlbums, FitTheReaderWithEveryTrack) {
  fake.album.tracks.clear();
  for (unsigned i = 1; i <= 999; ++i) fake.album.tracks.push_back(AlbumTrack(GetParam().name, i, 1000 * i + 61000));
  fake.current = 0;
  const std::string answer = Run("Songlist.scpt", "tracksforcurrent");
  ASSERT_LE(answer.size(), 249999u);
  const std::vector<SongEntry> entries = ReadSongList(answer);
  ASSERT_EQ(entries.size(), 999u) << answer.substr(0, 300);
  const std::string& unit = GetParam().nameShown;
  const std::size_t length = entries[0].name.size();
  EXPECT_LE(length, 254u);
  EXPECT_EQ(length % unit.size(), 0u) << "a character was split";
  for (unsigned i = 1; i <= 999; ++i) {
    const SongEntry& e = entries[i - 1];
    EXPECT_EQ(e.name, Repeat(unit, length / unit.size())) << i;
    EXPECT_EQ(e.number, int(i));
    EXPECT_EQ(e.time, player::TimeText(1000 * i + 61000)) << i;
  }
  // One more character in every name would not have fitted.
  EXPECT_GT(answer.size() + 999 * unit.size(), 249999u) << length;
}

INSTANTIATE_TEST_SUITE_P(Names, FullAlbums,
                         ::testing::Values(FullAlbumCase{"LongLetters", std::string(300, 'n'), "n"},
                                           FullAlbumCase{"ThreeByteCharacters", Repeat("日", 254), "日"},
                                           // U+FB2C (three bytes) is three code points (six bytes) composed.
                                           FullAlbumCase{"GrowingWhenComposed", Repeat("\xEF\xAC\xAC", 254),
                                                         "\xD7\xA9\xD6\xBC\xD7\x81"},
                                           FullAlbumCase{"EmojiWithSkinTones", Repeat("👍🏽", 100), "👍🏽"},
                                           FullAlbumCase{"Backslashes", std::string(200, '\\'), "\\\\"},
                                           // A letter and a combining accent become one character.
                                           FullAlbumCase{"DecomposedAccents", Repeat("e\xCC\x81", 300), "\xC3\xA9"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BundleScripts, ANameThatGrowsWhenComposedIsCutToWhatTheReaderHolds) {
  fake.album.tracks = {AlbumTrack(Repeat("\xEF\xAC\xAC", 254), 1, 61000), AlbumTrack("Short", 2, 62000)};
  fake.current = 0;
  // Six bytes a character composed: 42 of them fit the 254 bytes.
  EXPECT_EQ(ReadSongList(Run("Songlist.scpt", "tracksforcurrent")),
            (std::vector<SongEntry>{{Repeat("\xD7\xA9\xD6\xBC\xD7\x81", 42), 1, "1:01"}, {"Short", 2, "1:02"}}));
}

TEST_F(BundleScripts, LongComposerIsCutToWhatItsReaderHolds) {
  fake.album.tracks[1].composer = Repeat("\xC3\xA9", 20000);
  const std::string answer = Run("iTunesControl.scpt", "composer");
  // Two bytes each: 127 fit the 255 bytes whole.
  EXPECT_EQ(answer, "\"" + Repeat("\xC3\xA9", 127) + "\"");
}

// The bundle carries the scripts as last built, not as they were when its shared object was
// last linked.
TEST(BundleResources, AreTheLastBuiltOnes) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(MARLIVO_BUILD_DIR) / "MarlivoResources";
  const fs::path bundled = fs::path(MARLIVO_BUILD_DIR) / "Marlivo.bundle" / "Contents" / "Resources";
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const char* name : {"Songlist.scpt", "iTunesControl.scpt"}) {
    ASSERT_TRUE(fs::exists(built / name)) << name;
    EXPECT_TRUE(bytes(built / name) == bytes(bundled / name)) << name << " in the bundle is out of date";
  }
}

TEST_F(BundleScripts, SongListOfAnEmptyChoice) {
  fake.current = -1;
  EXPECT_EQ(Run("Songlist.scpt", "tracksforcurrent"), "");
  fake.current = 0;
  fake.album.tracks.clear();
  EXPECT_EQ(Run("Songlist.scpt", "tracksforcurrent"), "{{}, {}, {}}");
}

TEST_F(BundleScripts, CompilationFlag) {
  EXPECT_EQ(Run("Songlist.scpt", "compilationflag"), "false");
  fake.album.compilation = true;
  EXPECT_EQ(Run("Songlist.scpt", "compilationflag"), "true");
  fake.current = -1;
  EXPECT_EQ(Run("Songlist.scpt", "compilationflag"), "false");
}

TEST_F(BundleScripts, ComposerShowsAsWrittenBetweenItsQuotes) {
  fake.album.tracks[1].composer = "Anselm \"Sel\" Vidal\r\nand \"Friends\"";
  // The reader keeps what lies between the first and the last character.
  const std::string answer = Run("iTunesControl.scpt", "composer");
  ASSERT_GE(answer.size(), 2u);
  EXPECT_EQ(answer.substr(1, answer.size() - 2), "Anselm “Sel” Vidal  and “Friends”");
}

struct LongLyricsCase {
  const char* label;
  std::string lyrics;         // UTF-8
  std::string expectedShown;  // UTF-8, as the lyrics' reader takes it from the answer
};

void PrintTo(const LongLyricsCase& c, std::ostream* out) { *out << c.label; }

std::vector<LongLyricsCase> LongLyricsCases() {
  const std::string quoted = std::string(40000, 'a') + "\"\\" + std::string(70000, 'b');
  std::string accents;
  for (int i = 0; i < 60000; ++i) accents += "\xC3\xA9";
  return {
      {"JustFits", std::string(99997, 'a'), std::string(99997, 'a')},
      {"OneTooMany", std::string(99998, 'a'), std::string(99997, 'a')},
      // The reader drops the lyrics' own backslash with the escapes.
      {"EscapesCountTwice", quoted, std::string(40000, 'a') + "\"" + std::string(99999 - 2 - 40000 - 4, 'b')},
      // Two bytes each: 49 998 of them fill the 99 997 bytes between the quotes.
      {"AccentsAreTwoBytesEach", accents, Repeat("\xC3\xA9", 49998)},
      // Six bytes each composed: 16 666 of them fill the answer.
      {"GrowingWhenComposed", Repeat("\xEF\xAC\xAC", 40000), Repeat("\xD7\xA9\xD6\xBC\xD7\x81", 16666)},
  };
}

class LongLyrics : public BundleScripts, public ::testing::WithParamInterface<LongLyricsCase> {};

TEST_P(LongLyrics, AreCutToAnAnswerTheReaderTakes) {
  fake.album.tracks[1].lyrics = GetParam().lyrics;
  const std::string answer = Run("iTunesControl.scpt", "lyrics");
  // Answers over 99 999 bytes are ignored by the reader.
  ASSERT_LE(answer.size(), 99999u);
  ASSERT_GE(answer.size(), 2u);
  // The reader drops the outer quotes and every backslash.
  std::string shown;
  for (char c : answer.substr(1, answer.size() - 2))
    if (c != '\\') shown.push_back(c);
  EXPECT_TRUE(shown == GetParam().expectedShown) << shown.size() << " characters shown";
}

INSTANTIATE_TEST_SUITE_P(Lyrics, LongLyrics, ::testing::ValuesIn(LongLyricsCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BundleScripts, LyricsAndComposerAreQuotedStrings) {
  EXPECT_EQ(Run("iTunesControl.scpt", "lyrics"), "\"Lanterns on the \\\"water\\\"\ncount the boats\"");
  EXPECT_EQ(Run("iTunesControl.scpt", "composer"), "\"Anselm Vidal\"");
  fake.current = 0;  // a track without either
  EXPECT_EQ(Run("iTunesControl.scpt", "lyrics"), "\"\"");
  EXPECT_EQ(Run("iTunesControl.scpt", "composer"), "\"\"");
  fake.current = -1;
  EXPECT_EQ(Run("iTunesControl.scpt", "lyrics"), "\"\"");
}

TEST_F(BundleScripts, FullScreenTarget) {
  EXPECT_EQ(Run("iTunesControl.scpt", "fullscreentarget"), "false");
  fake.fullScreenTarget = true;
  EXPECT_EQ(Run("iTunesControl.scpt", "fullscreentarget"), "true");
}

struct ControlCase {
  const char* handler;
  const char* call;
};

class ControlHandlers : public BundleScripts, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlHandlers, AskThePlayerAndAnswerNothing) {
  EXPECT_EQ(Run("iTunesControl.scpt", GetParam().handler), "");
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0], GetParam().call);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, ControlHandlers,
    ::testing::Values(ControlCase{"minimize", "small window"}, ControlCase{"maximize", "large window"},
                      ControlCase{"showmarlivo", "visualizer on"}, ControlCase{"hidemarlivo", "visualizer off"},
                      ControlCase{"fullscreenon", "full screen on"}, ControlCase{"fullscreenoff", "full screen off"},
                      ControlCase{"cfsafe", "safe view"}, ControlCase{"escapekey", "escape key"},
                      ControlCase{"nexttrack", "next track"}),
    [](const auto& info) { return std::string(info.param.handler); });

TEST_F(BundleScripts, WithoutTheInterfaceAScriptErrorComesBackAsText) {
  player::UnregisterScriptingInterface();
  OSErr status = noErr;
  std::string text = Run("iTunesControl.scpt", "lyrics", &status);
  EXPECT_EQ(status, errOSAScriptError);
  EXPECT_NE(text.find("current_track"), std::string::npos) << text;
}

}  // namespace
