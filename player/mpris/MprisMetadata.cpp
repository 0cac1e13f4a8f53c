/*
 * Turns the loosely typed values a player puts on the bus into tracks, times, a status or a rate.
 * The readers take a value out of its D-Bus variant, choose a conversion by its Qt meta type, and
 * answer unusable input with a default or false, so one bad key never spoils the rest.
 * ParseMetadata does the bulk of it: strings pass through CleanText, and numbers and lengths
 * mostly end in Integer. Nothing is remembered between calls, so their order does not matter.
 */
#include "player/mpris/MprisMetadata.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>

#include <cmath>
#include <limits>

namespace player::mpris {
namespace {

// 100 hours: longer times are taken for garbage.
constexpr qint64 kMaxMicroseconds = qint64(100) * 3600 * 1000000;

// A value that may still be wrapped in a QDBusVariant ("v" inside a map read by hand).
QVariant Unwrapped(const QVariant& value) {
  // Takes off one layer per call. A bare value comes back unchanged, so helpers may unwrap again
  // what their caller already unwrapped.
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return value.value<QDBusVariant>().variant();
  return value;
}

QString Text(const QVariant& raw, int maxChars, bool keepLines = false) {
  const QVariant value = Unwrapped(raw);
  if (value.metaType() == QMetaType::fromType<QString>()) return CleanText(value.toString(), maxChars, keepLines);
  // MPRIS defines track ids as object paths, yet a plain string is accepted above. Both forms end
  // as the same QString, so SameTrack can compare them.
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
    return CleanText(value.value<QDBusObjectPath>().path(), maxChars);
  // Some players send one name as a list of one.
  if (value.metaType() == QMetaType::fromType<QStringList>()) {
    const QStringList list = value.toStringList();
    return list.isEmpty() ? QString() : CleanText(list.first(), maxChars, keepLines);
  }
  return {};
}

// "as" as MPRIS defines it, or a single string where a list belongs (a common slip).
QStringList Names(const QVariant& raw) {
  const QVariant value = Unwrapped(raw);
  QStringList in;
  if (value.metaType() == QMetaType::fromType<QStringList>()) {
    in = value.toStringList();
  } else if (value.metaType() == QMetaType::fromType<QString>()) {
    in << value.toString();
  } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    // A list inside a map can arrive still marshalled. The signature is compared before extraction
    // because >> reads the type it is given and does not convert.
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentSignature() == QLatin1String("as")) arg >> in;
  }
  QStringList out;
  for (const QString& name : in) {
    // Trimming follows cleaning because control characters have become spaces by then: a name of
    // just "\n" turns into " ", then into nothing, and is dropped.
    const QString clean = CleanText(name, kMaxTagChars).trimmed();
    if (!clean.isEmpty()) out << clean;
    // Counts the names kept, not those read, so blank entries do not use up the cap.
    if (out.size() >= kMaxListItems) break;
  }
  return out;
}

// Writes *out only on success; on false the caller's value is untouched.
bool Integer(const QVariant& raw, qint64* out) {
  const QVariant value = Unwrapped(raw);
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: *out = value.toLongLong(); return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong u = value.toULongLong();
      // A larger value would turn negative in the cast: 18446744073709551615 would become -1.
      if (u > qulonglong(std::numeric_limits<qint64>::max())) return false;
      *out = qint64(u);
      return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // llround has no defined result outside the range of qint64 (about 9.22e18), so the bound
      // stays a little inside it. NaN and infinities go the same way.
      if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return false;
      *out = qint64(std::llround(d));
      return true;
    }
    case QMetaType::QString: {
      bool ok = false;
      // Text is read as a double, so "3.7" gives 4 and "1e6" gives 1000000.
      const QString text = value.toString().trimmed().left(32);
      const double d = text.toDouble(&ok);
      if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e18) return false;
      *out = qint64(std::llround(d));
      return true;
    }
    default: return false;
  }
}

// A track or disc number: an integer, or text such as "4" or "4/12"; 0 when unusable.
unsigned Number(const QVariant& raw) {
  const QVariant value = Unwrapped(raw);
  qint64 n = 0;
  if (value.metaType() == QMetaType::fromType<QString>()) {
    // "4/12" leaves "4". "/12" leaves an empty string, which fails to parse and gives 0.
    const QString text = value.toString().left(32).section('/', 0, 0).trimmed();
    bool ok = false;
    n = text.toLongLong(&ok);
    if (!ok) return 0;
  } else if (!Integer(value, &n)) {
    return 0;
  }
  if (n <= 0) return 0;
  return unsigned(std::min<qint64>(n, 9999));
}

// The year of an ISO 8601 date ("2021-01-01T00:00:00", "1999"), or a bare number.
unsigned Year(const QVariant& raw) {
  const QVariant value = Unwrapped(raw);
  qint64 n = 0;
  if (value.metaType() == QMetaType::fromType<QString>()) {
    const QString text = value.toString().left(64).trimmed();
    int digits = 0;
    while (digits < text.size() && digits < 4 && text[digits].isDigit()) ++digits;
    // Text needs four leading digits: "1999-05" gives 1999, while "99" or "21-01-2021" gives 0.
    if (digits != 4) return 0;
    n = text.left(4).toLongLong();
  } else if (!Integer(value, &n)) {
    return 0;
  }
  // A bare number is not cut to four digits: the integer 20210101 gives 0, though the text
  // "20210101" gives 2021.
  return n >= 1 && n <= 9999 ? unsigned(n) : 0;
}

}  // namespace

QString CleanText(const QString& text, int maxChars, bool keepLines) {
  QString out;
  // The cap counts UTF-16 units of the input. Each unit yields at most one unit of output, so the
  // result never exceeds it.
  const int n = int(std::min<qsizetype>(text.size(), qsizetype(maxChars)));
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    QChar c = text[i];
    if (keepLines && c == QLatin1Char('\r')) {
      // Looks at the whole text, not just the capped part: if the cap falls between CR and LF, the
      // CR is still dropped as half of a pair.
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) continue;
      c = QLatin1Char('\n');
    }
    if (keepLines && c == QLatin1Char('\n')) {
      out += c;
      continue;
    }
    const ushort u = c.unicode();
    // Covers the C0 and C1 controls, DEL and the Unicode line and paragraph separators. A space in
    // their place keeps neighbouring words apart; a tab becomes one even with keepLines.
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029) {
      out += QLatin1Char(' ');
      continue;
    }
    // The cap never splits a surrogate pair; a lone surrogate is dropped.
    if (c.isHighSurrogate()) {
      // Tests against n, so a pair whose second half lies beyond the cap is left out whole.
      if (i + 1 < n && text[i + 1].isLowSurrogate()) {
        out += c;
        out += text[++i];
      }
      continue;
    }
    if (c.isLowSurrogate()) continue;
    out += c;
  }
  return out;
}

// Album, artists and length do not count: a track with just an artist is still empty.
bool MprisTrack::Empty() const { return trackId.isEmpty() && title.isEmpty() && url.isEmpty(); }

bool MprisTrack::SameTrack(const MprisTrack& other) const {
  // A local file is one track, whatever its title says meanwhile (mpv names a file by its file
  // name until its tags are read); a stream keeps its address while the songs change.
  if (trackId != other.trackId || url != other.url) return false;
  // LocalPath is consulted only when the titles differ. With no address it returns empty, so the
  // title alone then decides.
  return title == other.title || !LocalPath(url).empty();
}

bool MprisTrack::operator==(const MprisTrack& o) const {
  return SameTrack(o) && album == o.album && artists == o.artists && albumArtists == o.albumArtists &&
         composers == o.composers && genres == o.genres && lyrics == o.lyrics && artUrl == o.artUrl &&
         trackNumber == o.trackNumber && discNumber == o.discNumber && year == o.year && length_us == o.length_us;
}

// A missing key gives an invalid QVariant, which each reader turns into its "not given" value: an
// empty string or list, 0, or -1 for the length.
MprisTrack ParseMetadata(const QVariantMap& m) {
  MprisTrack t;
  t.trackId = Text(m.value(QStringLiteral("mpris:trackid")), 256);
  // MPRIS's "no track" id means exactly that.
  if (t.trackId == QLatin1String("/org/mpris/MediaPlayer2/TrackList/NoTrack")) t.trackId.clear();
  t.title = Text(m.value(QStringLiteral("xesam:title")), kMaxTagChars).trimmed();
  t.album = Text(m.value(QStringLiteral("xesam:album")), kMaxTagChars).trimmed();
  t.artists = Names(m.value(QStringLiteral("xesam:artist")));
  t.albumArtists = Names(m.value(QStringLiteral("xesam:albumArtist")));
  t.composers = Names(m.value(QStringLiteral("xesam:composer")));
  t.genres = Names(m.value(QStringLiteral("xesam:genre")));
  t.lyrics = Text(m.value(QStringLiteral("xesam:asText")), kMaxLyricsChars, true);
  // Blank lyrics count as none; any others keep their leading spaces and lines.
  if (t.lyrics.trimmed().isEmpty()) t.lyrics.clear();
  t.url = Text(m.value(QStringLiteral("xesam:url")), kMaxUrlChars).trimmed();
  // Read apart from Text because the cap depends on the scheme, and because cutting a data: URL
  // would leave a broken picture. An address over its cap leaves artUrl empty.
  const QVariant art = Unwrapped(m.value(QStringLiteral("mpris:artUrl")));
  if (art.metaType() == QMetaType::fromType<QString>()) {
    const QString url = art.toString();
    const bool data = url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
    // A data: URL is read as a whole or not at all; other addresses are short.
    if (url.size() <= (data ? kMaxDataUrlChars : kMaxUrlChars))
      t.artUrl = data ? url : CleanText(url, kMaxUrlChars).trimmed();
  }
  t.trackNumber = Number(m.value(QStringLiteral("xesam:trackNumber")));
  t.discNumber = Number(m.value(QStringLiteral("xesam:discNumber")));
  t.year = Year(m.value(QStringLiteral("xesam:contentCreated")));
  // Falls back to a plain "year" key when the date is missing or unreadable.
  if (t.year == 0) t.year = Year(m.value(QStringLiteral("year")));
  t.length_us = LengthMicroseconds(m.value(QStringLiteral("mpris:length")));
  return t;
}

QVariantMap MetadataMap(const QVariant& raw) {
  const QVariant value = Unwrapped(raw);
  if (value.metaType() == QMetaType::fromType<QVariantMap>()) return value.toMap();
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("a{sv}")) return {};
    QVariantMap map;
    arg >> map;
    return map;
  }
  return {};
}

bool Microseconds(const QVariant& value, qint64* out) {
  qint64 n = 0;
  // The range is 100 hours either way, so negative times pass and are left to the caller.
  if (!Integer(value, &n) || n > kMaxMicroseconds || n < -kMaxMicroseconds) return false;
  *out = n;
  return true;
}

qint64 LengthMicroseconds(const QVariant& raw) {
  // Floating-point seconds keep their fraction.
  const QVariant value = Unwrapped(raw);
  double n = 0;
  // Integer would round 245.5 to 246 before the unit is known; kept as a double it becomes
  // 245500000.
  if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
    n = value.toDouble();
    if (!std::isfinite(n)) return -1;
  } else {
    qint64 i = 0;
    if (!Integer(value, &i)) return -1;
    n = double(i);
  }
  if (n <= 0) return -1;
  // The size tells the unit: 245 is taken as seconds and 245000 as milliseconds, both giving
  // 245000000, while 245000000 itself is kept.
  if (n < 1000)
    n *= 1000000;  // below a millisecond: seconds
  else if (n < 1000000)
    n *= 1000;  // below a second: milliseconds
  // Scaled values stay below 1000 seconds, so this limit only ever refuses lengths taken as
  // microseconds.
  return n > double(kMaxMicroseconds) ? -1 : qint64(std::llround(n));
}

// Catches what LengthMicroseconds cannot: 20 minutes sent as 1200000 milliseconds passes there as
// 1.2 seconds. Once the position reads 5000000, beyond 1200000 + 2000000, the length becomes
// 1200000000.
qint64 LengthSeenWithPosition(qint64 length_us, qint64 position_us) {
  // Two seconds of slack: players report the position a little past the end at times.
  if (length_us <= 0 || position_us <= length_us + 2000000) return length_us;
  const qint64 asMilliseconds = length_us * 1000;
  // The larger length is used only if it stays within 100 hours and reaches the position;
  // otherwise the mismatch has some other cause and the length stands.
  if (asMilliseconds <= kMaxMicroseconds && asMilliseconds + 2000000 >= position_us) return asMilliseconds;
  return length_us;
}

std::string LocalPath(const QString& url) {
  if (url.isEmpty() || url.contains(QChar(0))) return {};
  QString path;
  if (url.startsWith(QLatin1Char('/'))) {
    // A bare path is taken literally, so "%20" in it stays as three characters.
    path = url;
  } else {
    // Players send both encoded and plain addresses ("%20" and " ").
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return {};
    const QString host = parsed.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return {};
    path = parsed.path(QUrl::FullyDecoded);
  }
  // NUL is looked for again because decoding can produce one from "%00", and it would end the path
  // early in C file calls.
  if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))) return {};
  return path.toStdString();
}

Status ParseStatus(const QVariant& raw) {
  const QVariant value = Unwrapped(raw);
  if (value.metaType() != QMetaType::fromType<QString>()) return Status::Stopped;
  const QString s = value.toString();
  // The match is exact, case included: "playing" counts as stopped.
  if (s == QLatin1String("Playing")) return Status::Playing;
  if (s == QLatin1String("Paused")) return Status::Paused;
  return Status::Stopped;
}

double ParseRate(const QVariant& raw) {
  const QVariant value = Unwrapped(raw);
  bool ok = false;
  const double r = value.toDouble(&ok);
  // Zero is kept as a valid rate; a negative one falls back to normal speed.
  if (!ok || !std::isfinite(r) || r < 0) return 1.0;
  return std::min(r, 100.0);
}

}  // namespace player::mpris
