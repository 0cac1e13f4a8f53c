// Scanning the demo library and damaged files; album grouping; track records for the plug-in.
#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "player/library/TrackInfo.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using player::Album;
using player::Library;
using player::Track;

const Library& Demo() {
  static const Library library = player::ScanLibrary(MARLIVO_SOURCE_DIR "/demo");
  return library;
}

const Album* FindAlbum(const Library& library, const std::string& title) {
  for (const Album& a : library.albums)
    if (a.title == title) return &a;
  return nullptr;
}

std::string Pascal(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

TEST(DemoLibrary, AlbumsInOrderWithTheirTracks) {
  const Library& lib = Demo();
  ASSERT_EQ(lib.albums.size(), 7u);
  // Artists' albums by artist, then compilations.
  EXPECT_EQ(lib.albums[0].artist, "Jonas Brandt");
  EXPECT_EQ(lib.albums[1].artist, "Kestrel Quartet");
  EXPECT_EQ(lib.albums.back().title, "Summer Sampler");
  EXPECT_TRUE(lib.albums.back().compilation);
  EXPECT_EQ(lib.TrackCount(), 24u);
  // Beyond Latin: sorted by its UTF-8 bytes, after the Latin names.
  EXPECT_EQ(lib.albums[5].artist, "水野あおい");
  EXPECT_EQ(lib.albums[5].title, "Νυχτερινό Ταξίδι");
  ASSERT_EQ(lib.albums[5].tracks.size(), 4u);
  EXPECT_EQ(lib.albums[5].tracks[0].title, "東京の夜 · Νύχτα 🌙");
  EXPECT_EQ(lib.albums[5].tracks[2].title, "שיר לילה");
  // Every track has a length of its own: equal lengths would count as the same track.
  std::vector<unsigned> lengths;
  for (const Album& a : lib.albums)
    for (const Track& t : a.tracks) {
      EXPECT_GT(t.duration_ms, 20000u) << t.path;
      for (unsigned other : lengths) EXPECT_NE(t.duration_ms, other) << t.path;
      lengths.push_back(t.duration_ms);
    }
}

TEST(DemoLibrary, CompilationGroupsSeveralArtists) {
  const Album* sampler = FindAlbum(Demo(), "Summer Sampler");
  ASSERT_NE(sampler, nullptr);
  ASSERT_EQ(sampler->tracks.size(), 4u);
  EXPECT_EQ(sampler->tracks[0].artist, "The Porch Lights");
  EXPECT_EQ(sampler->tracks[1].artist, "Ana Ferreira");
  EXPECT_EQ(sampler->tracks[0].fileType, FOUR_CHAR_CODE("M4A "));
  EXPECT_TRUE(sampler->tracks[2].compilation);
  EXPECT_EQ(sampler->tracks[3].trackNumber, 4u);
  EXPECT_EQ(sampler->tracks[3].trackCount, 4u);
}

TEST(DemoLibrary, TwoDiscsEachStartAtOne) {
  const Album* trains = FindAlbum(Demo(), "Night Trains");
  ASSERT_NE(trains, nullptr);
  ASSERT_EQ(trains->tracks.size(), 4u);
  EXPECT_EQ(trains->tracks[0].discNumber, 1u);
  EXPECT_EQ(trains->tracks[0].trackNumber, 1u);
  EXPECT_EQ(trains->tracks[2].discNumber, 2u);
  EXPECT_EQ(trains->tracks[2].trackNumber, 1u);
  EXPECT_EQ(trains->tracks[2].discCount, 2u);
  EXPECT_EQ(trains->tracks[2].title, "Border Crossing at Dawn");
}

TEST(DemoLibrary, TagsLyricsComposerAndSeparateTotals) {
  const Album* harbour = FindAlbum(Demo(), "Harbour Lights");
  ASSERT_NE(harbour, nullptr);
  const Track& ecole = harbour->tracks[1];
  EXPECT_EQ(ecole.title,
            "\xC3\x89"
            "cole du Soir");
  EXPECT_EQ(ecole.year, 2021u);
  EXPECT_EQ(ecole.genre, "Ambient");
  EXPECT_NE(ecole.lyrics.find("Lanterns on the water"), std::string::npos);
  const Album* paper = FindAlbum(Demo(), "Paper Satellites");
  ASSERT_NE(paper, nullptr);
  EXPECT_GT(paper->tracks[0].lyrics.size(), 1000u);  // longer than the screen
  const Album* sketches = FindAlbum(Demo(), "Untitled Sketches");
  ASSERT_NE(sketches, nullptr);
  EXPECT_EQ(sketches->tracks[2].trackNumber, 3u);
  EXPECT_EQ(sketches->tracks[2].trackCount, 3u);
  const Album* etudes = FindAlbum(Demo(),
                                  "\xC3\x89"
                                  "tudes pour Cordes");
  ASSERT_NE(etudes, nullptr);
  EXPECT_EQ(etudes->tracks[0].composer, "Anselm Vidal");
  EXPECT_EQ(etudes->tracks[0].genre, "Classical");
}

struct ArtworkCase {
  const char* album;
  player::ArtworkSource source;
  OSType format;
};

class DemoArtwork : public ::testing::TestWithParam<ArtworkCase> {};

TEST_P(DemoArtwork, EmbeddedFirstThenFolderFiles) {
  const ArtworkCase& c = GetParam();
  const Album* album = FindAlbum(Demo(), c.album);
  ASSERT_NE(album, nullptr);
  const Track& t = album->tracks[0];
  EXPECT_EQ(t.artwork, c.source);
  player::Artwork art = player::LoadArtwork(t);
  EXPECT_EQ(art.format, c.format);
  EXPECT_EQ(art.Empty(), c.format == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Albums, DemoArtwork,
    ::testing::Values(ArtworkCase{"Harbour Lights", player::ArtworkSource::Embedded, FOUR_CHAR_CODE("PNGf")},
                      ArtworkCase{"Night Trains", player::ArtworkSource::Embedded, FOUR_CHAR_CODE("JPEG")},
                      ArtworkCase{"Summer Sampler", player::ArtworkSource::Embedded, FOUR_CHAR_CODE("PNGf")},
                      ArtworkCase{"Paper Satellites", player::ArtworkSource::FolderFile, FOUR_CHAR_CODE("JPEG")},
                      ArtworkCase{"\xC3\x89tudes pour Cordes", player::ArtworkSource::FolderFile,
                                  FOUR_CHAR_CODE("PNGf")},
                      ArtworkCase{"Untitled Sketches", player::ArtworkSource::None, 0}),
    [](const ::testing::TestParamInfo<ArtworkCase>& info) { return testsupport::ParamName(info.param.album); });

TEST(DamagedFiles, ScanGoesOnAndKeepsWhatCanBeRead) {
  testing::internal::CaptureStderr();
  Library lib = player::ScanLibrary(MARLIVO_TEST_DATA_DIR "/library/damaged");
  std::string errors = testing::internal::GetCapturedStderr();
  // The empty, text and truncated files are skipped, each named on standard error.
  for (const char* name : {"empty.mp3", "text.flac", "truncated.flac"})
    EXPECT_NE(errors.find(name), std::string::npos) << name << "\n" << errors;
  EXPECT_NE(errors.find("01 bad picture.flac"), std::string::npos) << errors;
  EXPECT_EQ(lib.TrackCount(), 3u);
  const Album* odd = FindAlbum(lib, "Odd Album");
  ASSERT_NE(odd, nullptr);
  ASSERT_EQ(odd->tracks.size(), 2u);
  // The garbage picture gives way to the folder image beside it.
  EXPECT_EQ(odd->tracks[0].artwork, player::ArtworkSource::FolderFile);
  EXPECT_EQ(player::LoadArtwork(odd->tracks[0]).format, FOUR_CHAR_CODE("JPEG"));
  EXPECT_EQ(odd->tracks[1].title.size(), 300u);
  EXPECT_EQ(odd->tracks[1].trackNumber, 2u);
  EXPECT_EQ(odd->tracks[1].trackCount, 2u);
  // An untagged file is shown by its file name.
  const Album* none = FindAlbum(lib, "");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->tracks[0].title, "untagged");
}

TEST(DamagedFiles, MissingFolderIsEmptyLibrary) {
  testing::internal::CaptureStderr();
  Library lib = player::ScanLibrary(MARLIVO_TEST_DATA_DIR "/library/no-such-folder");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(lib.albums.empty());
  EXPECT_NE(errors.find("no-such-folder"), std::string::npos);
}

struct NumberCase {
  const char* text;
  unsigned number, total;  // total 99 means untouched
};

class NumberPairs : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberPairs, BothFormsOfTrackNumbers) {
  unsigned number = 77, total = 99;
  player::ParseNumberPair(GetParam().text, &number, &total);
  EXPECT_EQ(number, GetParam().number);
  EXPECT_EQ(total, GetParam().total);
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberPairs,
                         ::testing::Values(NumberCase{"4", 4, 99}, NumberCase{"4/7", 4, 7},
                                           NumberCase{" 04 / 07 ", 4, 7}, NumberCase{"", 0, 99},
                                           NumberCase{"abc", 0, 99}, NumberCase{"3/", 3, 99}, NumberCase{"/9", 0, 9},
                                           NumberCase{"-2", 0, 99}, NumberCase{"123456789012", 9999, 99}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                           return testsupport::ParamName(std::string("text ") +
                                                         (*info.param.text ? info.param.text : "empty"));
                         });

TEST(TrackRecord, PascalStringsOfComposedUtf8CutWhereACharacterEnds) {
  Track t;
  t.title =
      "\xC3\xA9"
      "cole \xE2\x80\xA2 \xE6\x97\xA5";  // école • 日
  t.artist = std::string(400, 'a');
  t.album = "";
  t.kind = "FLAC audio file";
  t.fileName = "02 E\xCC\x81t\xC3\xA9.flac";  // a decomposed accent, as file names often have
  t.year = 2021;
  t.trackNumber = 2;
  t.trackCount = 4;
  t.duration_ms = 34000;
  t.bitrate_kbps = 12;
  t.fileType = FOUR_CHAR_CODE("FLAC");
  t.compilation = true;
  ITTrackInfo info;
  std::memset(&info, 0xAB, sizeof info);
  player::FillTrackInfo(t, &info);
  EXPECT_EQ(info.recordLength, sizeof info);
  EXPECT_EQ(Pascal(info.name), "école • 日");
  EXPECT_EQ(info.artist[0], 255);
  EXPECT_EQ(info.album[0], 0);
  // Composed, as the plug-in has always had it.
  EXPECT_EQ(Pascal(info.fileName), "02 Été.flac");
  // 85 characters of three bytes are 255 bytes; the 86th is left out whole.
  std::string night;
  for (int i = 0; i < 86; ++i) night += "夜";
  t.title = night;
  // A stray byte is one U+FFFD.
  t.genre = "Ambient \xE9";
  player::FillTrackInfo(t, &info);
  EXPECT_EQ(Pascal(info.name), night.substr(0, 255));
  EXPECT_EQ(Pascal(info.genre), "Ambient \uFFFD");
  EXPECT_EQ(info.year, 2021);
  EXPECT_EQ(info.trackNumber, 2u);
  EXPECT_EQ(info.numTracks, 4u);
  EXPECT_EQ(info.totalTimeInMS, 34000u);
  EXPECT_EQ(info.fileType, FOUR_CHAR_CODE("FLAC"));
  EXPECT_EQ(info.isCompilation, 1u);
}

TEST(TrackRecord, TimeText) {
  EXPECT_EQ(player::TimeText(0), "0:00");
  EXPECT_EQ(player::TimeText(245000), "4:05");
  EXPECT_EQ(player::TimeText(599999), "9:59");
  EXPECT_EQ(player::TimeText(3725000), "1:02:05");
}

TEST(Artwork, FormatsFromTheirFirstBytes) {
  EXPECT_EQ(player::PictureFormat("\xFF\xD8\xFF\xE0rest"), FOUR_CHAR_CODE("JPEG"));
  EXPECT_EQ(player::PictureFormat(std::string("\x89PNG\r\n\x1A\n", 8)), FOUR_CHAR_CODE("PNGf"));
  EXPECT_EQ(player::PictureFormat("GIF89a......"), FOUR_CHAR_CODE("GIFf"));
  EXPECT_EQ(player::PictureFormat("garbage"), 0u);
  EXPECT_EQ(player::PictureFormat(""), 0u);
}

}  // namespace
