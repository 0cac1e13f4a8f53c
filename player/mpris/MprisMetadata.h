// What another player says about its track over MPRIS, read as hostile input: every string
// is capped and cleaned, numbers arrive in any type and unit, and anything else is ignored.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <string>

namespace player::mpris {

// Caps on what is kept of a peer's text (characters).
constexpr int kMaxTagChars = 1024;
constexpr int kMaxLyricsChars = 100000;
constexpr int kMaxUrlChars = 8192;
// A data: URL holds a whole picture; base64 text of at most this many characters is read.
constexpr int kMaxDataUrlChars = 24 * 1024 * 1024;
// At most this many names of a list (artists, genres) are kept.
constexpr int kMaxListItems = 16;

// Text from the bus as it may be shown: control characters become spaces (with keepLines,
// line feeds stay and CR LF becomes LF), and at most maxChars characters are kept (never half
// a surrogate pair).
QString CleanText(const QString& text, int maxChars, bool keepLines = false);

// One track as the followed player describes it.
struct MprisTrack {
  QString trackId;  // mpris:trackid
  QString title;
  QString album;
  QStringList artists;
  QStringList albumArtists;
  QStringList composers;
  QStringList genres;
  QString lyrics;  // xesam:asText
  QString url;     // xesam:url
  QString artUrl;  // mpris:artUrl
  unsigned trackNumber = 0;
  unsigned discNumber = 0;
  unsigned year = 0;
  qint64 length_us = -1;  // -1: not given or not a length

  // Nothing that names a track: what many players send when they stop.
  bool Empty() const;
  // The same track as `other` (maybe with other data): the same id and address, and for
  // anything but a local file the same title.
  bool SameTrack(const MprisTrack& other) const;
  bool operator==(const MprisTrack& other) const;
  bool operator!=(const MprisTrack& other) const { return !(*this == other); }
};

// Reads the keys the visualizer uses from an MPRIS Metadata map; wrong types are skipped.
MprisTrack ParseMetadata(const QVariantMap& metadata);

// A Metadata property as a map: a QVariantMap, or a D-Bus a{sv} still to be read; an empty
// map for anything else.
QVariantMap MetadataMap(const QVariant& value);

// A time in microseconds from any integer or floating-point type (or decimal text); false
// when the value is none of these, is not finite, or is out of range.
bool Microseconds(const QVariant& value, qint64* microseconds);

// mpris:length in microseconds, whatever unit the player used: values too small to be
// microseconds of a real track are taken as milliseconds (below one second) or seconds (below
// one millisecond).  -1 when there is no usable length.
qint64 LengthMicroseconds(const QVariant& value);

// A length that a playing position overtook by far was most likely given in milliseconds
// where microseconds were meant; the corrected length (or the same one).
qint64 LengthSeenWithPosition(qint64 length_us, qint64 position_us);

// The local file an address names ("file:///music/a%20b.flac" or an absolute path), or empty
// (other schemes, relative paths, a host other than localhost, NUL characters).
std::string LocalPath(const QString& url);

// PlaybackStatus as one of "Playing", "Paused", "Stopped"; anything else counts as "Stopped".
enum class Status { Stopped, Paused, Playing };
Status ParseStatus(const QVariant& value);

// Rate as a factor of normal speed: 1 when missing or unusable, within 0 .. 100.
double ParseRate(const QVariant& value);

}  // namespace player::mpris
