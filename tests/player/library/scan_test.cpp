// The library scan against hostile files (each skipped and named once, for its own reason,
// without reading gigabytes), unreadable files and folders, oversized tags; albums grown batch
// by batch against albums grouped at once; and the scan's thread handing over folders as it
// reads them.
#include "player/library/LibraryScan.h"
#include "player/library/LibraryScanner.h"

#include <gtest/gtest.h>

#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The size is passed along, so zero bytes in the middle are written
// too, and the temporary stream is flushed and closed before the function returns, which lets
// Extend work on the finished file.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Makes the file `size` bytes long; what is added reads as zeros and takes no disk.
bool Extend(const std::string& path, off_t size) {
  // Opened without O_TRUNC: some cases write real bytes first and then call this to lengthen the
  // file, and those bytes have to stay.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  const bool ok = ftruncate(fd, size) == 0;
  close(fd);
  return ok;
}

// Three seconds of MPEG audio with a small ID3v2 tag and no VBR header, so that TagLib looks
// for the last frame from the end of the file to know its length.
std::string SmallMp3() { return ReadAll(MARLIVO_TEST_DATA_DIR "/library/damaged/untagged.mp3"); }

// The same length and seed give the same bytes on each run, since the output of mt19937 is fixed
// by the standard. That matters because random bytes can look like an MPEG frame by chance; a
// fixed seed keeps the outcome from changing between runs.
std::string Random(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(random());
  return s;
}

// An ID3v2.4 header claiming `size` bytes of tag.
std::string Id3Header(unsigned size) {
  // The zero bytes for revision and flags are appended one at a time, because a string made from a
  // literal would end at the first zero.
  std::string h = "ID3\x04";
  h += '\0';
  h += '\0';
  // The size is stored in four bytes of seven bits each, highest first, with the top bit clear.
  // 100000 becomes 0, 6, 13, 32 (6 * 16384 + 13 * 128 + 32), and 200 MB becomes 100, 0, 0, 0.
  // Sizes of 2^28 and above do not fit.
  for (int shift = 21; shift >= 0; shift -= 7) h += char((size >> shift) & 0x7F);
  return h;
}

// One bad file: how to make it, and the words that the scan's complaint about it has to contain.
struct HostileCase {
  const char* name;
  const char* file;
  // Makes the file at the path; false when this file system cannot hold it.
  std::function<bool(const std::string& path)> make;
  const char* reason;  // part of the line that names the file
};

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

// Rejection alone is not enough: the complaint must give the expected reason, so a file refused by
// some other check fails the test. The file name must also appear exactly once in the output.
TEST_P(HostileFile, IsSkippedAndNamedOnceForItsReason) {
  const HostileCase& c = GetParam();
  QTemporaryDir dir;
  const std::string path = dir.filePath(c.file).toStdString();
  // The file is made before the capture starts, so that only the output of ReadTrack is examined.
  if (!c.make(path)) GTEST_SKIP() << "this file system cannot hold " << c.file;
  player::Track track;
  testing::internal::CaptureStderr();
  const bool kept = player::ReadTrack(path, &track);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(kept) << "a " << track.duration_ms << " ms track";
  const std::size_t first = errors.find(c.file);
  ASSERT_NE(first, std::string::npos) << errors;
  // The search goes on one byte after the first hit, so another hit means a second mention.
  EXPECT_EQ(errors.find(c.file, first + 1), std::string::npos) << "named more than once:\n" << errors;
  EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
  EXPECT_NE(errors.find("skipped"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    ::testing::Values(HostileCase{"TextNamedMp3", "notes.mp3",
                                  [](const std::string& p) {
                                    WriteAll(p, "Shopping list: eggs, flour, a new pair of headphones.\n");
                                    return true;
                                  },
                                  "no MPEG audio frames"},
                      HostileCase{"RandomBytesNamedMp3", "noise.mp3",
                                  [](const std::string& p) {
                                    WriteAll(p, Random(256 * 1024, 11));
                                    return true;
                                  },
                                  "no MPEG audio frames"},
                      HostileCase{"ZeroLength", "nothing.mp3",
                                  [](const std::string& p) {
                                    WriteAll(p, "");
                                    return true;
                                  },
                                  "empty file"},
                      HostileCase{"Sparse4GBNamedMp3", "huge.mp3",
                                  [](const std::string& p) { return Extend(p, off_t(4) << 30); },
                                  "no MPEG audio frames"},
                      HostileCase{"TagThenText", "tagged text.mp3",
                                  [](const std::string& p) {
                                    // The tag is complete: it claims 16 bytes and 16 follow. The
                                    // text behind it starts at byte 26, so the file is refused for
                                    // lacking audio and not for a broken tag.
                                    WriteAll(p, Id3Header(16) + std::string(16, '\0') + std::string(4096, 'x'));
                                    return true;
                                  },
                                  "no MPEG audio frames"},
                      HostileCase{"TagLongerThanTheFile", "cut tag.mp3",
                                  [](const std::string& p) {
                                    // The claimed 100000 bytes take in the real frames that follow
                                    // the header, which leaves no audio outside the tag.
                                    WriteAll(p, Id3Header(100000) + SmallMp3());
                                    return true;
                                  },
                                  "runs to the end"},
                      HostileCase{"TagClaiming200MB", "big tag.mp3",
                                  [](const std::string& p) {
                                    // The file is then stretched to 200 MB and 4096 bytes, a
                                    // little more than header and tag need. The claim is therefore
                                    // true, and the size of the tag is the one thing left to
                                    // object to, unlike in the case before.
                                    WriteAll(p, Id3Header(200u << 20) + SmallMp3());
                                    return Extend(p, (off_t(200) << 20) + 4096);
                                  },
                                  "claims 200 MB"},
                      // Real frames at the start, then a gigabyte of nothing: TagLib would step back through
                      // all of it looking for the last frame.
                      HostileCase{"FramesThenAGigabyteOfNothing", "long silence.mp3",
                                  [](const std::string& p) {
                                    // The frames have to be written before the file is extended,
                                    // since WriteAll would cut it back to their length.
                                    WriteAll(p, SmallMp3());
                                    return Extend(p, off_t(1) << 30);
                                  },
                                  "reading stopped after 4096 reads"},
                      HostileCase{"TextNamedFlac", "notes.flac",
                                  [](const std::string& p) {
                                    WriteAll(p, "not a FLAC stream\n");
                                    return true;
                                  },
                                  "no FLAC stream marker"},
                      HostileCase{"RandomBytesNamedM4a", "noise.m4a",
                                  [](const std::string& p) {
                                    WriteAll(p, Random(64 * 1024, 12));
                                    return true;
                                  },
                                  "no MP4 box"},
                      HostileCase{"RandomBytesNamedOpus", "noise.opus",
                                  [](const std::string& p) {
                                    WriteAll(p, Random(64 * 1024, 13));
                                    return true;
                                  },
                                  "no Ogg page"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(LibraryScan, UnreadableFilesAndFoldersAreNamedAsUnreadable) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  fs::create_directories(root + "/good");
  fs::create_directories(root + "/locked folder");
  const std::string mp3 = SmallMp3();
  WriteAll(root + "/good/01 fine.mp3", mp3);
  WriteAll(root + "/good/02 locked.mp3", mp3);
  WriteAll(root + "/locked folder/01 inside.mp3", mp3);
  // Permissions are taken away last, once the files have been written.
  chmod((root + "/good/02 locked.mp3").c_str(), 0);
  chmod((root + "/locked folder").c_str(), 0);
  // Permissions do not bind the super-user: the scan runs without its capabilities.
  const int result = testsupport::RunUnprivileged([&] {
    testing::internal::CaptureStderr();
    const player::Library lib = player::ScanLibrary(root);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The outcome leaves the function as one int, so each check gets its own bit. 15 means that
    // all four hold; 11 would mean that the line about the locked file (4) is missing. The bits
    // are taken apart again below, each with its own message.
    int bits = 0;
    if (lib.TrackCount() == 1) bits |= 1;
    if (errors.find("locked folder: folder cannot be read (Permission denied)") != std::string::npos) bits |= 2;
    if (errors.find("02 locked.mp3: cannot be read (Permission denied)") != std::string::npos) bits |= 4;
    if (errors.find("not an audio file") == std::string::npos) bits |= 8;
    return bits;
  });
  // Restored before the skip and the checks, so that QTemporaryDir can list and delete the folder
  // whichever way the test ends. The locked file needs no such step, because deleting it depends
  // on the permissions of its folder.
  chmod((root + "/locked folder").c_str(), 0755);
  if (result < 0) GTEST_SKIP() << "cannot run without privileges here";
  EXPECT_TRUE(result & 1) << "the readable track is kept";
  EXPECT_TRUE(result & 2) << "the folder is named as unreadable";
  EXPECT_TRUE(result & 4) << "the file is named as unreadable";
  EXPECT_TRUE(result & 8) << "nothing unreadable is called \"not an audio file\"";
}

TEST(LibraryScan, TagTextIsKeptToAKilobyteOnACharacterBoundary) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("long.mp3").toStdString();
  TagLib::ID3v2::Tag tag;
  // Adds one UTF-8 text frame to the tag. The tag takes ownership of the frame, so it is not
  // deleted here. The id must have four characters, as that many are read from it.
  auto text = [&tag](const char* id, const std::string& value) {
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id, 4), TagLib::String::UTF8);
    frame->setText(TagLib::String(value, TagLib::String::UTF8));
    tag.addFrame(frame);
  };
  std::string accents;
  for (int i = 0; i < 40000; ++i) accents += "\xC3\xA9";  // é
  text("TIT2", "x" + accents);                            // odd, so that a cut at 1024 bytes falls inside a character
  text("TALB", std::string(100000, 'a'));
  const TagLib::ByteVector rendered = tag.render();
  std::string audio = SmallMp3();
  // Ten bytes of header plus the size of the tag. Reading the last size byte alone works as long
  // as that tag is shorter than 128 bytes, with the three higher size bytes at zero. The audio
  // then directly follows the new tag.
  audio.erase(0, 10 + std::size_t(audio[9]));  // the file's own small tag
  WriteAll(path, std::string(rendered.data(), rendered.size()) + audio);
  player::Track track;
  ASSERT_TRUE(player::ReadTrack(path, &track));
  // With a limit of 1024 bytes, "x" and 511 two-byte letters make 1023; one more letter would end
  // at 1025. An even length would mean that half a letter was kept.
  EXPECT_LE(track.title.size(), player::kMaxTagBytes);
  EXPECT_GE(track.title.size(), player::kMaxTagBytes - 1);
  EXPECT_EQ(track.title.size() % 2, 1u) << "cut inside a character";
  // One-byte characters can be cut anywhere, so here the limit is reached exactly.
  EXPECT_EQ(track.album, std::string(player::kMaxTagBytes, 'a'));
  // The length shows that the audio is still found behind about 180 KB of tag.
  EXPECT_GT(track.duration_ms, 2000u);
}

// Tracks of a few albums that sort close together: names differing in case, compilations,
// tracks without album, equal track numbers (the file name decides).
std::vector<player::Track> MixedTracks() {
  std::mt19937 random(5u);
  const char* const artists[] = {"abba", "ABBA", "Zed", "", "zed"};
  const char* const albums[] = {"Gold", "gold", "", "Silver"};
  std::vector<player::Track> tracks;
  // 300 tracks drawn from a handful of names give many ties and near ties. The index goes into the
  // path, so tracks that are otherwise equal can still be told apart in Order.
  for (int i = 0; i < 300; ++i) {
    player::Track t;
    t.artist = artists[random() % 5];
    t.album = albums[random() % 4];
    t.compilation = random() % 5 == 0;
    t.albumArtist = random() % 7 == 0 ? "Various" : "";
    t.discNumber = random() % 2;
    t.trackNumber = random() % 6;
    t.fileName = "f" + std::to_string(random() % 40) + ".mp3";
    t.path = "/m/" + std::to_string(i) + "/" + t.fileName;
    tracks.push_back(t);
  }
  return tracks;
}

// Flattens a library into lines that can be compared: a heading for each album, such as
// "[0Zed|Gold]", followed by the paths of its tracks. Two equal lists therefore have the same
// albums, in the same order, with the same tracks in each.
std::vector<std::string> Order(const player::Library& lib) {
  std::vector<std::string> out;
  for (const player::Album& a : lib.albums) {
    out.push_back("[" + std::to_string(a.compilation) + a.artist + "|" + a.title + "]");
    for (const player::Track& t : a.tracks) out.push_back(t.path);
  }
  return out;
}

TEST(LibraryScan, AlbumsGrownBatchByBatchAreTheAlbumsGroupedAtOnce) {
  const std::vector<player::Track> tracks = MixedTracks();
  player::Library atOnce;
  player::GroupAlbums(tracks, &atOnce);
  std::mt19937 random(9u);
  // The generator runs on from round to round, so the rounds split the same tracks at different
  // places.
  for (int round = 0; round < 5; ++round) {
    player::Library grown;
    std::size_t at = 0;
    while (at < tracks.size()) {
      // From 1 to 60 tracks, cut down to what is left: at 290 of 300, a draw of 45 becomes 10. The
      // minimum of 1 makes sure that the loop ends.
      const std::size_t n = std::min<std::size_t>(tracks.size() - at, 1 + random() % 60);
      player::AddToLibrary(
          std::vector<player::Track>(tracks.begin() + std::ptrdiff_t(at), tracks.begin() + std::ptrdiff_t(at + n)),
          &grown);
      at += n;
    }
    EXPECT_EQ(Order(grown), Order(atOnce)) << "round " << round;
  }
}

// A library of two albums, three files each: the scan's files 0-2 are the first album's.
class ScanThread : public ::testing::Test {
 protected:
  // The order in which directory_iterator lists files is unspecified, so the file numbers the
  // tests rely on have to come from the scan's own sorting and not from the order of copying.
  void SetUp() override {
    root = dir.path().toStdString();
    for (const char* album : {"Mira Holm/Paper Satellites", "Orla Finch/Untitled Sketches"}) {
      fs::create_directories(root + "/" + album);
      for (const auto& entry : fs::directory_iterator(std::string(MARLIVO_SOURCE_DIR "/demo/") + album))
        fs::copy_file(entry.path(), root + "/" + album + "/" + entry.path().filename().string());
    }
  }
  // The hook is static and outlives the test, while the one set below refers to local variables of
  // its test. It has to be cleared before another scan could call it.
  void TearDown() override { player::LibraryScan::SetBeforeFileHook(nullptr); }

  QTemporaryDir dir;
  std::string root;
};

TEST_F(ScanThread, HandsOverEachFolderWhileTheNextIsRead) {
  // The scan is held before its fourth file, the first of the second album.
  std::mutex mutex;
  std::condition_variable changed;
  // Two flags under one mutex: the hook sets held and waits for released, the test waits for held
  // and sets released. Because both sides wait on a flag, a notification sent before the other
  // side is waiting is not lost.
  bool held = false, released = false;
  player::LibraryScan::SetBeforeFileHook([&](std::size_t index, const std::string&) {
    if (index != 3) return;
    std::unique_lock<std::mutex> lock(mutex);
    held = true;
    changed.notify_all();
    // Waiting gives up the mutex, which lets the test take it to see held and later to set
    // released.
    changed.wait(lock, [&] { return released; });
  });
  player::LibraryScan scan(root);
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return held; });
  }
  // The first album's run is read by another reader, and the listing ends on its own thread.
  const std::vector<player::Track> first = scan.TakeFirst(3);
  EXPECT_TRUE(scan.TakeReady().empty()) << "the held run is not handed over";
  while (scan.progress().listing) std::this_thread::yield();
  // Copied while the scan is still held, so the numbers cannot move on: six files found, three
  // read.
  const player::LibraryScan::Progress progress = scan.progress();
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  // The assertions wait until the scan has been released. A failed ASSERT leaves the test at once,
  // and before the release it would leave a reader waiting in the hook.
  ASSERT_EQ(first.size(), 3u);
  for (const player::Track& t : first) EXPECT_EQ(t.album, "Paper Satellites");
  EXPECT_FALSE(progress.listing);
  EXPECT_FALSE(progress.finished);
  EXPECT_EQ(progress.found, 6u);
  EXPECT_EQ(progress.read, 3u);
  // Lyrics stay in the file until they are asked for.
  EXPECT_TRUE(first[0].lyrics.empty());
  EXPECT_TRUE(first[0].lyricsInFile);
  EXPECT_GT(player::ReadLyrics(first[0].path).size(), 1000u);

  // Returns what has not been handed over yet, here the second album; the three tracks taken
  // earlier do not come again. The count in progress() covers both.
  const std::vector<player::Track> rest = scan.TakeAll();
  ASSERT_EQ(rest.size(), 3u);
  for (const player::Track& t : rest) EXPECT_EQ(t.album, "Untitled Sketches");
  EXPECT_TRUE(scan.progress().finished);
  EXPECT_EQ(scan.progress().tracks, 6u);
  EXPECT_TRUE(scan.TakeReady().empty());
}

TEST_F(ScanThread, TakesExactlyTheFirstFilesWhenAskedTo) {
  player::LibraryScan scan(root);
  const std::vector<player::Track> two = scan.TakeFirst(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(fs::path(two[0].path).filename(), "01 Paper Satellites.mp3");
  EXPECT_EQ(fs::path(two[1].path).filename(), "02 Orbit of a Teacup.mp3");
  // The argument counts files from the start of the scan, not further tracks. Of the first four
  // files two have been taken already, so two more come back, and TakeAll is left with the last
  // two of six.
  EXPECT_EQ(scan.TakeFirst(4).size(), 2u);
  EXPECT_EQ(scan.TakeAll().size(), 2u);
}

}  // namespace
