// The player's music library: tracks as read from their tags, grouped into albums.
#pragma once

#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

namespace player {

// Where a track's artwork comes from.
enum class ArtworkSource { None, Embedded, FolderFile };

struct Track {
  std::string path;      // absolute file path
  std::string fileName;  // the last path component
  // Tag text, UTF-8.
  std::string title;
  std::string artist;
  std::string albumArtist;
  std::string album;
  std::string genre;
  std::string composer;
  std::string lyrics;
  // The player's library scan leaves lyrics in the file, to be read when the track plays
  // (ReadLyrics): set when the file has some.
  bool lyricsInFile = false;
  unsigned year = 0;
  unsigned trackNumber = 0;
  unsigned trackCount = 0;
  unsigned discNumber = 0;
  unsigned discCount = 0;
  bool compilation = false;
  // Audio properties.
  unsigned duration_ms = 0;
  unsigned bitrate_kbps = 0;
  unsigned sampleRate_hz = 0;
  unsigned long long size_bytes = 0;
  OSType fileType = 0x20202020;  // 'MPG3', 'M4A ', 'FLAC', 'OggS'
  std::string kind;              // "FLAC audio file", ...
  // Artwork: embedded pictures are read again from the file when asked for.
  ArtworkSource artwork = ArtworkSource::None;
  std::string artworkPath;  // the folder image, for ArtworkSource::FolderFile
};

struct Album {
  std::string title;
  std::string artist;  // album artist, else the first track's artist; empty for compilations
  bool compilation = false;
  std::vector<Track> tracks;  // disc, then track number, then file name
};

struct Library {
  std::string root;
  std::vector<Album> albums;  // album order: artist, then title, compilations by title
  std::size_t TrackCount() const;
};

}  // namespace player
