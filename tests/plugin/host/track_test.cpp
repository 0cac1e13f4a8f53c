// The plug-in's copy of a host track.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/host/C_Track.h"

namespace {

void Pascal(unsigned char* out, const std::string& text) {
  out[0] = UInt8(text.size());
  std::memcpy(out + 1, text.data(), text.size());
}

TEST(TrackTest, CopiesEveryFieldFromTheHostRecord) {
  ITTrackInfo info{};
  Pascal(info.name,
         "\x8E"
         "cole du soir");  // "école" in Mac OS Roman
  Pascal(info.artist, "Mira");
  Pascal(info.album, "Nocturnes");
  Pascal(info.genre, "Piano");
  Pascal(info.kind, "FLAC audio file");
  Pascal(info.fileName, "01.flac");
  info.year = 2019;
  info.fileType = FOUR_CHAR_CODE("FLAC");
  info.bitRate = 900;
  info.totalTimeInMS = 241000;
  info.trackNumber = 3;
  info.numTracks = 9;
  C_Track track;
  track.Init(&info);
  EXPECT_STREQ(track.Song(),
               "\x8E"
               "cole du soir");
  EXPECT_STREQ(track.Artist(), "Mira");
  EXPECT_STREQ(track.Album(), "Nocturnes");
  EXPECT_STREQ(track.Genre(), "Piano");
  EXPECT_STREQ(track.Kind(), "FLAC audio file");
  EXPECT_STREQ(track.FileName(), "01.flac");
  EXPECT_STREQ(track.Year(), "2019");
  EXPECT_EQ(track.FileType(), FOUR_CHAR_CODE("FLAC"));
  EXPECT_EQ(track.BitRate(), 900u);
  EXPECT_EQ(track.TotalTime(), 241000u);
  EXPECT_EQ(track.Number(), 3u);
  EXPECT_EQ(track.TotalTracks(), 9u);
}

TEST(TrackTest, EmptyRecordGivesEmptyStringsAndYearZero) {
  ITTrackInfo info{};
  C_Track track;
  track.Init(&info);
  EXPECT_STREQ(track.Song(), "");
  EXPECT_STREQ(track.Album(), "");
  EXPECT_STREQ(track.Year(), "0");
  EXPECT_EQ(track.Signature(), 0u);
}

TEST(TrackTest, ClearedRecordHasBlankFileType) {
  C_Track track;
  EXPECT_EQ(track.FileType(), 0x20202020u);
  EXPECT_STREQ(track.Song(), "");
  EXPECT_STREQ(track.Year(), "");
}

TEST(TrackTest, InitEmptiesTheComposer) {
  C_Track track;
  std::strcpy(track.Composer(), "J. S. Bach");
  ITTrackInfo info{};
  Pascal(info.name, "Air");
  track.Init(&info);
  EXPECT_STREQ(track.Composer(), "");
}

TEST(TrackTest, A255CharacterStringIsCopiedWhole) {
  const std::string longest(255, 'x');
  ITTrackInfo info{};
  Pascal(info.album, longest);
  C_Track track;
  track.Init(&info);
  EXPECT_EQ(std::string(track.Album()), longest);
}

TEST(TrackTest, EqualTotalTimesMeanEqualSignatures) {
  ITTrackInfo a{}, b{};
  Pascal(a.name, "One");
  Pascal(b.name, "Another");
  a.totalTimeInMS = b.totalTimeInMS = 180000;
  C_Track ta, tb;
  ta.Init(&a);
  tb.Init(&b);
  EXPECT_EQ(ta.Signature(), tb.Signature());
}

}  // namespace
