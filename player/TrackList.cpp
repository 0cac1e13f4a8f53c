#include "player/TrackList.h"

#include <cstring>

#include "toolbox/TextEncoding.h"

namespace player {

std::vector<PlayerTrack> BuiltInTracks() {
  std::vector<PlayerTrack> tracks;
  auto add = [&](const char* title, const char* artist, const char* album, int year, int number,
                 int count, UInt32 seconds) {
    PlayerTrack t;
    t.title = title;
    t.artist = artist;
    t.albumArtist = artist;
    t.album = album;
    t.genre = "Ambient";
    t.year = year;
    t.number = number;
    t.count = count;
    t.durationMs = seconds * 1000;
    t.bitRateKbps = 192;
    tracks.push_back(t);
  };
  add("Harbour Lights", "The Quiet Tide", "Low Water", 2021, 1, 3, 187);
  add("Salt and Cedar", "The Quiet Tide", "Low Water", 2021, 2, 3, 203);
  add("Drift", "The Quiet Tide", "Low Water", 2021, 3, 3, 165);
  add("École du soir", "Mira Castell", "Nocturnes", 2019, 1, 2, 241);
  add("Ninth Hour", "Mira Castell", "Nocturnes", 2019, 2, 2, 199);
  return tracks;
}

void SetPascalString(unsigned char* out, const std::string& utf8) {
  const std::string roman = toolbox::Utf8ToMacRoman(utf8, '?');
  const std::size_t length = std::min<std::size_t>(roman.size(), 255);
  out[0] = UInt8(length);
  std::memcpy(out + 1, roman.data(), length);
}

ITTrackInfo ToTrackInfo(const PlayerTrack& track) {
  ITTrackInfo info;
  std::memset(&info, 0, sizeof info);
  info.recordLength = sizeof info;
  SetPascalString(info.name, track.title);
  const std::string fileName = track.path.substr(track.path.find_last_of('/') + 1);
  SetPascalString(info.fileName, fileName);
  SetPascalString(info.artist, track.artist);
  SetPascalString(info.album, track.album);
  SetPascalString(info.genre, track.genre);
  SetPascalString(info.kind, track.kind);
  SetPascalString(info.composer, track.composer);
  info.trackNumber = UInt32(track.number > 0 ? track.number : 0);
  info.numTracks = UInt32(track.count > 0 ? track.count : 0);
  info.discNumber = UInt32(track.disc > 0 ? track.disc : 0);
  info.numDiscs = UInt32(track.discCount > 0 ? track.discCount : 0);
  info.year = UInt16(track.year > 0 && track.year < 65536 ? track.year : 0);
  info.totalTimeInMS = track.durationMs;
  info.bitRate = track.bitRateKbps;
  info.sampleRateHz = track.sampleRateHz;
  info.fileType = track.fileType;
  info.isCompilation = track.compilation ? 1 : 0;
  return info;
}

}  // namespace player
