// Preferences domains in memory, stored as property-list files: a <dict> of keys with
// <integer>, <real>, <true/>, <false/> and <string> values, written whole into a temporary file
// beside the old one, synced, and renamed over it only when every write, the sync and the close
// succeeded.  Keys and strings keep every character: carriage returns as character references,
// text with characters XML cannot hold as base64.
#include "toolbox/Preferences.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "toolbox/host/PreferencesFaults.h"

const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");

namespace {

struct Value {
  enum Kind { Integer, Real, Boolean, String } kind = Integer;
  SInt64 integer = 0;
  double real = 0;
  std::string text;  // UTF-8
};

struct Domain {
  std::string path;  // empty when there is no settings folder: the values live in memory only
  bool loaded = false;
  bool dirty = false;
  // The file could not be read as preferences; it is kept beside the new one when saved.
  bool damaged = false;
  // The last save failed and said so; the next failures stay quiet until one succeeds.
  bool failed = false;
  std::map<std::string, Value> values;
};

toolbox::PreferencesFault G_Fault = toolbox::PreferencesFault::None;

std::map<std::string, Domain>& Domains() {
  static std::map<std::string, Domain> domains;
  return domains;
}

// Files already said to be damaged: each is told once, however often it is read again.
std::set<std::string>& Reported() {
  static std::set<std::string> reported;
  return reported;
}

bool FirstReport(const std::string& path) { return Reported().insert(path).second; }

std::string Utf8(CFStringRef s) {
  if (!s || CFGetTypeID(s) != kCFStringTypeID) return {};
  std::string out(std::size_t(CFStringGetLength(s)) * 4 + 1, '\0');
  if (!CFStringGetCString(s, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8)) return {};
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string ExecutableName() {
  char exe[4096] = {0};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path = n > 0 ? std::string(exe, std::size_t(n)) : std::string("application");
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DomainName(CFStringRef applicationID) {
  std::string name;
  if (!applicationID || applicationID == kCFPreferencesCurrentApplication ||
      Utf8(applicationID) == "kCFPreferencesCurrentApplication") {
    if (QCoreApplication::instance()) name = QCoreApplication::applicationName().toStdString();
    if (name.empty()) name = ExecutableName();
  } else {
    name = Utf8(applicationID);
  }
  // The name becomes one folder: nothing in it may climb out of the configuration folder.
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (name.empty() || name == "." || name == "..") name = "application";
  return name;
}

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is an absolute path (a relative
// one would put the settings wherever the program happens to be started).
std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(std::strcmp(home, "/") == 0 ? "" : home) + "/.config";
}

// Told once a run: without a settings folder nothing is read or written.
void SayNoSettingsFolder() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr,
               "Preferences: HOME is unset or not an absolute path and XDG_CONFIG_HOME is not one either: no "
               "settings folder; the settings start from their defaults and stay in memory\n");
}

std::string ReadText(QXmlStreamReader& xml);
void WriteText(QXmlStreamWriter& xml, const char* tag, const std::string& utf8);

// Reads the file into the domain; a damaged file is told once and read as empty.
void Load(Domain& d) {
  d.loaded = true;
  d.values.clear();
  if (d.path.empty()) return;
  QFile file(QString::fromStdString(d.path));
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    if (FirstReport(d.path))
      std::fprintf(stderr, "Preferences: %s cannot be read (%s); starting without its settings\n", d.path.c_str(),
                   file.errorString().toUtf8().constData());
    d.damaged = true;
    return;
  }
  QXmlStreamReader xml(&file);
  std::map<std::string, Value> values;
  std::string problem;
  bool inDict = false;
  std::string key;
  bool haveKey = false;
  while (!xml.atEnd() && problem.empty()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QStringView name = xml.name();
    if (!inDict) {
      if (name == u"plist") continue;
      if (name == u"dict") {
        inDict = true;
        continue;
      }
      problem = "no <dict> of settings";
      break;
    }
    if (name == u"key") {
      key = ReadText(xml);
      haveKey = true;
      continue;
    }
    if (!haveKey) {
      problem = "a value without a key";
      break;
    }
    Value v;
    bool ok = true;
    if (name == u"integer") {
      v.kind = Value::Integer;
      v.integer = xml.readElementText().trimmed().toLongLong(&ok);
    } else if (name == u"real") {
      v.kind = Value::Real;
      v.real = xml.readElementText().trimmed().toDouble(&ok);
    } else if (name == u"true" || name == u"false") {
      v.kind = Value::Boolean;
      v.integer = name == u"true";
      xml.skipCurrentElement();
    } else if (name == u"string") {
      v.kind = Value::String;
      v.text = ReadText(xml);
    } else {
      problem = "a value of kind <" + name.toString().toStdString() + "> for \"" + key + "\"";
      break;
    }
    if (!ok) {
      problem = "an unreadable number for \"" + key + "\"";
      break;
    }
    values[key] = v;
    haveKey = false;
  }
  if (problem.empty() && xml.hasError()) problem = xml.errorString().toStdString();
  if (problem.empty() && !inDict) problem = "no <dict> of settings";
  if (!problem.empty()) {
    if (FirstReport(d.path))
      std::fprintf(stderr, "Preferences: %s is damaged (line %lld: %s); starting without its settings\n",
                   d.path.c_str(), static_cast<long long>(xml.lineNumber()), problem.c_str());
    d.damaged = true;
    return;
  }
  d.values = std::move(values);
}

QByteArray Serialise(const Domain& d) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QXmlStreamWriter xml(&buffer);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
  xml.writeStartElement("plist");
  xml.writeAttribute("version", "1.0");
  xml.writeStartElement("dict");
  for (const auto& [key, v] : d.values) {
    WriteText(xml, "key", key);
    switch (v.kind) {
      case Value::Integer: xml.writeTextElement("integer", QString::number(v.integer)); break;
      case Value::Real: xml.writeTextElement("real", QString::number(v.real, 'g', 17)); break;
      case Value::Boolean: xml.writeEmptyElement(v.integer ? "true" : "false"); break;
      case Value::String: WriteText(xml, "string", v.text); break;
    }
  }
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

// Writes all of it; false with errno set when any write fails or writes nothing.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n;
    if (G_Fault == toolbox::PreferencesFault::Write) {
      errno = ENOSPC;
      n = -1;
    } else {
      n = ::write(fd, data, size);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// The bytes in a new file beside `path`, synced and closed; its name, or empty with `why` set
// (the temporary file is gone then).
std::string WriteTemporary(const std::string& path, const QByteArray& bytes, std::string* why) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    *why = std::strerror(errno);
    return {};
  }
  ::fchmod(fd, 0600);
  bool ok = WriteAll(fd, bytes.constData(), std::size_t(bytes.size()));
  if (ok) {
    if (G_Fault == toolbox::PreferencesFault::Sync) {
      errno = EIO;
      ok = false;
    } else {
      ok = ::fsync(fd) == 0;
    }
  }
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    *why = std::strerror(error);
    return {};
  }
  return temporary;
}

// Keeps the damaged file at path under the first free name of "NAME.damaged", "NAME.damaged.2"
// ... "NAME.damaged.9": a copy kept earlier is never replaced.  With every name taken the
// earlier copies are kept and this one is not (true: the new settings may replace it).  False
// when it cannot be moved (it then stays where it is).
bool KeepDamaged(const std::string& path) {
  for (int n = 1; n <= toolbox::kMaxDamagedCopies; ++n) {
    const std::string kept = path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
    int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE);
    // File systems without that kind of rename: a link, which never replaces either.
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      moved = ::link(path.c_str(), kept.c_str());
      if (moved == 0) ::unlink(path.c_str());
    }
    if (moved == 0) {
      std::fprintf(stderr, "Preferences: the damaged file is kept as %s\n", kept.c_str());
      return true;
    }
    if (errno != EEXIST) {
      std::fprintf(stderr, "Preferences: the damaged file %s cannot be kept aside (%s)\n", path.c_str(),
                   std::strerror(errno));
      return false;
    }
  }
  std::fprintf(stderr,
               "Preferences: %d damaged copies of %s are kept already; this one is not kept and the new settings "
               "replace it\n",
               toolbox::kMaxDamagedCopies, path.c_str());
  return true;
}

// A save never leaves less than there was: the new file replaces the old one only once it is
// whole on the disk.  A failure is told once until a save succeeds again.
bool Store(Domain& d) {
  if (d.path.empty()) {
    SayNoSettingsFolder();
    return false;
  }
  auto fail = [&d](const std::string& why) {
    if (!d.failed)
      std::fprintf(stderr,
                   "Preferences: %s cannot be written (%s); the file stays as it was and the settings "
                   "stay unsaved\n",
                   d.path.c_str(), why.c_str());
    d.failed = true;
    return false;
  };
  const QString folder = QFileInfo(QString::fromStdString(d.path)).absolutePath();
  if (!QDir().mkpath(folder)) return fail("its folder cannot be made");
  std::string why;
  const std::string temporary = WriteTemporary(d.path, Serialise(d), &why);
  if (temporary.empty()) return fail(why);
  struct stat st {};
  if (d.damaged && ::lstat(d.path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !KeepDamaged(d.path)) {
    // The damaged file stays; the new settings are not written over it.
    ::unlink(temporary.c_str());
    return fail("the damaged file in its place could not be kept aside");
  }
  if (::rename(temporary.c_str(), d.path.c_str()) != 0) {
    const std::string error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return fail(error);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  d.dirty = false;
  d.damaged = false;
  d.failed = false;
  Reported().erase(d.path);
  return true;
}

// XML drops carriage returns on reading and cannot carry most control characters at all: a
// carriage return is written as a character reference, and text with characters XML cannot
// hold is written as base64 of its UTF-8 bytes.
bool XmlCanHold(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF) return false;
    if (c.isSurrogate()) continue;  // pairs are fine; QString::fromStdString made them from valid UTF-8
  }
  return true;
}

void WriteText(QXmlStreamWriter& xml, const char* tag, const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  xml.writeStartElement(tag);
  if (!XmlCanHold(text)) {
    xml.writeAttribute("encoding", "base64");
    xml.writeCharacters(QString::fromLatin1(QByteArray::fromStdString(utf8).toBase64()));
  } else {
    const QStringList lines = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) xml.writeEntityReference("#13");
      xml.writeCharacters(lines[i]);
    }
  }
  xml.writeEndElement();
}

std::string ReadText(QXmlStreamReader& xml) {
  const bool base64 = xml.attributes().value(QLatin1String("encoding")) == QLatin1String("base64");
  const QString text = xml.readElementText();
  // Base64 written by hand may hold bytes that are not UTF-8: they are read as the
  // replacement character, as a save would write them, so that what is read survives a save.
  if (base64) return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1())).toStdString();
  return text.toStdString();
}

Domain& DomainFor(CFStringRef applicationID) {
  const std::string name = DomainName(applicationID);
  Domain& d = Domains()[name];
  if (!d.loaded) {
    const std::string folder = ConfigFolder();
    if (folder.empty()) SayNoSettingsFolder();
    d.path = folder.empty() ? std::string() : folder + "/" + name + "/Preferences.plist";
    Load(d);
  }
  return d;
}

}  // namespace

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
  if (!key) return nullptr;
  Domain& d = DomainFor(applicationID);
  auto it = d.values.find(Utf8(key));
  if (it == d.values.end()) return nullptr;
  const Value& v = it->second;
  switch (v.kind) {
    case Value::Integer: {
      if (v.integer >= INT32_MIN && v.integer <= INT32_MAX) {
        const SInt32 small = SInt32(v.integer);
        return CFNumberCreate(nullptr, kCFNumberSInt32Type, &small);
      }
      return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v.integer);
    }
    case Value::Real: return CFNumberCreate(nullptr, kCFNumberDoubleType, &v.real);
    case Value::Boolean: return CFRetain(v.integer ? kCFBooleanTrue : kCFBooleanFalse);
    case Value::String: return CFStringCreateWithCString(nullptr, v.text.c_str(), kCFStringEncodingUTF8);
  }
  return nullptr;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
  if (!key) return;
  Domain& d = DomainFor(applicationID);
  const std::string name = Utf8(key);
  if (!value) {
    if (d.values.erase(name)) d.dirty = true;
    return;
  }
  Value v;
  const CFTypeID type = CFGetTypeID(value);
  if (type == kCFNumberTypeID) {
    SInt64 integer = 0;
    if (CFNumberGetValue(value, kCFNumberSInt64Type, &integer)) {
      v.kind = Value::Integer;
      v.integer = integer;
    } else {
      v.kind = Value::Real;
      CFNumberGetValue(value, kCFNumberDoubleType, &v.real);
    }
  } else if (type == kCFBooleanTypeID) {
    v.kind = Value::Boolean;
    v.integer = CFBooleanGetValue(value) ? 1 : 0;
  } else if (type == kCFStringTypeID) {
    v.kind = Value::String;
    v.text = Utf8(value);
  } else {
    std::fprintf(stderr, "Preferences: \"%s\" can hold only numbers, booleans and strings; not stored\n", name.c_str());
    return;
  }
  d.values[name] = v;
  d.dirty = true;
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
  Domain& d = DomainFor(applicationID);
  if (d.dirty) return Store(d);
  Load(d);
  return true;
}

CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* valid) {
  if (valid) *valid = false;
  CFPropertyListRef value = CFPreferencesCopyAppValue(key, applicationID);
  if (!value) return 0;
  SInt64 integer = 0;
  bool ok = false;
  if (CFGetTypeID(value) == kCFNumberTypeID) ok = CFNumberGetValue(value, kCFNumberSInt64Type, &integer);
  CFRelease(value);
  if (valid) *valid = ok;
  return ok ? CFIndex(integer) : 0;
}

namespace toolbox {

std::string PreferencesFile(CFStringRef applicationID) {
  const std::string folder = ConfigFolder();
  if (folder.empty()) return {};
  return folder + "/" + DomainName(applicationID) + "/Preferences.plist";
}

void ForgetPreferences() {
  Domains().clear();
  Reported().clear();
}

void InjectPreferencesFault(PreferencesFault fault) { G_Fault = fault; }

}  // namespace toolbox
