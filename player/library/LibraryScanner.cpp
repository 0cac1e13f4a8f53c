// Tags are read through TagLib's property map, which gives the same names (TITLE,
// TRACKNUMBER, COMPILATION, LYRICS ...) for Xiph comments, ID3v2 frames and MP4 items.
// TagLib itself accepts nearly anything as an MPEG file and searches a whole file for frames
// and tags, so every file's first bytes are checked here first and TagLib reads through a
// BoundedStream.
#include "player/library/LibraryScanner.h"

#include "player/library/Artwork.h"
#include "player/library/BoundedStream.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace player {

namespace {

namespace fs = std::filesystem;

// TagLib reports damaged data on its own; the scan prints one line of its own per file instead.
class QuietListener : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void SilenceTagLib() {
  // The scan's thread and the player's both read files.
  static std::once_flag once;
  std::call_once(once, [] {
    static QuietListener listener;
    TagLib::setDebugListener(&listener);
  });
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

enum class Container { Mpeg, Flac, Ogg, Mp4 };

struct FormatInfo {
  const char* extension;
  OSType fileType;
  const char* kind;
  Container container;
};

const FormatInfo kFormats[] = {
    {".flac", FOUR_CHAR_CODE("FLAC"), "FLAC audio file", Container::Flac},
    {".ogg", FOUR_CHAR_CODE("OggS"), "Ogg Vorbis audio file", Container::Ogg},
    {".oga", FOUR_CHAR_CODE("OggS"), "Ogg Vorbis audio file", Container::Ogg},
    {".opus", FOUR_CHAR_CODE("OggS"), "Ogg Opus audio file", Container::Ogg},
    {".mp3", FOUR_CHAR_CODE("MPG3"), "MPEG audio file", Container::Mpeg},
    {".m4a", FOUR_CHAR_CODE("M4A "), "AAC audio file", Container::Mp4},
    {".mp4", FOUR_CHAR_CODE("M4A "), "AAC audio file", Container::Mp4},
};

const FormatInfo* FormatFor(const std::string& path) {
  std::string ext = Lower(fs::path(path).extension().string());
  for (const FormatInfo& f : kFormats)
    if (ext == f.extension) return &f;
  return nullptr;
}

// ---- The first bytes of a file.

// How much of a file's start is looked at for MPEG frames after its ID3v2 tag; encoders put
// the first frame right there, or after a little padding.
constexpr std::size_t kFrameSearch = 64 * 1024;
// Room for the frames that confirm the first one (the longest frame is under 2 KB).
constexpr std::size_t kFrameSlack = 8 * 1024;

// Reads up to `size` bytes at `offset`; what was read.
std::string ReadAt(int fd, std::size_t size, off_t offset) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, bytes.data() + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

// The size of the ID3v2 tag (header and footer included) at the start of `b`, 0 when there is
// none, -1 when the header is damaged.
long long Id3v2Size(const std::string& b) {
  if (b.size() < 10 || b.compare(0, 3, "ID3") != 0) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  if (u[3] == 0xFF || u[4] == 0xFF || (u[6] | u[7] | u[8] | u[9]) & 0x80) return -1;
  const long long body = (static_cast<long long>(u[6]) << 21) | (static_cast<long long>(u[7]) << 14) |
                         (static_cast<long long>(u[8]) << 7) | u[9];
  return 10 + body + ((u[5] & 0x10) ? 10 : 0);
}

// The length of the MPEG audio frame whose header starts at p (four bytes), or 0 when those
// bytes are no frame header.  *kind is what stays the same from frame to frame of one stream
// (version, layer, sample rate).
std::size_t MpegFrameLength(const unsigned char* p, unsigned* kind) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
  const int version = (p[1] >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
  const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I, 0: reserved
  const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static const int kBitrates[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, layer I
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // layer II
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},     // layer III
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 and 2.5, I
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // II
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};        // III
  static const int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const bool mpeg1 = version == 3;
  const int layerIndex = 3 - layer;  // 0: I, 1: II, 2: III
  const long bitrate = kBitrates[mpeg1 ? 0 : 1][layerIndex][bitrateIndex] * 1000L;
  const long rate = kRates[version][rateIndex];
  *kind = (unsigned(p[1]) & 0xFEu) << 8 | (unsigned(p[2]) & 0x0Cu);
  if (layerIndex == 0) return std::size_t((12 * bitrate / rate + padding) * 4);
  if (layerIndex == 2 && !mpeg1) return std::size_t(72 * bitrate / rate + padding);
  return std::size_t(144 * bitrate / rate + padding);
}

// Whether `b` holds MPEG audio within its first kFrameSearch bytes: three frames in a row of
// one stream (random bytes look like one frame header every few kilobytes, but hardly ever
// like three), or frames up to the end of the file (`b` is all there is) or up to a tag there.
bool HasMpegFrames(const std::string& b, bool wholeRest) {
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t search = std::min(b.size(), kFrameSearch);
  for (std::size_t i = 0; i + 4 <= search; ++i) {
    unsigned kind = 0;
    std::size_t length = MpegFrameLength(u + i, &kind);
    if (length < 4) continue;
    std::size_t at = i + length;
    int frames = 1;
    while (frames < 3) {
      if (at + 4 > b.size()) {
        if (wholeRest && at >= b.size()) return true;
        break;
      }
      if (b.compare(at, 3, "TAG") == 0 || b.compare(at, 8, "APETAGEX") == 0) return true;
      unsigned nextKind = 0;
      const std::size_t next = MpegFrameLength(u + at, &nextKind);
      if (next < 4 || nextKind != kind) break;
      at += next;
      ++frames;
    }
    if (frames == 3) return true;
  }
  return false;
}

bool IsMp4Box(const std::string& b) {
  if (b.size() < 8) return false;
  static const char* const kTypes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide"};
  for (const char* type : kTypes)
    if (b.compare(4, 4, type) == 0) return true;
  return false;
}

// LooksLikeAudio, with the file's size.
bool CheckStart(const std::string& path, const FormatInfo& format, unsigned long long* size, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "cannot be read (not a regular file)";
    return false;
  }
  *size = (unsigned long long)st.st_size;
  if (st.st_size == 0) {
    *why = "empty file";
    return false;
  }
  std::string head = ReadAt(fd, 16, 0);
  if (head.empty()) {
    *why = std::string("cannot be read (") + std::strerror(errno ? errno : EIO) + ")";
    return false;
  }
  // MPEG and FLAC files may begin with an ID3v2 tag.
  long long tagEnd = 0;
  if (format.container == Container::Mpeg || format.container == Container::Flac) {
    tagEnd = Id3v2Size(head);
    if (tagEnd < 0) {
      *why = "not an audio file (a damaged ID3v2 tag header)";
      return false;
    }
    if (tagEnd >= st.st_size) {
      *why = "not an audio file (its ID3v2 tag runs to the end, with no audio after it)";
      return false;
    }
    if ((unsigned long long)tagEnd > ReadLimits().bytes) {
      *why = "not read (its ID3v2 tag claims " + std::to_string(tagEnd >> 20) + " MB, more than any track's tags need)";
      return false;
    }
  }
  switch (format.container) {
    case Container::Mpeg: {
      const std::string frames = ReadAt(fd, kFrameSearch + kFrameSlack, off_t(tagEnd));
      if (HasMpegFrames(frames, off_t(tagEnd) + off_t(frames.size()) >= st.st_size)) return true;
      *why = "not an audio file (no MPEG audio frames at its start)";
      return false;
    }
    case Container::Flac:
      if (ReadAt(fd, 4, off_t(tagEnd)) == "fLaC") return true;
      *why = "not an audio file (no FLAC stream marker at its start)";
      return false;
    case Container::Ogg:
      if (head.size() >= 5 && head.compare(0, 4, "OggS") == 0 && head[4] == '\0') return true;
      *why = "not an audio file (no Ogg page at its start)";
      return false;
    case Container::Mp4:
      if (IsMp4Box(head)) return true;
      *why = "not an audio file (no MP4 box at its start)";
      return false;
  }
  return false;
}

// ---- Tags.

// Text cut to kMaxTagBytes, on a UTF-8 character boundary.
std::string Bounded(std::string text) {
  if (text.size() <= kMaxTagBytes) return text;
  std::size_t n = kMaxTagBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  text.shrink_to_fit();
  return text;
}

// The first value of a property as UTF-8, or "".
std::string First(const TagLib::PropertyMap& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->second.isEmpty()) return {};
  return it->second.front().to8Bit(true);
}

// Lyrics may come keyed "LYRICS" or "LYRICS:<description>" (ID3v2 USLT with a description).
std::string Lyrics(const TagLib::PropertyMap& map) {
  std::string text = First(map, "LYRICS");
  if (!text.empty()) return text;
  text = First(map, "UNSYNCEDLYRICS");
  if (!text.empty()) return text;
  for (const auto& [key, values] : map)
    if (key.startsWith("LYRICS") && !values.isEmpty()) return values.front().to8Bit(true);
  return {};
}

unsigned Year(const std::string& date) {
  // "2019", "2019-05-01", "2019/05": the leading digits.
  std::size_t i = 0;
  while (i < date.size() && std::isspace(static_cast<unsigned char>(date[i]))) ++i;
  unsigned year = 0;
  int digits = 0;
  while (i < date.size() && std::isdigit(static_cast<unsigned char>(date[i])) && digits < 5) {
    year = year * 10 + unsigned(date[i++] - '0');
    ++digits;
  }
  return year > 65535 ? 0 : year;
}

bool Truthy(const std::string& s) {
  std::string v = Lower(s);
  return v == "1" || v == "true" || v == "yes";
}

// ---- Album order.

bool Before(const Track& a, const Track& b) {
  if (a.discNumber != b.discNumber) return a.discNumber < b.discNumber;
  if (a.trackNumber != b.trackNumber) return a.trackNumber < b.trackNumber;
  return a.fileName < b.fileName;
}

// Compares as Lower(a) against Lower(b) would, without making the copies.
int CompareLower(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Artists' albums before the compilations, both by lower-case name; the exact names decide
// between names that differ only in case, so that each album has a place of its own.
bool AlbumBefore(const Album& a, const Album& b) {
  if (a.compilation != b.compilation) return !a.compilation;
  if (int c = CompareLower(a.artist, b.artist)) return c < 0;
  if (int c = CompareLower(a.title, b.title)) return c < 0;
  if (a.artist != b.artist) return a.artist < b.artist;
  return a.title < b.title;
}

const char* StopReason(BoundedStream::Stop stop, const ReadLimits& limits, char* buffer, std::size_t size) {
  if (stop == BoundedStream::Stop::Bytes)
    std::snprintf(buffer, size, "reading stopped after %llu MB, more than any track's tags need", limits.bytes >> 20);
  else if (stop == BoundedStream::Stop::Reads)
    std::snprintf(buffer, size, "reading stopped after %lu reads, more than any track needs", limits.reads);
  else
    std::snprintf(buffer, size, "reading stopped after %d ms, longer than any track may take", limits.milliseconds);
  return buffer;
}

}  // namespace

std::size_t Library::TrackCount() const {
  std::size_t n = 0;
  for (const Album& a : albums) n += a.tracks.size();
  return n;
}

void ParseNumberPair(const std::string& text, unsigned* number, unsigned* total) {
  auto readNumber = [&](std::size_t& i, bool* any) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    unsigned long value = 0;
    *any = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value = std::min<unsigned long>(value * 10 + unsigned(text[i++] - '0'), 9999);
      *any = true;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return unsigned(value);
  };
  std::size_t i = 0;
  bool any = false;
  unsigned n = readNumber(i, &any);
  if (number) *number = any ? n : 0;
  if (i < text.size() && text[i] == '/') {
    ++i;
    unsigned t = readNumber(i, &any);
    if (any && total) *total = t;
  }
}

bool LooksLikeAudio(const std::string& path, std::string* why) {
  const FormatInfo* format = FormatFor(path);
  std::string reason;
  unsigned long long size = 0;
  if (!format)
    reason = "not a kind of file the player reads";
  else if (CheckStart(path, *format, &size, &reason))
    return true;
  if (why) *why = reason;
  return false;
}

bool ReadTrack(const std::string& path, Track* track, FolderArtworkCache* folders, const ReadLimits& limits) {
  SilenceTagLib();
  *track = Track{};
  track->path = path;
  track->fileName = fs::path(path).filename().string();
  const FormatInfo* format = FormatFor(path);
  std::string why;
  if (!format) {
    std::fprintf(stderr, "marlivo-player: %s: not a kind of file the player reads; skipped\n", path.c_str());
    return false;
  }
  track->fileType = format->fileType;
  track->kind = format->kind;
  if (!CheckStart(path, *format, &track->size_bytes, &why)) {
    std::fprintf(stderr, "marlivo-player: %s: %s; skipped\n", path.c_str(), why.c_str());
    return false;
  }
  BoundedStream stream(path, limits.bytes, limits.reads, limits.milliseconds, limits.cancel);
  TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Average);
  // What TagLib found once a limit was reached may be anything: the file is left out.
  auto stoppedEarly = [&] {
    if (stream.stopped() == BoundedStream::Stop::None) return false;
    char reason[128];
    if (stream.stopped() != BoundedStream::Stop::Cancelled)
      std::fprintf(stderr, "marlivo-player: %s: %s; skipped\n", path.c_str(),
                   StopReason(stream.stopped(), limits, reason, sizeof reason));
    return true;
  };
  if (stoppedEarly()) return false;
  if (ref.isNull() || !ref.file() || !ref.file()->isValid()) {
    std::fprintf(stderr, "marlivo-player: %s: not an audio file that can be read; skipped\n", path.c_str());
    return false;
  }
  if (TagLib::AudioProperties* audio = ref.audioProperties()) {
    track->duration_ms = unsigned(std::max(0, audio->lengthInMilliseconds()));
    track->bitrate_kbps = unsigned(std::max(0, audio->bitrate()));
    track->sampleRate_hz = unsigned(std::max(0, audio->sampleRate()));
  }
  // A file whose frames give no playing time is no track to play: the plug-in would take every
  // such file for the same track.
  if (track->duration_ms == 0) {
    std::fprintf(stderr, "marlivo-player: %s: not an audio file (no playing time in it); skipped\n", path.c_str());
    return false;
  }
  TagLib::PropertyMap map = ref.file()->properties();
  track->title = Bounded(First(map, "TITLE"));
  track->artist = Bounded(First(map, "ARTIST"));
  track->albumArtist = Bounded(First(map, "ALBUMARTIST"));
  track->album = Bounded(First(map, "ALBUM"));
  track->genre = Bounded(First(map, "GENRE"));
  track->composer = Bounded(First(map, "COMPOSER"));
  track->lyrics = Lyrics(map);
  track->year = Year(First(map, "DATE"));
  ParseNumberPair(First(map, "TRACKNUMBER"), &track->trackNumber, &track->trackCount);
  for (const char* key : {"TRACKTOTAL", "TOTALTRACKS"}) {
    std::string t = First(map, key);
    if (!t.empty()) ParseNumberPair(t, &track->trackCount, nullptr);
  }
  ParseNumberPair(First(map, "DISCNUMBER"), &track->discNumber, &track->discCount);
  for (const char* key : {"DISCTOTAL", "TOTALDISCS"}) {
    std::string t = First(map, key);
    if (!t.empty()) ParseNumberPair(t, &track->discCount, nullptr);
  }
  track->compilation = Truthy(First(map, "COMPILATION"));
  if (track->title.empty()) {
    track->title = Bounded(fs::path(path).stem().string());
    if (map.isEmpty()) std::fprintf(stderr, "marlivo-player: %s: no tags; shown by its file name\n", path.c_str());
  }
  const bool embedded = !EmbeddedArtwork(ref.file(), path).Empty();
  if (stoppedEarly()) return false;
  if (embedded) {
    track->artwork = ArtworkSource::Embedded;
  } else {
    std::string folder = fs::path(path).parent_path().string();
    if (!folders) {
      track->artworkPath = FolderArtworkPath(path);
    } else {
      auto it = folders->find(folder);
      if (it == folders->end()) it = folders->emplace(folder, FolderArtworkPath(path)).first;
      track->artworkPath = it->second;
    }
    if (!track->artworkPath.empty()) track->artwork = ArtworkSource::FolderFile;
  }
  return true;
}

std::string ReadLyrics(const std::string& path) {
  SilenceTagLib();
  std::string why;
  if (!LooksLikeAudio(path, &why)) return {};
  const ReadLimits limits;
  BoundedStream stream(path, limits.bytes, limits.reads, limits.milliseconds, nullptr);
  TagLib::FileRef ref(&stream, false);
  if (stream.stopped() != BoundedStream::Stop::None || ref.isNull() || !ref.file() || !ref.file()->isValid()) return {};
  return Lyrics(ref.file()->properties());
}

std::vector<std::string> ListMusicFiles(const std::string& root, std::string* canonicalRoot,
                                        const std::function<void(const std::vector<std::string>&)>& folderFiles,
                                        const std::atomic<bool>* cancel) {
  std::vector<std::string> all;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(root), ec);
  const std::string top = ec ? root : base.string();
  if (canonicalRoot) *canonicalRoot = top;
  auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
  // Depth first, without following links to folders (a link back up would never end).
  std::vector<fs::path> folders{fs::path(top)};
  while (!folders.empty() && !cancelled()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::vector<fs::path> inside;
    std::vector<std::string> files;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
      if (folder == fs::path(top))
        std::fprintf(stderr, "marlivo-player: %s: cannot read the music folder (%s)\n", root.c_str(),
                     ec.message().c_str());
      else
        std::fprintf(stderr, "marlivo-player: %s: folder cannot be read (%s); skipped\n", folder.c_str(),
                     ec.message().c_str());
      continue;
    }
    for (; it != end; it.increment(ec)) {
      if (ec) {
        std::fprintf(stderr, "marlivo-player: %s: folder cannot be read to its end (%s)\n", folder.c_str(),
                     ec.message().c_str());
        break;
      }
      // The entry's type comes with the folder's listing; only links cost a look of their own.
      std::error_code typeError;
      if (!it->is_symlink(typeError) && it->is_directory(typeError)) {
        inside.push_back(it->path());
        continue;
      }
      if (!FormatFor(it->path().string())) continue;
      const bool regular = it->is_regular_file(typeError);
      if (typeError)
        std::fprintf(stderr, "marlivo-player: %s: cannot be read (%s); skipped\n", it->path().c_str(),
                     typeError.message().c_str());
      else if (regular)
        files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    if (!files.empty() && folderFiles) folderFiles(files);
    all.insert(all.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    // Sub-folders after the folder's own files, in name order (the stack gives them back
    // reversed).
    std::sort(inside.begin(), inside.end());
    for (auto f = inside.rbegin(); f != inside.rend(); ++f) folders.push_back(std::move(*f));
  }
  return all;
}

void AddToLibrary(std::vector<Track> tracks, Library* library) {
  std::vector<Album>& albums = library->albums;
  auto albumOf = [](const Track& t) {
    Album a;
    a.compilation = t.compilation && !t.album.empty();
    a.title = t.album;
    a.artist = a.compilation ? std::string() : (!t.albumArtist.empty() ? t.albumArtist : t.artist);
    return a;
  };
  // The new albums first, so that album places stay put while the tracks go in.
  for (const Track& t : tracks) {
    Album probe = albumOf(t);
    auto it = std::lower_bound(albums.begin(), albums.end(), probe, AlbumBefore);
    if (it == albums.end() || AlbumBefore(probe, *it)) albums.insert(it, std::move(probe));
  }
  // Each album's new tracks go at its end, then are sorted and merged into place: one sort per
  // album and batch, where inserting one by one would move a large album's tracks every time.
  std::map<std::size_t, std::size_t> grown;  // album index, its tracks before this batch
  for (Track& t : tracks) {
    const auto it = std::lower_bound(albums.begin(), albums.end(), albumOf(t), AlbumBefore);
    const std::size_t index = std::size_t(it - albums.begin());
    grown.emplace(index, it->tracks.size());
    it->tracks.push_back(std::move(t));
  }
  for (const auto& [index, before] : grown) {
    std::vector<Track>& list = albums[index].tracks;
    const auto middle = list.begin() + std::ptrdiff_t(before);
    std::stable_sort(middle, list.end(), Before);
    // Tracks that come after the album's others (the usual case: a folder read in name order)
    // need no merge, which would move every track of the album.
    if (middle != list.begin() && Before(*middle, *(middle - 1)))
      std::inplace_merge(list.begin(), middle, list.end(), Before);
  }
}

void GroupAlbums(std::vector<Track> tracks, Library* library) {
  library->albums.clear();
  AddToLibrary(std::move(tracks), library);
}

Library ScanLibrary(const std::string& root) {
  Library library;
  const std::vector<std::string> paths = ListMusicFiles(root, &library.root);
  std::vector<Track> tracks;
  FolderArtworkCache folders;
  for (const std::string& path : paths) {
    Track track;
    if (ReadTrack(path, &track, &folders)) tracks.push_back(std::move(track));
  }
  GroupAlbums(std::move(tracks), &library);
  return library;
}

}  // namespace player
