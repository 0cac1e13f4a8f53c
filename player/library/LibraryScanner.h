// Scanning a music folder with TagLib into a library of albums: finding the music files,
// reading each one within fixed bounds, and grouping the tracks into albums.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "player/library/Track.h"

namespace player {

// Reads "4", "4/7" or " 04 / 07 " into number and total (total untouched when absent).
// Text that is not a number gives 0; values are capped at 9999.
void ParseNumberPair(const std::string& text, unsigned* number, unsigned* total);

// What reading one file may cost.  A hostile file (gigabytes of anything named ".mp3", a tag
// claiming hundreds of megabytes) would otherwise keep TagLib searching for minutes.
struct ReadLimits {
  // Bytes TagLib may read from one file: far more than the tags and headers of any track.
  unsigned long long bytes = 64ull << 20;
  // Reads of it: a track's tags and headers take a few dozen, a search through a file of
  // anything a read for every kilobyte.
  unsigned long reads = 4096;
  // Time one file may take.
  int milliseconds = 5000;
  // Set from another thread to stop a read at once (the scan is being stopped).
  const std::atomic<bool>* cancel = nullptr;
};

// Whether the first bytes of a file are those of the audio format its name says (MPEG audio
// frames, after an ID3v2 tag if there is one; the FLAC stream marker; an Ogg page; an MP4 box).
// False with the reason in *why: cannot be opened, empty, or not that kind of audio.
bool LooksLikeAudio(const std::string& path, std::string* why);

// Reads one file's tags and audio properties within `limits`.  False, with one line on
// standard error naming the file and why, when it cannot be read, is not audio (nothing that
// decodes as frames of its format, or no playing time), or needs more than the limits allow;
// a readable file with missing or damaged tags gives what could be read (the title falls back
// to the file name).  Tag text is kept to kMaxTagBytes a field.
// Folder images found so far, by folder, so a folder is listed once per scan.
using FolderArtworkCache = std::map<std::string, std::string>;
bool ReadTrack(const std::string& path, Track* track, FolderArtworkCache* folders = nullptr,
               const ReadLimits& limits = ReadLimits());
// Text longer than this in a tag is cut (on a character boundary): the plug-in shows at most
// 255 characters of it.  Lyrics are not cut here.
constexpr std::size_t kMaxTagBytes = 1024;

// The lyrics of one file, read again (the library scan does not keep them); "" when it has none.
std::string ReadLyrics(const std::string& path);

// The music files under root (FLAC, Ogg Vorbis/Opus, MP3, M4A, by their names): a folder's
// files in name order, then its sub-folders the same way, each in name order.  Root itself,
// canonical, goes into *canonicalRoot.  Folders and files that cannot be read are named on
// standard error, one line each, and left out.  `folderFiles` is given each folder's files as
// soon as the folder is listed; `cancel` stops the listing early.
std::vector<std::string> ListMusicFiles(
    const std::string& root, std::string* canonicalRoot,
    const std::function<void(const std::vector<std::string>& folderFiles)>& folderFiles = nullptr,
    const std::atomic<bool>* cancel = nullptr);

// Scans root and its sub-folders at once and groups the files into albums.  Never stops on a
// bad file.  The tracks keep their lyrics (LibraryScan, the player's scan beside its window,
// does not).
Library ScanLibrary(const std::string& root);

// Groups tracks into albums the way a player does: by album artist, else artist, and
// compilations by album title alone; sorts albums and their tracks.
void GroupAlbums(std::vector<Track> tracks, Library* library);
// Adds tracks to a library already in album order, keeping that order (a track goes after the
// tracks of its album that sort the same).
void AddToLibrary(std::vector<Track> tracks, Library* library);

}  // namespace player
