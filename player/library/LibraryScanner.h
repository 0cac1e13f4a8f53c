// Scanning a music folder with TagLib into a library of albums.
#pragma once

#include <map>
#include <string>

#include "player/library/Track.h"

namespace player {

// Reads "4", "4/7" or " 04 / 07 " into number and total (total untouched when absent).
// Text that is not a number gives 0; values are capped at 9999.
void ParseNumberPair(const std::string& text, unsigned* number, unsigned* total);

// Reads one file's tags and audio properties.  False, with one line on standard error naming
// the file, when it is not an audio file TagLib can read; a readable file with missing or
// damaged tags gives what could be read (the title falls back to the file name).
// Folder images found so far, by folder, so a folder is listed once per scan.
using FolderArtworkCache = std::map<std::string, std::string>;
bool ReadTrack(const std::string& path, Track* track, FolderArtworkCache* folders = nullptr);

// Scans root and its sub-folders for FLAC, Ogg Vorbis/Opus, MP3 and M4A files and groups them
// into albums.  Never stops on a bad file.
Library ScanLibrary(const std::string& root);

// Groups tracks into albums the way a player does: by album artist, else artist, and
// compilations by album title alone; sorts albums and their tracks.
void GroupAlbums(std::vector<Track> tracks, Library* library);

}  // namespace player
