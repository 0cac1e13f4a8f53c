// The track record, album, artwork and lyrics of a track another player plays: what its MPRIS
// metadata says, completed from the file it names (tags, embedded picture, a cover file or a
// .lrc file beside it) and from the other files of that folder for the song list.
#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

#include "player/library/Artwork.h"
#include "player/library/Track.h"
#include "player/mpris/MprisMetadata.h"

namespace player::mpris {

// Caps on what is read from files a peer names.
constexpr long long kMaxArtworkBytes = 16 * 1024 * 1024;
constexpr long long kMaxLyricsFileBytes = 1024 * 1024;
// A folder with more audio files than this gives no song list (the one track instead).
constexpr std::size_t kMaxFolderTracks = 400;

struct FollowedMedia {
  Track track;
  Album album;      // the track's album, the track among its tracks (at least the one track)
  Artwork artwork;  // empty when none was found (yet)
  // An http(s) artwork address still to be fetched (only when network artwork is allowed).
  QString networkArtUrl;
};

// The bytes of a regular file of at most maxBytes, or false (a missing file, a folder, a
// device or pipe, a file too big, a read error).
bool ReadSmallFile(const std::string& path, long long maxBytes, std::string* bytes);

// A picture in a data: URL ("data:image/png;base64,..."), or empty.  Only base64 data whose
// bytes are a picture we know counts.
Artwork DataUrlArtwork(const QString& url);
// A picture file named by a file:// URL or path, or empty.
Artwork FileArtwork(const std::string& path);

// The plain lines of an LRC lyrics file: time tags ("[01:02.50]") and header lines
// ("[ar:Someone]") go; the text stays.
std::string LrcText(const std::string& lrc);
// The lyrics in "NAME.lrc" beside a track file (the same name with .lrc), or empty.
std::string LrcLyricsBeside(const std::string& trackPath);

// Reads the tags of the audio files of a folder (not its sub-folders); the last folder read is
// kept, so the tracks of one album are read once.
class FolderTracks {
 public:
  const std::vector<Track>& Read(const std::string& folder);

 private:
  std::string m_Folder;
  std::vector<Track> m_Tracks;
};

class MediaBuilder {
 public:
  // With networkArtwork, http(s) artwork addresses are passed on for fetching; without, they
  // are ignored.
  explicit MediaBuilder(bool networkArtwork) : m_NetworkArtwork(networkArtwork) {}

  FollowedMedia Build(const MprisTrack& track);

 private:
  bool m_NetworkArtwork;
  FolderTracks m_Folders;
};

}  // namespace player::mpris
