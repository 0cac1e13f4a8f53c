#include "plugin/host/C_Track.h"

#include <cstdio>
#include <cstring>

namespace {

// A Pascal string (length byte, then up to 255 characters) as a NUL-terminated one.
void CopyPascal(char* out, const unsigned char* pascal) {
  const std::size_t length = pascal[0];
  std::memcpy(out, pascal + 1, length);
  out[length] = 0;
}

}  // namespace

C_Track::C_Track() { Clear(); }

C_Track::~C_Track() {}

void C_Track::Clear() {
  std::memset(m_Song, 0, 255);
  std::memset(m_Artist, 0, 255);
  std::memset(m_Composer, 0, 255);
  std::memset(m_Album, 0, 255);
  std::memset(m_Year, 0, 255);
  std::memset(m_Genre, 0, 255);
  std::memset(m_Kind, 0, 255);
  std::memset(m_FileName, 0, 255);
  // The last byte of each buffer is only ever a terminator.
  m_Song[255] = m_Artist[255] = m_Composer[255] = m_Album[255] = 0;
  m_Year[255] = m_Genre[255] = m_Kind[255] = m_FileName[255] = 0;
  m_FileType = FOUR_CHAR_CODE("    ");
  m_BitRate = 0;
  m_TotalTime = 0;
  m_Number = 0;
  m_TotalTracks = 0;
}

void C_Track::Init(ITTrackInfo* info) {
  Clear();
  if (!info) return;
  CopyPascal(m_Song, info->name);
  CopyPascal(m_Artist, info->artist);
  CopyPascal(m_Album, info->album);
  CopyPascal(m_Genre, info->genre);
  CopyPascal(m_Kind, info->kind);
  CopyPascal(m_FileName, info->fileName);
  std::snprintf(m_Year, sizeof m_Year, "%d", int(info->year));
  m_FileType = info->fileType;
  m_BitRate = info->bitRate;
  m_TotalTime = info->totalTimeInMS;
  m_Number = info->trackNumber;
  m_TotalTracks = info->numTracks;
}

UInt32 C_Track::Signature() { return m_TotalTime; }

void C_Track::Print() { std::fflush(stdout); }
