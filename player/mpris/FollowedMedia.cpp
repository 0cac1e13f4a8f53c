/*
 * Builds the full record of one track from a player's metadata and the files that metadata points
 * to. Build reads the named file's tags, lays the player's non-empty fields over them, then
 * derives lyrics, album list and artwork from the result, so its later steps depend on the earlier
 * ones. Picture and lyrics files named by address or path go through ReadSmallFile, which bounds
 * their size. A source that fails gives an empty value, which lets the next one be tried. The last
 * folder read is kept between builds without a lock, so builds on one MediaBuilder must not
 * overlap.
 */
#include "player/mpris/FollowedMedia.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "player/library/LibraryScanner.h"

namespace player::mpris {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const QString& s) { return s.toStdString(); }

std::string Joined(const QStringList& names) { return Utf8(names.join(QStringLiteral(", "))); }

bool IsAudioName(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  // The cast to unsigned char is needed: std::tolower is undefined for a negative char, such as a
  // byte of a UTF-8 name.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".flac" || ext == ".ogg" || ext == ".oga" || ext == ".opus" || ext == ".mp3" || ext == ".m4a" ||
         ext == ".mp4" || ext == ".aac";
}

// stat follows symbolic links, so a link to a regular file passes while a folder, pipe or device
// does not.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Text of a file whose encoding nobody declared: UTF-8 when it is valid UTF-8, else Latin-1.
std::string TextOf(const std::string& bytes) {
  // Stateless makes a sequence cut off at the end an error instead of something kept for a next
  // call, so such text falls back to Latin-1 too.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (utf8.hasError()) text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return Utf8(CleanText(text, kMaxLyricsChars, true));
}

}  // namespace

bool ReadSmallFile(const std::string& path, long long maxBytes, std::string* bytes) {
  if (path.empty()) return false;
  // O_NONBLOCK: a pipe or device a peer names must not hang the frame loop on open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  // The check is made on the open descriptor, so the file tested is the file read even when the
  // name is changed meanwhile. An empty file counts as a failure.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > maxBytes) {
    ::close(fd);
    return false;
  }
  bytes->assign(std::size_t(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
    // Ends the loop when the file has shrunk since fstat; the buffer is then cut to the bytes that
    // came.
    if (n <= 0) break;
    done += std::size_t(n);
  }
  ::close(fd);
  bytes->resize(done);
  return done > 0;
}

Artwork DataUrlArtwork(const QString& url) {
  Artwork art;
  if (url.size() > kMaxDataUrlChars || !url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return art;
  const qsizetype comma = url.indexOf(QLatin1Char(','));
  if (comma < 0 || comma > 256) return art;
  // For "data:image/png;base64,AAAA" the comma is at 21, so this takes 16 characters from 5:
  // "image/png;base64".
  const QString header = url.mid(5, comma - 5);
  if (!header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) return art;
  const QByteArray text = QStringView(url).mid(comma + 1).toLatin1();
  // With the abort option one illegal character fails the whole decoding; the default would skip
  // it and go on.
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kMaxArtworkBytes) return art;
  std::string bytes(decoded.decoded.constData(), std::size_t(decoded.decoded.size()));
  // The type comes from the bytes alone; the one named in the header is not looked at.
  const OSType format = PictureFormat(bytes);
  if (format == 0) return art;
  art.bytes = std::move(bytes);
  art.format = format;
  return art;
}

Artwork FileArtwork(const std::string& path) {
  Artwork art;
  std::string bytes;
  if (!ReadSmallFile(path, kMaxArtworkBytes, &bytes)) return art;
  const OSType format = PictureFormat(bytes);
  if (format == 0) return art;
  art.bytes = std::move(bytes);
  art.format = format;
  return art;
}

std::string LrcText(const std::string& lrc) {
  // A line may carry several tags: "[00:12.5][01:02.50]Hello" becomes "Hello", once, at its place
  // in the file.
  static const QRegularExpression timeTag(QStringLiteral("\\[\\d{1,3}:\\d{1,2}(?:[.:]\\d{1,3})?\\]"));
  static const QRegularExpression wordTag(QStringLiteral("<\\d{1,3}:\\d{1,2}(?:[.:]\\d{1,3})?>"));
  // Only a line that is nothing but a header is dropped; "[ar:Someone] la" stays. A time tag
  // cannot match, as its name part would be digits.
  static const QRegularExpression header(QStringLiteral("^\\s*\\[[A-Za-z#]+:[^\\]]*\\]\\s*$"));
  const QString text = QString::fromStdString(TextOf(lrc));
  QStringList out;
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (header.match(line).hasMatch()) continue;
    line.remove(timeTag);
    line.remove(wordTag);
    // Trimming also takes a carriage return left by the split on '\n'. Empty lines between verses
    // are kept; those at either end go below.
    out << line.trimmed();
  }
  while (!out.isEmpty() && out.first().isEmpty()) out.removeFirst();
  while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
  return Utf8(out.join(QLatin1Char('\n')));
}

std::string LrcLyricsBeside(const std::string& trackPath) {
  if (trackPath.empty()) return {};
  fs::path lrc(trackPath);
  lrc.replace_extension(".lrc");
  std::string bytes;
  if (!ReadSmallFile(lrc.string(), kMaxLyricsFileBytes, &bytes)) return {};
  return LrcText(bytes);
}

const std::vector<Track>& FolderTracks::Read(const std::string& folder) {
  // The folder's name is the whole cache key: files changed in it are noticed only after another
  // folder has been read. A folder over the cap is remembered as empty, and so not walked again.
  if (folder == m_Folder) return m_Tracks;
  m_Folder = folder;
  m_Tracks.clear();
  std::vector<std::string> paths;
  std::error_code ec;
  // With error codes in the constructor and in increment, a folder that cannot be opened gives no
  // paths and an error on the way ends the walk with those found so far.
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError) || !IsAudioName(it->path().filename().string())) continue;
    paths.push_back(it->path().string());
    // A huge folder is no album; the caller shows the one track.
    if (paths.size() > kMaxFolderTracks) return m_Tracks;
  }
  // Directory order is unspecified; sorting gives the same order at each reading.
  std::sort(paths.begin(), paths.end());
  FolderArtworkCache images;
  for (const std::string& path : paths) {
    Track track;
    if (ReadTrack(path, &track, &images)) m_Tracks.push_back(std::move(track));
  }
  return m_Tracks;
}

FollowedMedia MediaBuilder::Build(const MprisTrack& m) {
  FollowedMedia media;
  Track& t = media.track;
  const std::string path = LocalPath(m.url);
  Track file;
  bool haveFile = false;
  if (IsRegularFile(path)) {
    // The canonical path, so the track is found among its folder's tracks.
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
    haveFile = ReadTrack(ec ? path : canonical.string(), &file);
  }
  // `file` stays as it was read, since the lyrics, folder and artwork steps below need the file's
  // own path; only `t` takes the player's values.
  if (haveFile) t = file;
  // What the followed player shows wins; the file fills what it leaves out.
  auto take = [](std::string* field, const std::string& value) {
    if (!value.empty()) *field = value;
  };
  // Players name a file by its file name until they have read its tags (mpv does): the tags win.
  const std::string title = Utf8(m.title);
  // For "/m/song.mp3" both "song.mp3" and "song" count as a file name.
  const bool fileName =
      haveFile && (title == fs::path(path).filename().string() || title == fs::path(path).stem().string());
  if (!fileName) take(&t.title, title);
  take(&t.artist, Joined(m.artists));
  take(&t.albumArtist, Joined(m.albumArtists));
  take(&t.album, Utf8(m.album));
  take(&t.genre, Joined(m.genres));
  take(&t.composer, Joined(m.composers));
  // Zero means the player did not tell the number, so the file's value stays.
  if (m.trackNumber) t.trackNumber = m.trackNumber;
  if (m.discNumber) t.discNumber = m.discNumber;
  if (m.year) t.year = m.year;
  // A length read from the file is exact; the player's may be in the wrong unit or missing.
  if (!haveFile || t.duration_ms == 0)
    t.duration_ms = m.length_us > 0 ? unsigned(std::min<qint64>(m.length_us / 1000, 0xFFFFFFFFll)) : 0;
  if (t.title.empty()) {
    if (!path.empty())
      t.title = fs::path(path).stem().string();
    else if (!m.url.isEmpty())
      t.title = Utf8(CleanText(QUrl(m.url).fileName(), kMaxTagChars));
  }
  if (!path.empty()) {
    t.path = haveFile ? file.path : path;
    t.fileName = fs::path(path).filename().string();
  }
  // Lyrics: the player's own text, else the file's tag, else a .lrc file beside it.
  if (!m.lyrics.isEmpty()) t.lyrics = Utf8(m.lyrics);
  if (t.lyrics.empty() && haveFile) t.lyrics = LrcLyricsBeside(file.path);

  // The song list: the album among the tags of the folder's files, else the one track.
  media.album.title = t.album;
  media.album.artist = t.compilation ? std::string() : (!t.albumArtist.empty() ? t.albumArtist : t.artist);
  media.album.compilation = t.compilation;
  if (haveFile && !t.album.empty()) {
    Library folder;
    GroupAlbums(m_Folders.Read(fs::path(file.path).parent_path().string()), &folder);
    for (Album& album : folder.albums) {
      // Matching by path works because file.path was made canonical before its folder was taken
      // from it.
      auto it = std::find_if(album.tracks.begin(), album.tracks.end(),
                             [&](const Track& other) { return other.path == file.path; });
      if (it == album.tracks.end()) continue;
      *it = t;
      // The entry found now holds `t`, so the list shows the player's fields for this track and
      // the file tags for the others.
      media.album.tracks = album.tracks;
      media.album.compilation = album.compilation;
      break;
    }
  }
  // Reached without a file, without an album name, for a folder over the cap, or when the track
  // was not found in it.
  if (media.album.tracks.empty()) media.album.tracks.push_back(t);
  if (t.trackCount == 0 && media.album.tracks.size() > 1) t.trackCount = unsigned(media.album.tracks.size());

  // Artwork: the player's address first (file:// and data:, http(s) when allowed), else the
  // file's embedded picture or the cover file beside it.
  const QString& art = m.artUrl;
  if (art.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
    media.artwork = DataUrlArtwork(art);
  } else if (art.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
             art.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    if (m_NetworkArtwork) media.networkArtUrl = art;
  } else if (!art.isEmpty()) {
    media.artwork = FileArtwork(LocalPath(art));
  }
  // This also runs while a network address is waiting to be fetched, so the file's picture is
  // already in place if that fetch fails.
  if (media.artwork.Empty() && haveFile) media.artwork = LoadArtwork(file);
  return media;
}

}  // namespace player::mpris
