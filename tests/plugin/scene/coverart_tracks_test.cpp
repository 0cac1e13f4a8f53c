// The track scripts as the scene runs them: the bundle's compiled scripts against the player's
// scripting interface, their answers turned into the lyrics, the composer, the song-list text
// and the compilation flag, and what a failed or oversized answer leaves behind.
#include <gtest/gtest.h>

#include <QChar>
#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "tests/plugin/scene/coverart_support.h"
#include "toolbox/host/HostScripting.h"

namespace {

using scenetest::MakeTrack;
using scenetest::SceneProbe;

// The scripting interface, counting how often a script asks for the album.
class CountingPlayer : public scenetest::ScriptedPlayer {
 public:
  mutable int albumAsked = 0;
  const player::Album* ScriptCurrentAlbum() const override {
    ++albumAsked;
    return ScriptedPlayer::ScriptCurrentAlbum();
  }
};

class TrackScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ASSERT_NE(scenetest::TheBundle(), nullptr);
    scene = std::make_unique<SceneProbe>();
    scene->SetUp();  // finds the bundle by its identifier, as on the host's init
    fake.album.title = "Harbour Lights";
    fake.album.artist = "The Quiet Tides";
    fake.album.tracks = {MakeTrack("Low Tide", "The Quiet Tides", "Harbour Lights", 1, 3, 61000),
                         MakeTrack("Lanterns", "The Quiet Tides", "Harbour Lights", 2, 3, 245000),
                         MakeTrack("Breakwater", "The Quiet Tides", "Harbour Lights", 3, 3, 5000)};
    fake.current = 1;
    player::RegisterScriptingInterface(fake);
    MakeCurrent(1);
  }
  void TearDown() override { player::UnregisterScriptingInterface(); }

  // The current track as the play message would have copied it.
  void MakeCurrent(int index) {
    fake.current = index;
    ITTrackInfo record;
    player::FillTrackInfo(fake.album.tracks[std::size_t(index)], &record);
    scene->m_Track.Init(&record);
  }
  player::Track& Current() { return fake.album.tracks[std::size_t(fake.current)]; }

  CountingPlayer fake;
  std::unique_ptr<SceneProbe> scene;
};

struct LyricsCase {
  const char* name;
  std::string tag;       // the track's lyrics, UTF-8
  std::string expected;  // the scene's lyrics text afterwards
  int available;
};

void PrintTo(const LyricsCase& c, std::ostream* out) { *out << c.name; }

class Lyrics : public TrackScripts, public ::testing::WithParamInterface<LyricsCase> {};

TEST_P(Lyrics, TheAnswerBecomesTheLyricsText) {
  const LyricsCase& c = GetParam();
  std::strcpy(scene->m_Lyrics, "\nthe last track's lyrics\n");
  scene->m_LyricsAvailable = 1;
  Current().lyrics = c.tag;
  scene->LyricsScript();
  EXPECT_EQ(std::string(scene->m_Lyrics), c.expected);
  EXPECT_EQ(scene->m_LyricsAvailable, c.available);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lyrics,
    ::testing::Values(LyricsCase{"NoneClears", "", "", 0},
                      LyricsCase{"OneLine", "Lanterns on the water", "\nLanterns on the water\n", 1},
                      // The answer carries the quote escaped; the lyrics show it plain.
                      LyricsCase{"EscapedQuoteShowsPlain", "count the \"boats\"", "\ncount the \"boats\"\n", 1},
                      // The back cover's song list shows a backslash once; so do the lyrics.
                      LyricsCase{"BackslashShowsOnce", "C:\\music \\ \"x\"", "\nC:\\music \\ \"x\"\n", 1},
                      LyricsCase{"WindowsLineEndsArePlainLines", "one\r\ntwo", "\none\ntwo\n", 1},
                      LyricsCase{"Accents", "École", "\nÉcole\n", 1},
                      LyricsCase{"BeyondLatin", "東京の夜 🌙", "\n東京の夜 🌙\n", 1},
                      // Bytes that are not UTF-8 show as U+FFFD, one for each ill-formed part.
                      LyricsCase{"IllFormed", "caf\xE9 \xF0\x9F", "\ncaf\uFFFD \uFFFD\n", 1}),
    [](const ::testing::TestParamInfo<LyricsCase>& info) { return std::string(info.param.name); });

TEST_F(TrackScripts, ALongLyricsLineIsBrokenAtItsLastSpaceBefore50Characters) {
  // 120 characters of words without a line feed.
  std::string line;
  for (int i = 0; line.size() < 120; ++i) line += std::string(i % 2 ? "harbour" : "tide") + " ";
  line.resize(120);
  Current().lyrics = line;
  scene->LyricsScript();
  const std::string text = scene->m_Lyrics;
  ASSERT_EQ(text.size(), line.size() + 2);
  std::vector<std::string> lines;
  std::size_t at = 1, end;
  while ((end = text.find('\n', at)) != std::string::npos) {
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 3u) << text;
  std::string joined;
  for (const std::string& l : lines) {
    EXPECT_LE(l.size(), 50u) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, line) << "only spaces became line feeds";
  // Each break is at the last space before the line reached 50 characters: the next word would
  // have taken it there.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_GE(lines[i].size() + 1 + lines[i + 1].substr(0, lines[i + 1].find(' ')).size(), 50u) << i;
}

struct WrapCase {
  const char* name;
  std::string in, out;
  int max;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class Wrap : public TrackScripts, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, LinesBreakAtTheirLastSpaceAndLongWordsStayWhole) {
  const WrapCase& c = GetParam();
  std::strcpy(scene->m_Lyrics, c.in.c_str());
  scene->LineLengthMax(c.max);
  EXPECT_EQ(std::string(scene->m_Lyrics), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wrap,
    ::testing::Values(
        WrapCase{"ShortLinesUntouched", "\nab cd\nef\n", "\nab cd\nef\n", 10},
        WrapCase{"BrokenAtTheLastSpace", "\naaa bbb ccc ddd\n", "\naaa bbb\nccc ddd\n", 10},
        WrapCase{"ALineFeedStartsTheCountAgain", "\naaa bbb\nccc ddd eee\n", "\naaa bbb\nccc ddd\neee\n", 10},
        WrapCase{"ALongWordStaysWhole", "\nab abcdefghijklmno cd\n", "\nab\nabcdefghijklmno\ncd\n", 10},
        WrapCase{"CarriageReturnsCountAsLineStarts", "\naaa bbb\rccc ddd\n", "\naaa bbb\rccc ddd\n", 10},
        // The short line's space is the last one seen when the long word reaches the
        // limit: it belongs to a finished line, which stays whole.
        WrapCase{"ALongWordLeavesTheShortLineBeforeIt", "\nab cd\nabcdefghijklmnop\n", "\nab cd\nabcdefghijklmnop\n",
                 10},
        WrapCase{"ALongWordThenWordsBreaksAfterTheLongWord", "\nab cd\nabcdefghijklmnop qr st\n",
                 "\nab cd\nabcdefghijklmnop\nqr st\n", 10},
        WrapCase{"ALongFirstLineBreaksAtItsOwnSpaceOnly", "\nabcdefghijkl mn\nop\n", "\nabcdefghijkl\nmn\nop\n", 10},
        // Characters, not bytes, are counted: é is two bytes, e with its accent three.
        WrapCase{"AccentedLettersCountOnce", "\nééé ééé ééé ééé\n", "\nééé ééé\nééé ééé\n", 10},
        WrapCase{"CombiningMarksCountWithTheirLetter", "\ne\u0301e\u0301e\u0301 bbb ccc ddd\n",
                 "\ne\u0301e\u0301e\u0301 bbb\nccc ddd\n", 10},
        WrapCase{"GreekAndCyrillicLikeLatin", "\nνύχτα στη дорога\n", "\nνύχτα στη\nдорога\n", 10},
        // Japanese has no spaces: a line feed goes in before the character that passes the
        // limit, each counting twice.
        WrapCase{"JapaneseBreaksBetweenCharacters", "\n東京の夜に星がひ\n", "\n東京の夜に\n星がひ\n", 10},
        WrapCase{"JapanesePunctuationStaysWithItsLine", "\n東京の夜、星\n", "\n東京の夜、\n星\n", 10}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

struct UnescapeCase {
  const char* name;
  std::string in, out;
};

void PrintTo(const UnescapeCase& c, std::ostream* out) { *out << c.name; }

class FixQuote : public TrackScripts, public ::testing::WithParamInterface<UnescapeCase> {};

TEST_P(FixQuote, UndoesTheAnswersEscapesAndKeepsTheRestInOrder) {
  std::strcpy(scene->m_Lyrics, GetParam().in.c_str());
  scene->FixQuote();
  EXPECT_EQ(std::string(scene->m_Lyrics), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixQuote,
    ::testing::Values(UnescapeCase{"EscapedQuote", "say \\\"hi\\\"", "say \"hi\""},
                      UnescapeCase{"EscapedBackslashShowsOnce", "C:\\\\music", "C:\\music"},
                      UnescapeCase{"TwoEscapedBackslashes", "a\\\\\\\\b", "a\\\\b"},
                      UnescapeCase{"EscapedBackslashBeforeAnEscapedQuote", "\\\\\\\"", "\\\""},
                      UnescapeCase{"AnyOtherEscapedCharacterStands", "\\\"a\\b\\\\c\"", "\"ab\\c\""},
                      UnescapeCase{"ALoneBackslashAtTheEndStays", "end\\", "end\\"}),
    [](const ::testing::TestParamInfo<UnescapeCase>& info) { return std::string(info.param.name); });

TEST_F(TrackScripts, AFailedLyricsCallLeavesNoLyricsOfTheTrackBefore) {
  std::strcpy(scene->m_Lyrics, "\nthe last track's lyrics\n");
  scene->m_LyricsAvailable = 1;
  // Without the player's interface the script stops with an error, whose message is no lyrics.
  player::UnregisterScriptingInterface();
  scene->LyricsScript();
  EXPECT_STREQ(scene->m_Lyrics, "");
  EXPECT_EQ(scene->m_LyricsAvailable, 0);
}

TEST_F(TrackScripts, LyricsNearTheLimitAreTakenWhole) {
  // The script cuts lyrics to an answer the reader takes; the last characters arrive too.
  Current().lyrics = std::string(99990, 'x') + " end";
  scene->LyricsScript();
  const std::size_t n = std::strlen(scene->m_Lyrics);
  EXPECT_LT(n, std::size_t(C_CoverArt::kLyricsCapacity));
  EXPECT_GT(n, 99990u);
  EXPECT_EQ(scene->m_LyricsAvailable, 1);
}

TEST_F(TrackScripts, TheComposerComesWithoutItsQuotesAndIsCutTo255) {
  Current().composer = "Anselm Vidal";
  MakeCurrent(1);
  scene->ComposerScript();
  EXPECT_STREQ(scene->m_Track.Composer(), "Anselm Vidal");

  Current().composer = std::string(300, 'c');
  MakeCurrent(1);
  scene->ComposerScript();
  EXPECT_EQ(std::string(scene->m_Track.Composer()), std::string(255, 'c'));

  Current().composer = "";
  MakeCurrent(1);
  scene->ComposerScript();
  EXPECT_STREQ(scene->m_Track.Composer(), "");
}

TEST_F(TrackScripts, AFailedComposerCallLeavesTheComposerEmpty) {
  Current().composer = "Anselm Vidal";
  MakeCurrent(1);
  player::UnregisterScriptingInterface();
  scene->ComposerScript();
  EXPECT_STREQ(scene->m_Track.Composer(), "") << "no error message in place of a composer";
}

struct SongLineCase {
  const char* name;
  bool numbers, times;
  unsigned number;
  std::string expected;
};

class OneLineSongList : public TrackScripts, public ::testing::WithParamInterface<SongLineCase> {};

TEST_P(OneLineSongList, ModeTwoIsTheCurrentTrackAloneWithoutAskingTheScript) {
  const SongLineCase& c = GetParam();
  Current() = MakeTrack("Lanterns", "The Quiet Tides", "Harbour Lights", c.number, 9, 245000);
  MakeCurrent(1);
  scene->m_SongListMode = 2;
  scene->m_SongList.TrackNumberOn(c.numbers);
  scene->m_SongList.TrackTimeOn(c.times);
  scene->FindSongList();
  EXPECT_EQ(std::string(scene->m_SongListText), c.expected);
  EXPECT_EQ(fake.albumAsked, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneLineSongList,
                         ::testing::Values(SongLineCase{"NumberAndTime", true, true, 7, "7.  Lanterns  4:05\n"},
                                           SongLineCase{"TimeWithoutANumber", true, true, 0, "Lanterns  4:05\n"},
                                           SongLineCase{"NumberOnly", true, false, 7, "7.  Lanterns\n"},
                                           SongLineCase{"NoNumberNoTime", true, false, 0, "Lanterns\n"},
                                           // Without numbers the time is not shown either.
                                           SongLineCase{"TimeAlone", false, true, 7, "Lanterns\n"}),
                         [](const ::testing::TestParamInfo<SongLineCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TrackScripts, ModeThreeIsOneLineFeedAndAnUnknownAlbumIsOneLine) {
  scene->m_SongListMode = 3;
  scene->FindSongList();
  EXPECT_STREQ(scene->m_SongListText, "\n");

  Current().album = "";
  MakeCurrent(1);
  scene->m_SongListMode = 1;
  scene->FindSongList();
  EXPECT_STREQ(scene->m_SongListText, "Lanterns\n");
  EXPECT_EQ(fake.albumAsked, 0) << "an unknown album never runs the script";
}

TEST_F(TrackScripts, ModeOneListsTheAlbumFromTheScriptWithTheCurrentTrackMarked) {
  scene->m_SongListMode = 1;
  scene->m_SongList.TrackNumberOn(true);
  scene->m_SongList.TrackTimeOn(true);
  scene->FindSongList();
  EXPECT_GE(fake.albumAsked, 1);
  EXPECT_STREQ(scene->m_SongListText,
               "1.  Low Tide  1:01\n"
               "\u2022   2.  Lanterns  4:05   \u2022\n"
               "3.  Breakwater  0:05\n");
}

TEST_F(TrackScripts, AHugeAlbumsListIsCutToTheSongListText) {
  fake.album.tracks.clear();
  for (unsigned i = 1; i <= 400; ++i)
    fake.album.tracks.push_back(
        MakeTrack("Track " + std::to_string(i) + " " + std::string(60, 'n'), "A", "Long", i, 400, 1000 * i));
  MakeCurrent(0);
  scene->m_SongListMode = 1;
  scene->FindSongList();
  EXPECT_EQ(std::strlen(scene->m_SongListText), std::size_t(C_CoverArt::kSongListCapacity - 1));
  EXPECT_EQ(std::string(scene->m_SongList.SongList()).rfind(scene->m_SongListText, 0), 0u) << "the list's beginning";
}

TEST_F(TrackScripts, AFailedSongListCallLeavesNoListOfTheAlbumBefore) {
  std::strcpy(scene->m_SongListText, "1.  The last album's song\n");
  scene->m_SongListMode = 1;
  player::UnregisterScriptingInterface();
  scene->FindSongList();
  EXPECT_STREQ(scene->m_SongListText, "");
}

struct SameAlbumCase {
  const char* name;
  bool compilation;
  std::string albumA, artistA, albumB, artistB;
  int same;
};

class SameAlbum : public TrackScripts, public ::testing::WithParamInterface<SameAlbumCase> {};

TEST_P(SameAlbum, CompilationsCompareTheAlbumAlone) {
  const SameAlbumCase& c = GetParam();
  for (player::Track& t : fake.album.tracks) t.compilation = c.compilation;
  fake.album.compilation = c.compilation;
  // The script sees the incoming track while the comparison is with the one still current.
  fake.album.tracks[0] = MakeTrack("One", c.artistA, c.albumA, 1, 2, 1000);
  fake.album.tracks[1] = MakeTrack("Two", c.artistB, c.albumB, 2, 2, 2000);
  for (player::Track& t : fake.album.tracks) t.compilation = c.compilation;
  MakeCurrent(0);
  ITTrackInfo incoming;
  player::FillTrackInfo(fake.album.tracks[1], &incoming);
  scene->m_IncomingTrack.Init(&incoming);
  fake.current = 1;
  scene->CheckSameAlbum();
  EXPECT_EQ(scene->m_Compilation, c.compilation ? 1 : 0);
  EXPECT_EQ(scene->m_SameAlbum != 0, c.same != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameAlbum,
    ::testing::Values(
        SameAlbumCase{"CompilationOtherArtists", true, "Summer Sampler", "Mira Holm", "Summer Sampler", "Orla Finch",
                      1},
        SameAlbumCase{"AlbumOtherArtists", false, "Summer Sampler", "Mira Holm", "Summer Sampler", "Orla Finch", 0},
        SameAlbumCase{"AlbumSameArtist", false, "Night Trains", "Jonas Brandt", "Night Trains", "Jonas Brandt", 1},
        SameAlbumCase{"CompilationOtherAlbum", true, "Summer Sampler", "Mira Holm", "Winter Sampler", "Mira Holm", 0},
        SameAlbumCase{"CompilationWithoutAlbum", true, "", "Mira Holm", "", "Orla Finch", 0}),
    [](const ::testing::TestParamInfo<SameAlbumCase>& info) { return std::string(info.param.name); });

TEST_F(TrackScripts, TheFullScreenTargetIsTrueOnlyWhenThePlayerSaysSo) {
  EXPECT_FALSE(scene->FullScreenTargetScript());
  toolbox::RegisterHostScriptHandler("fullscreen_target", [](const std::vector<toolbox::HostScriptValue>&) {
    return toolbox::HostScriptValue::Boolean(true);
  });
  EXPECT_TRUE(scene->FullScreenTargetScript());
  player::UnregisterScriptingInterface();
  EXPECT_FALSE(scene->FullScreenTargetScript()) << "a failed call is no full-screen target";
}

TEST_F(TrackScripts, WithoutItsBundleEveryScriptFailsQuietly) {
  SceneProbe lonely;  // never set up: no bundle, no scripts
  std::strcpy(lonely.m_Lyrics, "\nold\n");
  lonely.LyricsScript();
  lonely.ComposerScript();
  lonely.CompilationFlag();
  lonely.m_SongListMode = 1;
  lonely.FindSongList();
  EXPECT_STREQ(lonely.m_Lyrics, "");
  EXPECT_EQ(lonely.m_Compilation, 0);
  EXPECT_FALSE(lonely.FullScreenTargetScript());
}

}  // namespace

namespace {

// How wide a line of lyrics is: East Asian characters count twice, a letter with its marks once.
int Columns(const std::string& line) {
  int columns = 0;
  const QString text = QString::fromStdString(line);
  for (const uint c : text.toUcs4()) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining) continue;
    columns += (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ? 2 : 1;
  }
  return columns;
}

}  // namespace

TEST_F(TrackScripts, JapaneseLyricsWithoutSpacesWrapBetweenCharacters) {
  std::string line;
  for (int i = 0; i < 6; ++i) line += "東京の夜に星がひとつ、";
  Current().lyrics = line;
  scene->LyricsScript();
  std::string text = scene->m_Lyrics;
  std::vector<std::string> lines;
  std::size_t at = 1, end;
  while ((end = text.find('\n', at)) != std::string::npos) {
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 3u) << text;
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(Columns(lines[i]), 50) << lines[i];
    if (i + 1 < lines.size()) {
      EXPECT_GE(Columns(lines[i]), 44) << "a line broken too early: " << lines[i];
    }
    joined += lines[i];
  }
  EXPECT_EQ(joined, line) << "only line feeds were put in";
}
