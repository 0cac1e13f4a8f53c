// The album's song list: the song-list script's answer parsed into entries, sorted into
// track-number order, and turned into the text on the back of the case, with optional track
// numbers and times and the current track marked by bullets.
#pragma once

class C_MiniTrack {
 public:
  C_MiniTrack();
  virtual ~C_MiniTrack();

  void SongName(const char* name);
  char* SongName();
  void TrackNumber(int number);
  int TrackNumber();
  void TotalTime(const char* time);
  char* TotalTime();
  void Clear();

  static constexpr int kNameCapacity = 256;  // names of up to 254 characters
  static constexpr int kTimeCapacity = 32;   // times of up to 31 characters

 private:
  char m_SongName[kNameCapacity];
  int m_TrackNumber;
  char m_TotalTime[kTimeCapacity];
};

class C_SongList {
 public:
  C_SongList();
  virtual ~C_SongList();
  C_SongList(const C_SongList&) = delete;
  C_SongList& operator=(const C_SongList&) = delete;

  void CurrentTrackNumber(int number);
  int CurrentTrackNumber();
  void CurrentTrackName(const char* name);
  void TotalAlbumTracks(int count);
  int TotalAlbumTracks();
  int Count();
  C_MiniTrack* Track(int i);

  void ParseSongList(const char* answer);
  char* SongList();
  // Copies the text into `out` of `capacity` bytes, NUL included; a text that does not fit is
  // cut after its last whole line.  Returns the number of characters copied.
  int CopySongList(char* out, int capacity);
  void TrackNumberOn(bool on);
  bool TrackNumberOn();
  void TrackTimeOn(bool on);
  bool TrackTimeOn();
  // With every track on, a parse keeps the answer's tracks in its order, each with its own
  // number, a second disc's track 1 too (for print); off (the default), they are sorted by number.
  void EveryTrackOn(bool on);
  bool EveryTrackOn();
  void ConstructSongList();

  void AllocateList();
  void DeleteList();
  void SwapTracks(int i, int j);
  void BlankTrack(int i);

  static constexpr int kSlots = 1000;  // entry 0 is never used: at most 999 tracks
  static constexpr int kTextCapacity = 250000;

 private:
  // Each reads one list of the answer from `position` and returns where the next one starts
  // (two characters before its first element).
  int ParseQuoted(int position, bool names);
  int ParseNumbers(int position);
  void SortSongList();

  C_MiniTrack* m_Tracks[kSlots];
  int m_Count;
  int m_TotalAlbumTracks;
  char m_CurrentTrackName[C_MiniTrack::kNameCapacity];
  int m_CurrentTrackNumber;
  bool m_TrackNumberOn;
  bool m_TrackTimeOn;
  bool m_EveryTrackOn;
  char m_SongListText[kTextCapacity];
  const char* m_ParseSource;
  int m_LastIndex;
  int m_ParsePosition;
};
