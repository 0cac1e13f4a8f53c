// What other players send over MPRIS, read defensively: lengths in any type and unit, names as
// lists or single strings, hostile text, file and data addresses, LRC lyrics, and the media of
// a followed file (its tags, the folder's song list, artwork and lyrics beside it).
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "player/mpris/FollowedMedia.h"
#include "player/mpris/MprisMetadata.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace player::mpris;

// One row gives a value as it may arrive in the metadata and the microseconds it must be read as,
// with -1 standing for no usable length. The name ends up in the test's name, where gtest takes
// only letters, digits and underscores, and must be unique within the table.
struct LengthCase {
  const char* name;
  QVariant value;
  qint64 expected_us;
};

// The instantiated tests run as the suite Units/LengthTest, so the plain TEST below can use the
// name LengthTest without clashing with this fixture.
class LengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthTest, IsReadInMicroseconds) { EXPECT_EQ(LengthMicroseconds(GetParam().value), GetParam().expected_us); }

INSTANTIATE_TEST_SUITE_P(
    Units, LengthTest,
    ::testing::Values(LengthCase{"Int64Microseconds", QVariant::fromValue(qlonglong(245000000)), 245000000},
                      LengthCase{"UInt64Microseconds", QVariant::fromValue(qulonglong(31000000)), 31000000},
                      LengthCase{"Int32Milliseconds", QVariant::fromValue(int(245000)), 245000000},
                      LengthCase{"DoubleSeconds", QVariant::fromValue(245.5), 245500000},
                      LengthCase{"TextMicroseconds", QVariant(QStringLiteral("31000000")), 31000000},
                      LengthCase{"Zero", QVariant::fromValue(qlonglong(0)), -1},
                      LengthCase{"Negative", QVariant::fromValue(qlonglong(-5)), -1},
                      LengthCase{"NotANumber", QVariant::fromValue(std::nan("")), -1},
                      LengthCase{"Infinite", QVariant::fromValue(1.0 / 0.0), -1},
                      LengthCase{"Garbage", QVariant(QStringLiteral("three minutes")), -1},
                      LengthCase{"AYearLong", QVariant::fromValue(qlonglong(365) * 24 * 3600 * 1000000), -1},
                      LengthCase{"AList", QVariant(QStringList{"1"}), -1}, LengthCase{"Missing", QVariant(), -1}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(LengthTest, APositionFarPastTheLengthShowsMillisecondsTakenForMicroseconds) {
  // 1.2e6 reads as 1.2 s; a position of 300 s shows it was 1200 s in milliseconds.
  EXPECT_EQ(LengthSeenWithPosition(1200000, 300000000), qint64(1200000000));
  // The position is 2.5 s against a length of 1.2 s, and being 1.3 s past the end is not enough to
  // doubt the unit.
  EXPECT_EQ(LengthSeenWithPosition(1200000, 2500000), qint64(1200000));     // within the slack
  // Read as milliseconds the length would be 1200 s, yet the position is 9000 s, so scaling would
  // not help and the length stays as it was.
  EXPECT_EQ(LengthSeenWithPosition(1200000, 9000000000), qint64(1200000));  // no unit explains it
  // An unknown length stays -1 and must not be scaled to -1000.
  EXPECT_EQ(LengthSeenWithPosition(-1, 300000000), qint64(-1));
}

TEST(CleanTextTest, ControlCharactersGoAndTheCapKeepsWholeCharacters) {
  // Tab, newline, escape and delete turn into one space apiece, so the harmless rest of the escape
  // sequence, [2J, stays as text. The space at the end stays too: trimming is not part of this
  // call.
  EXPECT_EQ(CleanText(QStringLiteral("a\tb\nc\x1b[2Jd\x7f"), 100), QStringLiteral("a b c [2Jd "));
  // With the third argument true, line breaks survive, and both CR LF and a lone CR come out as a
  // single LF.
  EXPECT_EQ(CleanText(QStringLiteral("one\r\ntwo\rthree\n"), 100, true), QStringLiteral("one\ntwo\nthree\n"));
  // A smiley is two UTF-16 units: a cap between them drops it whole.
  const QString smileys = QString::fromUtf8("ab\xF0\x9F\x98\x80");
  // The text is four units long: a, b and a surrogate pair. A cap of 3 falls inside the pair, and
  // half a pair is no valid character, so two units are left.
  EXPECT_EQ(CleanText(smileys, 3), QStringLiteral("ab"));
  EXPECT_EQ(CleanText(smileys, 4), smileys);
  EXPECT_EQ(CleanText(QString(100000, QLatin1Char('x')), 1024).size(), 1024);
}

TEST(ParseMetadataTest, ReadsTheKeysInTheirUsualAndOddTypes) {
  QVariantMap m;
  m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath("/org/example/track/7"));
  // The control character becomes a space and joins the one after it, so two spaces remain inside
  // the title, while those at its ends are trimmed.
  m["xesam:title"] = QStringLiteral("  Sleeper\x01 Car ");
  m["xesam:artist"] = QStringLiteral("Jonas Brandt");  // a string where a list belongs
  // The empty name in the middle is dropped, which leaves A and B.
  m["xesam:albumArtist"] = QStringList{"A", "", "B"};
  m["xesam:album"] = QStringList{"Night Trains"};  // a list where a string belongs
  // Only the number before the slash counts, so this is track 2; the total of 4 is not taken for
  // the number.
  m["xesam:trackNumber"] = QStringLiteral("2/4");
  m["xesam:discNumber"] = 1.0;
  // The year is taken from the front of the date, giving 2019.
  m["xesam:contentCreated"] = QStringLiteral("2019-05-01T00:00:00");
  m["mpris:length"] = qlonglong(44000000);
  m["xesam:asText"] = QStringLiteral("line one\r\nline two");
  m["xesam:genre"] = 42;  // nonsense: skipped
  const MprisTrack t = ParseMetadata(m);
  EXPECT_EQ(t.trackId, QStringLiteral("/org/example/track/7"));
  EXPECT_EQ(t.title, QStringLiteral("Sleeper  Car"));
  EXPECT_EQ(t.artists, QStringList{"Jonas Brandt"});
  EXPECT_EQ(t.albumArtists, (QStringList{"A", "B"}));
  EXPECT_EQ(t.album, QStringLiteral("Night Trains"));
  EXPECT_EQ(t.trackNumber, 2u);
  EXPECT_EQ(t.discNumber, 1u);
  EXPECT_EQ(t.year, 2019u);
  EXPECT_EQ(t.length_us, 44000000);
  EXPECT_EQ(t.lyrics, QStringLiteral("line one\nline two"));
  EXPECT_TRUE(t.genres.isEmpty());
}

TEST(ParseMetadataTest, EmptyAndNoTrackMetadataNameNoTrack) {
  EXPECT_TRUE(ParseMetadata({}).Empty());
  QVariantMap m;
  // MPRIS reserves this object path for "no track". It must win over the length set beside it, or
  // an idle player would seem to have a track.
  m["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
  m["mpris:length"] = qlonglong(1);
  EXPECT_TRUE(ParseMetadata(m).Empty());
  // A value of the wrong type gives an empty map, which ParseMetadata in turn reads as no track.
  EXPECT_TRUE(MetadataMap(QVariant(QStringLiteral("not a map"))).isEmpty());
}

TEST(ParseMetadataTest, AFileIsOneTrackWhateverItsTitleAStreamChangesSongsByTitle) {
  MprisTrack file;
  file.trackId = "/1";
  file.url = "file:///music/02.flac";
  file.title = "02.flac";  // mpv's name for a file whose tags it has not read yet
  MprisTrack tagged = file;
  // Track id and address stay the same, so a title that arrives late must not look like a track
  // change.
  tagged.title = "Real Title";
  EXPECT_TRUE(tagged.SameTrack(file));
  MprisTrack other = tagged;
  // The copy keeps the track id and the title, so the address alone makes this another track.
  other.url = "file:///music/03.flac";
  EXPECT_FALSE(other.SameTrack(tagged));
  MprisTrack stream;
  stream.url = "https://radio.example.org/live";
  stream.title = "Song One";
  MprisTrack next = stream;
  // The address of a stream stays the same from song to song and there is no track id here, so the
  // title is what tells the songs apart.
  next.title = "Song Two";
  EXPECT_FALSE(next.SameTrack(stream));
}

TEST(ParseMetadataTest, HugeValuesAreCapped) {
  QVariantMap m;
  m["xesam:title"] = QString(5000000, QLatin1Char('t'));
  m["xesam:artist"] = QStringList(1000, QStringLiteral("someone"));
  // 2 to the power of 40 has only zeros in its low 32 bits, so plain narrowing would give 0. The
  // number must be limited before it is narrowed, which gives 9999.
  m["xesam:trackNumber"] = qlonglong(1) << 40;
  // An overlong address is dropped, not cut like the title, because a shortened address would name
  // a different file.
  m["mpris:artUrl"] = QStringLiteral("file:///") + QString(20000, QLatin1Char('a'));
  const MprisTrack t = ParseMetadata(m);
  EXPECT_EQ(t.title.size(), kMaxTagChars);
  EXPECT_EQ(t.artists.size(), kMaxListItems);
  EXPECT_EQ(t.trackNumber, 9999u);
  EXPECT_TRUE(t.artUrl.isEmpty());
}

// An empty path means that the address is refused.
struct PathCase {
  const char* name;
  const char* url;
  const char* path;
};

class LocalPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(LocalPathTest, OnlyLocalAbsoluteFiles) {
  EXPECT_EQ(LocalPath(QString::fromUtf8(GetParam().url)), GetParam().path);
}

// Percent codes are decoded as UTF-8 bytes, so %C3%89 is one letter. The expected path is split
// after \x89 because the c of "cole" is a hex digit and would be read into the escape. A decoded
// NUL is refused since C file calls would stop there and open /music/a instead.
INSTANTIATE_TEST_SUITE_P(Addresses, LocalPathTest,
                         ::testing::Values(PathCase{"FileUrl", "file:///music/a%20b/%C3%89cole.flac",
                                                    "/music/a b/\xC3\x89"
                                                    "cole.flac"},
                                           PathCase{"Localhost", "file://localhost/music/a.flac", "/music/a.flac"},
                                           PathCase{"PlainPath", "/music/a.flac", "/music/a.flac"},
                                           PathCase{"OtherHost", "file://server/music/a.flac", ""},
                                           PathCase{"Http", "http://example.org/a.flac", ""},
                                           PathCase{"Relative", "music/a.flac", ""},
                                           PathCase{"EncodedNul", "file:///music/a%00.flac", ""},
                                           PathCase{"Empty", "", ""}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(DataUrlTest, OnlyBase64PicturesOfBoundedSize) {
  // The length is passed explicitly: eight bytes of PNG signature and four of filler make the 12
  // checked below. No real image follows, so the format is told from the signature.
  const QByteArray png("\x89PNG\r\n\x1a\n0000", 12);
  player::Artwork art = DataUrlArtwork(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
  EXPECT_EQ(art.format, OSType(FOUR_CHAR_CODE("PNGf")));
  EXPECT_EQ(art.bytes.size(), 12u);
  EXPECT_TRUE(DataUrlArtwork(QStringLiteral("data:text/plain;base64,aGVsbG8=")).Empty());             // not a picture
  EXPECT_TRUE(DataUrlArtwork(QStringLiteral("data:image/png,") + QString::fromLatin1(png)).Empty());  // not base64
  EXPECT_TRUE(DataUrlArtwork(QStringLiteral("data:image/png;base64,!!!!")).Empty());
  // Without a comma there is no data part at all, even though the type and the encoding are fine.
  EXPECT_TRUE(DataUrlArtwork(QStringLiteral("data:image/png;base64")).Empty());
}

TEST(LrcTest, TimeTagsAndHeadersGo) {
  const std::string lrc =
      "\xEF\xBB\xBF[ar:Someone]\n[ti:Song]\n[00:01.00]First line\n[00:05.50][01:05.50]Chorus <00:06.00>word\n\n"
      "[00:09]Last\n";
  // The byte order mark and the header lines vanish whole, the tags inside a line go too, and the
  // chorus with two times is written once. The blank line between verses stays, but the last line
  // break does not.
  EXPECT_EQ(LrcText(lrc), "First line\nChorus word\n\nLast");
  // Latin-1 text that is no UTF-8 still reads.
  EXPECT_EQ(LrcText("[00:01.00]Se\xF1or"), "Se\xC3\xB1or");
}

TEST(ReadSmallFileTest, RefusesWhatIsNotASmallRegularFile) {
  const std::string dir = testsupport::FreshDir("mpris-small-file");
  std::string bytes;
  EXPECT_FALSE(ReadSmallFile(dir, 100, &bytes));               // a folder
  EXPECT_FALSE(ReadSmallFile(dir + "/missing", 100, &bytes));  // nothing there
  EXPECT_FALSE(ReadSmallFile("/dev/zero", 100, &bytes));       // a device
  const std::string fifo = dir + "/fifo";
  // The folder must be fresh, as mkfifo fails on a name that exists. This is an ASSERT because
  // without the pipe the next check would pass merely for a missing file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain open
  // here would hang the test, not fail it.
  EXPECT_FALSE(ReadSmallFile(fifo, 100, &bytes));  // returns at once: no writer is waited for
  { std::ofstream(dir + "/big") << std::string(101, 'x'); }
  // The file holds 101 bytes, one over the limit, and is refused outright, not cut to 100.
  EXPECT_FALSE(ReadSmallFile(dir + "/big", 100, &bytes));
  { std::ofstream(dir + "/small") << "hello"; }
  ASSERT_TRUE(ReadSmallFile(dir + "/small", 100, &bytes));
  EXPECT_EQ(bytes, "hello");
}

// A followed demo file: the tags fill what the player leaves out, the song list is its album
// from the folder, artwork and lyrics come from the file.
TEST(MediaBuilderTest, CompletesAFollowedFileFromItsFolder) {
  const std::string file = testsupport::SourceDir() +
                           "/demo/The Quiet Tides/Harbour Lights/02 \xC3\x89"
                           "cole du Soir.flac";
  MprisTrack m;
  m.url = QUrl::fromLocalFile(QString::fromStdString(file)).toString();
  m.title = QStringLiteral("École du Soir (live)");
  // Taken as microseconds this is 34 ms, while the file gives the 34000 ms expected below.
  m.length_us = 34000;  // a wrong unit: the file's length wins
  MediaBuilder builder(false);
  const FollowedMedia media = builder.Build(m);
  // The player's title differs from the tag by its "(live)" and is kept; artist, album and number
  // were not sent and come from the file.
  EXPECT_EQ(media.track.title,
            "\xC3\x89"
            "cole du Soir (live)");
  EXPECT_EQ(media.track.artist, "The Quiet Tides");
  EXPECT_EQ(media.track.album, "Harbour Lights");
  EXPECT_EQ(media.track.trackNumber, 2u);
  EXPECT_EQ(media.track.duration_ms, 34000u);
  EXPECT_FALSE(media.track.lyrics.empty());
  ASSERT_EQ(media.album.tracks.size(), 4u);
  // The playing song's entry in the list carries the player's title as well, so the list and the
  // track agree.
  EXPECT_EQ(media.album.tracks[1].title, media.track.title);
  EXPECT_EQ(media.artwork.format, OSType(FOUR_CHAR_CODE("PNGf")));
  // A title that is only the file's name gives way to the tags.
  m.title = QStringLiteral("02 École du Soir.flac");
  EXPECT_EQ(builder.Build(m).track.title,
            "\xC3\x89"
            "cole du Soir");
}

TEST(MediaBuilderTest, WithoutAFileTheTrackIsItsOwnAlbumAndNetworkArtworkWaitsForPermission) {
  MprisTrack m;
  m.title = QStringLiteral("Stream");
  m.artUrl = QStringLiteral("https://example.org/cover.jpg");
  m.url = QStringLiteral("https://radio.example.org/live");
  // The flag is the permission for network artwork. Without it Build does not even pass the
  // address on; with it the address is handed back in networkArtUrl.
  FollowedMedia off = MediaBuilder(false).Build(m);
  EXPECT_EQ(off.album.tracks.size(), 1u);
  EXPECT_TRUE(off.networkArtUrl.isEmpty());
  EXPECT_TRUE(off.artwork.Empty());
  EXPECT_EQ(MediaBuilder(true).Build(m).networkArtUrl, m.artUrl);
}

TEST(MediaBuilderTest, LrcBesideAFileWithoutLyricsAndAFileArtUrl) {
  const std::string dir = testsupport::FreshDir("mpris-lrc");
  const std::string src = testsupport::SourceDir() + "/demo/Mira Holm/Paper Satellites/02 Orbit of a Teacup.mp3";
  // The song is copied so that lyrics with the same base name can lie beside it without touching
  // the demo folder.
  std::filesystem::copy_file(src, dir + "/song.mp3");
  { std::ofstream(dir + "/song.lrc") << "[00:01.00]Round and round\n"; }
  // Artwork named by the player wins over the file's own; a damaged one is passed over.
  { std::ofstream(dir + "/art.png") << "\x89PNG\r\n\x1a\nrest"; }
  MprisTrack m;
  m.url = QUrl::fromLocalFile(QString::fromStdString(dir + "/song.mp3")).toString();
  m.artUrl = QUrl::fromLocalFile(QString::fromStdString(dir + "/art.png")).toString();
  MediaBuilder builder(false);
  FollowedMedia media = builder.Build(m);
  EXPECT_EQ(media.track.lyrics, "Round and round");
  EXPECT_EQ(media.artwork.format, OSType(FOUR_CHAR_CODE("PNGf")));
  // A lyrics file is no picture, so the named artwork is refused. The result is empty, which also
  // shows that art.png, still in the folder, is not picked up unless it is named.
  m.artUrl = QUrl::fromLocalFile(QString::fromStdString(dir + "/song.lrc")).toString();
  EXPECT_TRUE(builder.Build(m).artwork.Empty());
}

}  // namespace
