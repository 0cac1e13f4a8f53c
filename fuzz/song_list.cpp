// The song-list parser: any text as the song-list script's answer, read and written out as the
// back cover's text the way the scene does it, with the current track's number, name and the
// album's track count taken from the input too.
//
// Input: one byte of switches (bit 0 track numbers, bit 1 times), two bytes of the current
// track's number (little-endian, signed: tags can say anything), one signed byte of the album's
// track count, then the current track's name up to a NUL byte, then the answer.
//
// The sort takes time quadratic in the album's count, which a track number of three digits in
// the answer raises to the list's capacity: such answers are left out, and with them albums
// near the capacity of 999 tracks, which the unit tests cover, so that a run costs
// milliseconds at most.
#include "plugin/artwork/C_SongList.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the scene's answer buffer holds at most, its NUL included.
constexpr std::size_t kAnswerCapacity = 250000;

int Signed16(const std::uint8_t* at) { return int(std::int16_t(std::uint16_t(at[0] | (at[1] << 8)))); }

bool HasLongNumber(const std::string& text) {
  int digits = 0;
  for (char c : text) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits >= 3) return true;
  }
  return false;
}

// A broken promise of the list is a finding, like a crash.
void Require(bool promise) {
  if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // One list for the whole run, as the scene keeps one: a parse must not depend on what the
  // previous one left behind.
  static C_SongList* list = new C_SongList;
  list->TrackNumberOn(data[0] & 1);
  list->TrackTimeOn(data[0] & 2);
  list->CurrentTrackNumber(Signed16(data + 1));
  list->TotalAlbumTracks(int(std::int8_t(data[3])));
  const char* rest = reinterpret_cast<const char*>(data + 4);
  const std::size_t restSize = size - 4;
  const void* nul = std::memchr(rest, 0, restSize);
  const std::size_t nameSize = nul ? std::size_t(static_cast<const char*>(nul) - rest) : 0;
  list->CurrentTrackName(std::string(rest, nameSize).c_str());
  std::string answer = nul ? std::string(rest + nameSize + 1, restSize - nameSize - 1) : std::string(rest, restSize);
  if (answer.size() > kAnswerCapacity - 1) answer.resize(kAnswerCapacity - 1);
  if (HasLongNumber(answer)) return 0;
  list->ParseSongList(answer.c_str());

  Require(list->Count() >= 0 && list->Count() < C_SongList::kSlots);
  const char* text = list->SongList();
  const std::size_t length = strnlen(text, C_SongList::kTextCapacity);
  Require(length < std::size_t(C_SongList::kTextCapacity));
  // Whole lines only.
  Require(length == 0 || text[length - 1] == '\n');
  for (int i = 1; i <= list->Count(); ++i) {
    C_MiniTrack* track = list->Track(i);
    if (!track) continue;
    Require(std::strlen(track->SongName()) < std::size_t(C_MiniTrack::kNameCapacity));
    Require(std::strlen(track->TotalTime()) < std::size_t(C_MiniTrack::kTimeCapacity));
  }
  // A copy into a smaller buffer, as a caller with less room makes: whole lines of the text.
  char copy[4096];
  const int capacity = 1 + int(length % sizeof copy);
  const int copied = list->CopySongList(copy, capacity);
  Require(copied >= 0 && copied < capacity && std::size_t(copied) <= length);
  Require(std::memcmp(copy, text, std::size_t(copied)) == 0 && copy[copied] == 0);
  Require(copied == 0 || copy[copied - 1] == '\n');
  return 0;
}
