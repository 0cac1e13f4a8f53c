// Tags are read through TagLib's property map, which gives the same names (TITLE,
// TRACKNUMBER, COMPILATION, LYRICS ...) for Xiph comments, ID3v2 frames and MP4 items.
#include "player/library/LibraryScanner.h"

#include "player/library/Artwork.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace player {

namespace {

namespace fs = std::filesystem;

// TagLib reports damaged data on its own; the scan prints one line of its own per file instead.
class QuietListener : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void SilenceTagLib() {
  static QuietListener listener;
  static bool installed = false;
  if (!installed) TagLib::setDebugListener(&listener);
  installed = true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

struct FormatInfo {
  const char* extension;
  OSType fileType;
  const char* kind;
};

const FormatInfo kFormats[] = {
    {".flac", FOUR_CHAR_CODE("FLAC"), "FLAC audio file"},
    {".ogg", FOUR_CHAR_CODE("OggS"), "Ogg Vorbis audio file"},
    {".oga", FOUR_CHAR_CODE("OggS"), "Ogg Vorbis audio file"},
    {".opus", FOUR_CHAR_CODE("OggS"), "Ogg Opus audio file"},
    {".mp3", FOUR_CHAR_CODE("MPG3"), "MPEG audio file"},
    {".m4a", FOUR_CHAR_CODE("M4A "), "AAC audio file"},
    {".mp4", FOUR_CHAR_CODE("M4A "), "AAC audio file"},
};

const FormatInfo* FormatFor(const std::string& path) {
  std::string ext = Lower(fs::path(path).extension().string());
  for (const FormatInfo& f : kFormats)
    if (ext == f.extension) return &f;
  return nullptr;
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

bool Before(const Track& a, const Track& b) {
  if (a.discNumber != b.discNumber) return a.discNumber < b.discNumber;
  if (a.trackNumber != b.trackNumber) return a.trackNumber < b.trackNumber;
  return a.fileName < b.fileName;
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

bool ReadTrack(const std::string& path, Track* track, FolderArtworkCache* folders) {
  SilenceTagLib();
  *track = Track{};
  track->path = path;
  track->fileName = fs::path(path).filename().string();
  const FormatInfo* format = FormatFor(path);
  if (format) {
    track->fileType = format->fileType;
    track->kind = format->kind;
  }
  std::error_code ec;
  track->size_bytes = fs::file_size(path, ec);
  if (ec || track->size_bytes == 0) {
    std::fprintf(stderr, "marlivo-player: %s: empty or unreadable file; skipped\n", path.c_str());
    return false;
  }
  TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Average);
  if (ref.isNull() || !ref.file() || !ref.file()->isValid()) {
    std::fprintf(stderr, "marlivo-player: %s: not an audio file that can be read; skipped\n", path.c_str());
    return false;
  }
  if (TagLib::AudioProperties* audio = ref.audioProperties()) {
    track->duration_ms = unsigned(std::max(0, audio->lengthInMilliseconds()));
    track->bitrate_kbps = unsigned(std::max(0, audio->bitrate()));
    track->sampleRate_hz = unsigned(std::max(0, audio->sampleRate()));
  }
  TagLib::PropertyMap map = ref.file()->properties();
  track->title = First(map, "TITLE");
  track->artist = First(map, "ARTIST");
  track->albumArtist = First(map, "ALBUMARTIST");
  track->album = First(map, "ALBUM");
  track->genre = First(map, "GENRE");
  track->composer = First(map, "COMPOSER");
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
    track->title = fs::path(path).stem().string();
    if (map.isEmpty())
      std::fprintf(stderr, "marlivo-player: %s: no tags; shown by its file name\n", path.c_str());
  }
  if (!EmbeddedArtwork(ref.file(), path).Empty()) {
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

void GroupAlbums(std::vector<Track> tracks, Library* library) {
  struct Key {
    bool compilation;
    std::string artist, title;
    bool operator<(const Key& o) const {
      // Compilations sort after the artists' albums; both by lower-case name.
      if (compilation != o.compilation) return !compilation;
      std::string a = Lower(artist), b = Lower(o.artist);
      if (a != b) return a < b;
      std::string t = Lower(title), u = Lower(o.title);
      if (t != u) return t < u;
      if (artist != o.artist) return artist < o.artist;
      return title < o.title;
    }
  };
  std::map<Key, Album> albums;
  for (Track& t : tracks) {
    Key key;
    key.compilation = t.compilation && !t.album.empty();
    key.title = t.album;
    key.artist = key.compilation ? std::string() : (!t.albumArtist.empty() ? t.albumArtist : t.artist);
    Album& album = albums[key];
    album.title = key.title;
    album.artist = key.artist;
    album.compilation = key.compilation;
    album.tracks.push_back(std::move(t));
  }
  library->albums.clear();
  for (auto& [key, album] : albums) {
    std::stable_sort(album.tracks.begin(), album.tracks.end(), Before);
    library->albums.push_back(std::move(album));
  }
}

Library ScanLibrary(const std::string& root) {
  Library library;
  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::path(root), ec);
  library.root = ec ? root : base.string();
  std::vector<std::string> paths;
  fs::recursive_directory_iterator it(library.root, fs::directory_options::skip_permission_denied, ec), end;
  if (ec) {
    std::fprintf(stderr, "marlivo-player: %s: cannot read the music folder\n", root.c_str());
    return library;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      std::fprintf(stderr, "marlivo-player: %s: cannot read part of the music folder\n", root.c_str());
      break;
    }
    std::error_code fileError;
    if (it->is_regular_file(fileError) && FormatFor(it->path().string())) paths.push_back(it->path().string());
  }
  std::sort(paths.begin(), paths.end());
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
