// The tracks the player plays, and their conversion into the plug-in interface's record.
#pragma once

#include <string>
#include <vector>

#include "toolbox/VisualPlugin.h"

namespace player {

struct PlayerTrack {
  std::string title, artist, albumArtist, album, genre, composer, lyrics;  // UTF-8
  std::string path;
  OSType fileType = FOUR_CHAR_CODE("MPG3");
  std::string kind = "MPEG audio file";
  int year = 0;
  int number = 0, count = 0, disc = 0, discCount = 0;
  UInt32 durationMs = 0;
  UInt32 bitRateKbps = 0;
  UInt32 sampleRateHz = 44100;
  bool compilation = false;
};

// A few tracks of two albums, for runs without a music library.
std::vector<PlayerTrack> BuiltInTracks();

// The track as the interface's record: Pascal strings in Mac OS Roman, where characters
// outside Mac OS Roman become "?" and text past 255 bytes is cut.
ITTrackInfo ToTrackInfo(const PlayerTrack& track);

// `utf8` as a Pascal string in Mac OS Roman.
void SetPascalString(unsigned char* out, const std::string& utf8);

}  // namespace player
