#include "player/library/TrackInfo.h"

#include <QByteArray>
#include <QString>

#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace player {

void PascalFromUtf8(const std::string& utf8, unsigned char* pascal) {
  // Composing a long run of accents takes time that grows with its square, so only what can be
  // kept is composed: composition never makes a text more than three times longer.
  std::string text = toolbox::Utf8Sanitized(utf8.substr(0, std::min<std::size_t>(utf8.size(), 4 * 255)));
  text.resize(toolbox::TextCutPlace(text.data(), text.size(), 3 * 255));
  const QByteArray composed = QString::fromStdString(text).normalized(QString::NormalizationForm_C).toUtf8();
  CopyCStringToPascal(composed.constData(), pascal);
}

void FillTrackInfo(const Track& track, ITTrackInfo* info) {
  std::memset(info, 0, sizeof *info);
  info->recordLength = sizeof *info;
  PascalFromUtf8(track.title, info->name);
  PascalFromUtf8(track.fileName, info->fileName);
  PascalFromUtf8(track.artist, info->artist);
  PascalFromUtf8(track.album, info->album);
  PascalFromUtf8(track.genre, info->genre);
  PascalFromUtf8(track.kind, info->kind);
  PascalFromUtf8(track.composer, info->composer);
  info->trackNumber = track.trackNumber;
  info->numTracks = track.trackCount;
  info->discNumber = track.discNumber;
  info->numDiscs = track.discCount;
  info->year = UInt16(std::min(track.year, 65535u));
  info->totalTimeInMS = track.duration_ms;
  info->startTimeInMS = 0;
  info->stopTimeInMS = track.duration_ms;
  info->sizeInBytes = UInt32(std::min<unsigned long long>(track.size_bytes, 0xFFFFFFFFu));
  info->bitRate = track.bitrate_kbps;
  info->sampleRateHz = track.sampleRate_hz;
  info->fileType = track.fileType;
  info->isCompilation = track.compilation ? 1 : 0;
}

std::string TimeText(unsigned duration_ms) {
  unsigned s = duration_ms / 1000;
  char buffer[32];
  if (s >= 3600)
    std::snprintf(buffer, sizeof buffer, "%u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
  else
    std::snprintf(buffer, sizeof buffer, "%u:%02u", s / 60, s % 60);
  return buffer;
}

}  // namespace player
