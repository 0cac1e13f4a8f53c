// The plug-in's own copy of one host track: NUL-terminated UTF-8 strings and plain
// numbers, readable at any time (the host's record is valid only during its message).
#pragma once

#include "toolbox/VisualPlugin.h"

class C_Track {
 public:
  C_Track();
  virtual ~C_Track();

  void Clear();
  void Init(ITTrackInfo* info);
  // Two records with equal signatures (total times) count as the same track.
  UInt32 Signature();
  void Print();

  char* Song() { return m_Song; }
  char* Artist() { return m_Artist; }
  char* Composer() { return m_Composer; }
  char* Album() { return m_Album; }
  char* Year() { return m_Year; }
  char* Genre() { return m_Genre; }
  char* Kind() { return m_Kind; }
  char* FileName() { return m_FileName; }
  OSType FileType() { return m_FileType; }
  UInt32 BitRate() { return m_BitRate; }
  UInt32 TotalTime() { return m_TotalTime; }
  UInt32 Number() { return m_Number; }
  UInt32 TotalTracks() { return m_TotalTracks; }

 private:
  char m_Song[256];
  char m_Artist[256];
  char m_Composer[256];
  char m_Album[256];
  char m_Year[256];
  char m_Genre[256];
  char m_Kind[256];
  char m_FileName[256];
  OSType m_FileType;
  UInt32 m_BitRate;
  UInt32 m_TotalTime;
  UInt32 m_Number;
  UInt32 m_TotalTracks;
};
