// The album's song list: the song-list script's answer read into entries, sorted into
// track-number order and written out as the back cover's text.  The answer comes from outside,
// so every step is bounded by the list's fixed capacities, whatever the answer holds.
#include "plugin/artwork/C_SongList.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "plugin/platform/Utilities.h"
#include "toolbox/TextEncoding.h"

namespace {

// Names of up to 254 bytes, times of up to 31, numbers of up to 7 digits are kept; longer ones
// are cut, names and times where a character ends.
constexpr int kLongestName = C_MiniTrack::kNameCapacity - 2;
constexpr int kLongestTime = C_MiniTrack::kTimeCapacity - 1;
constexpr int kLongestNumber = 7;
constexpr int kMostTracks = C_SongList::kSlots - 1;

// The bullet (U+2022) that marks the current track.
constexpr const char* kBullet = "\u2022";
// The most bytes a character's UTF-8 sequence takes: a name is read this far beyond its room,
// so that the cut knows whether the place at the room's end is between two characters.
constexpr int kLongestSequence = 4;

// Copies what of `from` ends within `longest` bytes, cut where a character ends, and ends the
// copy.
void CopyBounded(char* to, const char* from, int longest) { CopyCStringBounded(from, to, std::size_t(longest) + 1); }

// A decimal number as the list reads one: leading spaces skipped, an optional sign, digits up
// to the first other character.  At most 7 characters arrive, so it cannot overflow.
int DecimalValue(const char* text) {
  while (*text == ' ') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  int value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return negative ? -value : value;
}

}  // namespace

C_MiniTrack::C_MiniTrack() : m_TrackNumber(0) {
  m_SongName[0] = 0;
  m_TotalTime[0] = 0;
}

C_MiniTrack::~C_MiniTrack() {}

void C_MiniTrack::SongName(const char* name) { CopyBounded(m_SongName, name, kLongestName); }
char* C_MiniTrack::SongName() { return m_SongName; }
void C_MiniTrack::TrackNumber(int number) { m_TrackNumber = number; }
int C_MiniTrack::TrackNumber() { return m_TrackNumber; }
void C_MiniTrack::TotalTime(const char* time) { CopyBounded(m_TotalTime, time, kLongestTime); }
char* C_MiniTrack::TotalTime() { return m_TotalTime; }

void C_MiniTrack::Clear() {
  m_SongName[0] = 0;
  m_TotalTime[0] = 0;
  m_TrackNumber = 0;
}

C_SongList::C_SongList()
    : m_Count(0),
      m_TotalAlbumTracks(0),
      m_CurrentTrackNumber(0),
      m_TrackNumberOn(false),
      m_TrackTimeOn(false),
      m_EveryTrackOn(false),
      m_ParseSource(nullptr),
      m_LastIndex(-1),
      m_ParsePosition(0) {
  m_CurrentTrackName[0] = 0;
  m_SongListText[0] = 0;
  for (C_MiniTrack*& slot : m_Tracks) slot = nullptr;
  AllocateList();
}

C_SongList::~C_SongList() { DeleteList(); }

void C_SongList::CurrentTrackNumber(int number) { m_CurrentTrackNumber = number; }
int C_SongList::CurrentTrackNumber() { return m_CurrentTrackNumber; }
void C_SongList::CurrentTrackName(const char* name) {
  CopyBounded(m_CurrentTrackName, name, C_MiniTrack::kNameCapacity - 1);
}
void C_SongList::TotalAlbumTracks(int count) { m_TotalAlbumTracks = count; }
int C_SongList::TotalAlbumTracks() { return m_TotalAlbumTracks; }
int C_SongList::Count() { return m_Count; }

C_MiniTrack* C_SongList::Track(int i) { return i >= 0 && i < kSlots ? m_Tracks[i] : nullptr; }

char* C_SongList::SongList() { return m_SongListText; }

int C_SongList::CopySongList(char* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  const int length = int(std::strlen(m_SongListText));
  int n = length;
  if (n > capacity - 1) {
    // Only whole lines are copied: a cut line would show as a half-named track.
    n = capacity - 1;
    while (n > 0 && m_SongListText[n - 1] != '\n') --n;
  }
  std::memcpy(out, m_SongListText, std::size_t(n));
  out[n] = 0;
  return n;
}

void C_SongList::TrackNumberOn(bool on) { m_TrackNumberOn = on; }
bool C_SongList::TrackNumberOn() { return m_TrackNumberOn; }
void C_SongList::TrackTimeOn(bool on) { m_TrackTimeOn = on; }
bool C_SongList::TrackTimeOn() { return m_TrackTimeOn; }

void C_SongList::AllocateList() {
  m_Count = 0;
  m_ParseSource = nullptr;
  m_LastIndex = -1;
  m_ParsePosition = 0;
  m_SongListText[0] = 0;
  // A slot whose entry could not be made stays empty; every reader of the slots allows that.
  for (C_MiniTrack*& slot : m_Tracks) slot = new (std::nothrow) C_MiniTrack;
}

void C_SongList::DeleteList() {
  for (C_MiniTrack*& slot : m_Tracks) {
    delete slot;
    slot = nullptr;
  }
}

void C_SongList::SwapTracks(int i, int j) {
  if (i == j || i < 0 || j < 0 || i >= kSlots || j >= kSlots) return;
  C_MiniTrack* swap = m_Tracks[i];
  m_Tracks[i] = m_Tracks[j];
  m_Tracks[j] = swap;
}

void C_SongList::BlankTrack(int i) {
  C_MiniTrack* track = Track(i);
  if (!track) return;
  track->Clear();
  track->TrackNumber(i);
}

int C_SongList::ParseQuoted(int position, bool names) {
  // Names and times are written in the script's source form: enclosed in double quotes, with a
  // backslash before an embedded backslash or quote.  Only a separator directly after a closing
  // quote ends one; an escaped quote is part of the text and never ends it.
  const char* source = m_ParseSource;
  const int longest = names ? kLongestName : kLongestTime;
  char text[C_MiniTrack::kNameCapacity + kLongestSequence];
  int length = 0;
  int stored = 0;
  bool afterQuote = false;
  int at = position;
  for (; at <= m_LastIndex; ++at) {
    char c = source[at];
    if ((c == ',' || c == '}') && afterQuote) {
      length = int(toolbox::TextCutPlace(text, std::size_t(length), std::size_t(longest)));
      text[length] = 0;
      ++stored;
      C_MiniTrack* track = stored <= kMostTracks ? m_Tracks[stored] : nullptr;
      if (track) {
        if (names)
          track->SongName(text);
        else
          track->TotalTime(text);
      }
      length = 0;
      afterQuote = false;
      ++at;  // the space after a comma, or the comma after the list's closing brace
      if (c == '}') break;
      continue;
    }
    if (c == '"') {
      afterQuote = true;
      continue;
    }
    if (c == '\\' && at < m_LastIndex) c = source[++at];
    // A name is one line of the back cover.
    if (c == '\n' || c == '\r') c = ' ';
    if (length < longest + kLongestSequence) text[length++] = c;
    afterQuote = false;
  }
  if (names) m_Count = stored < kMostTracks ? stored : kMostTracks;
  return at + 1;
}

int C_SongList::ParseNumbers(int position) {
  const char* source = m_ParseSource;
  char digits[kLongestNumber + 1];
  int length = 0;
  int stored = 0;
  int largest = 0;
  int at = position;
  for (; at <= m_LastIndex; ++at) {
    const char c = source[at];
    if (c == ',' || c == '}') {
      digits[length] = 0;
      const int number = DecimalValue(digits);
      ++stored;
      if (stored <= kMostTracks && m_Tracks[stored]) m_Tracks[stored]->TrackNumber(number);
      if (number > largest) largest = number;
      length = 0;
      ++at;  // the space after a comma, or the comma after the list's closing brace
      if (c == '}') break;
      continue;
    }
    if (length < kLongestNumber) digits[length++] = c;
  }
  if (m_TotalAlbumTracks == 0) m_TotalAlbumTracks = largest;
  return at + 1;
}

void C_SongList::ParseSongList(const char* answer) {
  DeleteList();
  AllocateList();
  m_ParseSource = answer ? answer : "";
  const std::size_t length = std::strlen(m_ParseSource);
  m_LastIndex = length > std::size_t(0x7FFFFFF0) ? 0x7FFFFFF0 : int(length) - 1;

  // The answer is {{names}, {numbers}, {times}}: each list starts two characters after the
  // previous one ended (a space and an opening brace).
  m_ParsePosition = ParseQuoted(2, true);
  m_ParsePosition = ParseNumbers(m_ParsePosition + 2);
  m_ParsePosition = ParseQuoted(m_ParsePosition + 2, false);
  m_ParseSource = nullptr;

  if (!m_EveryTrackOn) SortSongList();
  ConstructSongList();
}

void C_SongList::EveryTrackOn(bool on) { m_EveryTrackOn = on; }
bool C_SongList::EveryTrackOn() { return m_EveryTrackOn; }

void C_SongList::SortSongList() {
  // The album's own count may exceed what the answer held (the missing tracks stay empty), but
  // never the list's capacity.
  int total = m_TotalAlbumTracks;
  if (total > kMostTracks) total = kMostTracks;
  if (total > m_Count) m_Count = total;

  // Every track goes to the position of its number; a number nobody has is filled by the last
  // entry, so that the scan always makes progress.  When no track has a number at all, those
  // fills would only rotate the album, so the answer's own order is kept.
  bool numbered = false;
  for (int i = 1; i <= m_Count; ++i)
    if (m_Tracks[i] && m_Tracks[i]->TrackNumber() != 0) numbered = true;
  int want = 1;
  int i = 1;
  while (numbered && i <= m_Count && want <= kMostTracks) {
    C_MiniTrack* track = m_Tracks[i];
    if (track && track->TrackNumber() == want) {
      SwapTracks(want, i);
      ++want;
      i = 1;
      continue;
    }
    if (i == m_Count && want <= m_Count) {
      SwapTracks(want, m_Count);
      ++want;
      i = 1;
      continue;
    }
    ++i;
  }

  if (m_TotalAlbumTracks == 0) m_TotalAlbumTracks = m_Count;
  for (i = 1; i <= m_Count; ++i) {
    C_MiniTrack* track = m_Tracks[i];
    if (!track) continue;
    if (track->TrackNumber() == 0) track->TrackNumber(i);
    // A second track with the same number (track 1 of a second disc) is dropped.
    if (track->TrackNumber() != i) track->Clear();
  }
  total = m_TotalAlbumTracks;
  m_Count = total < 0 ? 0 : (total > kMostTracks ? kMostTracks : total);
}

void C_SongList::ConstructSongList() {
  if (m_Count > kMostTracks) m_Count = kMostTracks;
  if (m_CurrentTrackNumber == 0) {
    for (int i = 1; i <= m_Count; ++i)
      if (m_Tracks[i] && IsEqual(m_Tracks[i]->SongName(), m_CurrentTrackName)) m_CurrentTrackNumber = i;
  }

  // A list of one named track has nothing to tell the current one from.
  int named = 0;
  for (int i = 1; i <= m_Count; ++i)
    if (m_Tracks[i] && m_Tracks[i]->SongName()[0]) ++named;
  const bool marking = named != 1;

  m_SongListText[0] = 0;
  int length = 0;
  char line[C_MiniTrack::kNameCapacity + C_MiniTrack::kTimeCapacity + 32];
  for (int i = 1; i <= m_Count; ++i) {
    C_MiniTrack* track = m_Tracks[i];
    if (!track || !track->SongName()[0]) continue;
    const bool marked = marking && i == m_CurrentTrackNumber;
    const char* name = track->SongName();
    const char* time = track->TotalTime();
    const int number = track->TrackNumber();
    int n;
    if (!m_TrackNumberOn) {
      n = marked ? std::snprintf(line, sizeof line, "%s  %s  %s\n", kBullet, name, kBullet)
                 : std::snprintf(line, sizeof line, "%s\n", name);
    } else if (!m_TrackTimeOn) {
      n = marked ? std::snprintf(line, sizeof line, "%s   %d.  %s   %s\n", kBullet, number, name, kBullet)
                 : std::snprintf(line, sizeof line, "%d.  %s\n", number, name);
    } else {
      n = marked ? std::snprintf(line, sizeof line, "%s   %d.  %s  %s   %s\n", kBullet, number, name, time, kBullet)
                 : std::snprintf(line, sizeof line, "%d.  %s  %s\n", number, name, time);
    }
    if (n <= 0 || n >= int(sizeof line)) continue;
    // Whole lines only: a list too long for the text ends at its last complete line.
    if (length + n >= kTextCapacity) break;
    std::memcpy(m_SongListText + length, line, std::size_t(n) + 1);
    length += n;
  }
}
