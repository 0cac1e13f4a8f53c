// The preferences store: a file per user under the XDG configuration folder, values that keep
// their type across a restart, writes durable only when synchronised, damaged files reported
// once and read as empty, and files replaced whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <vector>
#include <unistd.h>

#include "tests/support/ConfigFolder.h"
#include "tests/support/TestSupport.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Preferences.h"
#include "toolbox/host/PreferencesFaults.h"

namespace {

// Every test gets its own configuration folder and starts as a fresh run of the program.
class PreferencesStore : public ::testing::Test {
 protected:
  testsupport::ScopedConfigFolder config{std::string("store/") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  const std::string folder = config.path();
  CFStringRef app = CFSTR("org.marlivo.tests");
  std::string File() const { return toolbox::PreferencesFile(CFSTR("org.marlivo.tests")); }
  void WriteFile(const std::string& text) {
    QDir().mkpath(QFileInfo(QString::fromStdString(File())).absolutePath());
    QFile file(QString::fromStdString(File()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
  }
  void Set(const char* key, CFTypeRef value) {
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFPreferencesSetAppValue(name, value, app);
    CFRelease(name);
  }
  void SetInt(const char* key, int value) {
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberIntType, &value);
    Set(key, n);
    CFRelease(n);
  }
  void SetString(const char* key, const char* utf8) {
    CFStringRef s = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
    Set(key, s);
    CFRelease(s);
  }
};

std::string Text(CFTypeRef value) {
  char buffer[256] = {0};
  if (value && CFGetTypeID(value) == kCFStringTypeID)
    CFStringGetCString(value, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

TEST_F(PreferencesStore, LivesInTheXdgConfigurationFolder) {
  EXPECT_EQ(File(), folder + "/org.marlivo.tests/Preferences.plist");
  // A relative XDG_CONFIG_HOME does not count; HOME's .config is used instead.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  const char* home = std::getenv("HOME");
  const std::string oldHome = home ? home : "";
  setenv("HOME", folder.c_str(), 1);
  EXPECT_EQ(toolbox::PreferencesFile(app), folder + "/.config/org.marlivo.tests/Preferences.plist");
  setenv("HOME", oldHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  // A domain name cannot leave the folder.
  const std::string climbing = toolbox::PreferencesFile(CFSTR("../../etc"));
  EXPECT_EQ(climbing.rfind(folder + "/", 0), 0u) << climbing;
  EXPECT_EQ(climbing.find("/../"), std::string::npos) << climbing;
}

TEST_F(PreferencesStore, ValuesKeepTheirTypeAcrossARestart) {
  SetInt("Marlivo:CDSize", 500);
  SetInt("Marlivo:Negative", -7);
  SetString("Marlivo:Title", "Caf\u00e9 \u201cLive\u201d <&>");
  SetString("Marlivo:Digits", "42");
  const double real = 0.125;
  CFNumberRef r = CFNumberCreate(nullptr, kCFNumberDoubleType, &real);
  CFPreferencesSetAppValue(CFSTR("Ratio"), r, app);
  CFRelease(r);
  CFPreferencesSetAppValue(CFSTR("Flag"), kCFBooleanTrue, app);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  toolbox::ForgetPreferences();

  CFTypeRef size = CFPreferencesCopyAppValue(CFSTR("Marlivo:CDSize"), app);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(CFGetTypeID(size), kCFNumberTypeID);
  int value = 0;
  EXPECT_TRUE(CFNumberGetValue(size, kCFNumberIntType, &value));
  EXPECT_EQ(value, 500);
  CFRelease(size);
  Boolean valid = false;
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:Negative"), app, &valid), -7);
  EXPECT_TRUE(valid);
  // A string of digits stays a string: it is no number.
  CFTypeRef digits = CFPreferencesCopyAppValue(CFSTR("Marlivo:Digits"), app);
  EXPECT_EQ(CFGetTypeID(digits), kCFStringTypeID);
  EXPECT_EQ(Text(digits), "42");
  CFRelease(digits);
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:Digits"), app, &valid), 0);
  EXPECT_FALSE(valid);
  CFTypeRef title = CFPreferencesCopyAppValue(CFSTR("Marlivo:Title"), app);
  EXPECT_EQ(Text(title), "Caf\u00e9 \u201cLive\u201d <&>");
  CFRelease(title);
  CFTypeRef ratio = CFPreferencesCopyAppValue(CFSTR("Ratio"), app);
  double back = 0;
  EXPECT_TRUE(CFNumberGetValue(ratio, kCFNumberDoubleType, &back));
  EXPECT_EQ(back, 0.125);
  EXPECT_FALSE(CFNumberGetValue(ratio, kCFNumberIntType, &value));  // a real, not an integer
  CFRelease(ratio);
  CFTypeRef flag = CFPreferencesCopyAppValue(CFSTR("Flag"), app);
  EXPECT_EQ(CFGetTypeID(flag), kCFBooleanTypeID);
  EXPECT_TRUE(CFBooleanGetValue(flag));
  CFRelease(flag);
}

// Mac OS Roman text ends lines with carriage returns, which XML drops on reading; control
// characters XML cannot hold at all.  Both come back as written, in keys and values.
TEST_F(PreferencesStore, StringsKeepEveryCharacter) {
  const char* texts[] = {"one\rtwo\r\nthree\n",
                         "\x01\x07"
                         "bell\x1b",
                         "  spaced\tand <&> \"quoted\"  ", ""};
  int i = 0;
  for (const char* text : texts) SetString(("Marlivo:Text" + std::to_string(i++)).c_str(), text);
  SetInt("Marlivo:Odd\rKey\x02", 7);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  toolbox::ForgetPreferences();
  i = 0;
  for (const char* text : texts) {
    CFStringRef key =
        CFStringCreateWithCString(nullptr, ("Marlivo:Text" + std::to_string(i++)).c_str(), kCFStringEncodingUTF8);
    CFTypeRef value = CFPreferencesCopyAppValue(key, app);
    CFRelease(key);
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(Text(value), text) << i;
    CFRelease(value);
  }
  CFStringRef odd = CFStringCreateWithCString(nullptr, "Marlivo:Odd\rKey\x02", kCFStringEncodingUTF8);
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(odd, app, nullptr), 7);
  CFRelease(odd);
}

TEST_F(PreferencesStore, WritesAreDurableOnlyWhenSynchronised) {
  SetInt("Marlivo:Layout", 3);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  SetInt("Marlivo:Layout", 5);
  SetInt("Marlivo:Unsaved", 1);
  CFPreferencesSetAppValue(CFSTR("Marlivo:Gone"), nullptr, app);
  // The same run reads what it wrote.
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:Layout"), app, nullptr), 5);
  toolbox::ForgetPreferences();  // the program ends without synchronising
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:Layout"), app, nullptr), 3);
  EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Marlivo:Unsaved"), app), nullptr);
  // A removal is durable once synchronised too.
  CFPreferencesSetAppValue(CFSTR("Marlivo:Layout"), nullptr, app);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  toolbox::ForgetPreferences();
  EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Marlivo:Layout"), app), nullptr);
}

TEST_F(PreferencesStore, TheFileIsReplacedWholeWithNothingLeftBeside) {
  for (int i = 0; i < 50; ++i) SetInt(("Marlivo:Key" + std::to_string(i)).c_str(), i);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  SetInt("Marlivo:Key7", 700);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  const QStringList files = QFileInfo(QString::fromStdString(File())).dir().entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(files, QStringList{"Preferences.plist"});
  toolbox::ForgetPreferences();
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:Key7"), app, nullptr), 700);
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:Key49"), app, nullptr), 49);
}

TEST_F(PreferencesStore, AFailedWriteKeepsTheValuesAndSaysSo) {
  SetInt("Marlivo:CDSize", 400);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  // A folder where the file should be: it cannot be replaced.
  QFile::remove(QString::fromStdString(File()));
  QDir().mkpath(QString::fromStdString(File()));
  SetInt("Marlivo:CDSize", 600);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFPreferencesAppSynchronize(app));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 600);
}

std::string ReadAll(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "(none)";
  return file.readAll().toStdString();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A save that fails part-way (the disk full, the sync refused) keeps the old file whole, leaves
// no temporary file, says so once however often it is tried again, and keeps the new values.
class FailedSave : public PreferencesStore, public ::testing::WithParamInterface<toolbox::PreferencesFault> {
 protected:
  void TearDown() override { toolbox::InjectPreferencesFault(toolbox::PreferencesFault::None); }
};

TEST_P(FailedSave, KeepsTheOldFileAndSaysSoOnce) {
  SetInt("Marlivo:CDSize", 400);
  SetString("Marlivo:Name", "before");
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  const std::string before = ReadAll(File());
  toolbox::InjectPreferencesFault(GetParam());
  SetInt("Marlivo:CDSize", 600);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFPreferencesAppSynchronize(app));
  SetInt("Marlivo:CDSize", 650);
  EXPECT_FALSE(CFPreferencesAppSynchronize(app));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "cannot be written"), 1) << err;
  EXPECT_NE(err.find(File()), std::string::npos) << err;
  EXPECT_EQ(ReadAll(File()), before);
  const QStringList files = QFileInfo(QString::fromStdString(File())).dir().entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(files, QStringList{"Preferences.plist"});
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 650);
  // Once the disk takes it again the new values are saved, and a later failure is told again.
  toolbox::InjectPreferencesFault(toolbox::PreferencesFault::None);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  toolbox::ForgetPreferences();
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 650);
  toolbox::InjectPreferencesFault(GetParam());
  SetInt("Marlivo:CDSize", 700);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFPreferencesAppSynchronize(app));
  EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "cannot be written"), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSave,
                         ::testing::Values(toolbox::PreferencesFault::Write, toolbox::PreferencesFault::Sync),
                         [](const ::testing::TestParamInfo<toolbox::PreferencesFault>& info) {
                           return std::string(info.param == toolbox::PreferencesFault::Write ? "Write" : "Sync");
                         });

// The same on a real full file system: a small tmpfs mounted over the configuration folder and
// filled up.  Mounting needs root (CI runs as root); elsewhere the test says why it cannot run.
TEST_F(PreferencesStore, ASaveOnAFullDiskKeepsTheOldFile) {
  const std::string mountPoint = folder + "/small-disk";
  QDir().mkpath(QString::fromStdString(mountPoint));
  if (::mount("marlivo-test", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs to fill (" << std::strerror(errno)
                 << "); the injected write failures cover the same path";
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  setenv("XDG_CONFIG_HOME", mountPoint.c_str(), 1);
  toolbox::ForgetPreferences();
  SetInt("Marlivo:CDSize", 400);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  const std::string before = ReadAll(File());
  ASSERT_NE(before.find("400"), std::string::npos);
  // Fill the disk to the last byte.
  {
    QFile filler(QString::fromStdString(mountPoint + "/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
  }
  for (int i = 0; i < 200; ++i) SetString(("Marlivo:Key" + std::to_string(i)).c_str(), "a value of some length");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFPreferencesAppSynchronize(app));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "cannot be written"), 1) << err;
  EXPECT_NE(err.find(std::strerror(ENOSPC)), std::string::npos) << err;
  EXPECT_EQ(ReadAll(File()), before);
  // The next run reads the old settings, and nothing counts as damaged.
  toolbox::ForgetPreferences();
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 400);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  toolbox::ForgetPreferences();
}

// Each damaged file is kept under a name of its own: a later damaged (or empty) file never
// replaces a copy kept before.
TEST_F(PreferencesStore, DamagedCopiesAreNeverReplaced) {
  const std::vector<std::string> damaged = {"first damaged file", "", "<plist><dict><integer>3</integer>"};
  testing::internal::CaptureStderr();
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    toolbox::ForgetPreferences();
    WriteFile(damaged[i]);
    SetInt("Marlivo:CDSize", int(500 + i));
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadAll(File() + ".damaged"), damaged[0]);
  EXPECT_EQ(ReadAll(File() + ".damaged.2"), damaged[1]);
  EXPECT_EQ(ReadAll(File() + ".damaged.3"), damaged[2]);
  toolbox::ForgetPreferences();
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 502);
  // When every name is taken, the copies kept stay as they are and the new settings replace
  // the last damaged file.
  for (int n = 4; n <= toolbox::kMaxDamagedCopies; ++n) {
    QFile f(QString::fromStdString(File() + ".damaged." + std::to_string(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  toolbox::ForgetPreferences();
  WriteFile("one damaged file too many");
  SetInt("Marlivo:CDSize", 600);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CFPreferencesAppSynchronize(app));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("kept already"), std::string::npos) << err;
  EXPECT_NE(ReadAll(File()).find("600"), std::string::npos);
  EXPECT_EQ(ReadAll(File() + ".damaged"), damaged[0]);
  EXPECT_EQ(ReadAll(File() + ".damaged.3"), damaged[2]);
}

// Without an absolute HOME or XDG_CONFIG_HOME there is no settings folder: nothing is written
// where the program happens to run, one line says so, and the values live in memory.
TEST_F(PreferencesStore, WithoutAHomeTheSettingsStayInMemory) {
  const std::string cwd = testsupport::FreshDir("no-home-cwd");
  char old[4096] = {};
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  const char* home = std::getenv("HOME");
  const std::string oldHome = home ? home : "";
  testing::internal::CaptureStderr();
  for (const char* value : {static_cast<const char*>(nullptr), "relative/home", ""}) {
    SCOPED_TRACE(value ? value : "(unset)");
    unsetenv("XDG_CONFIG_HOME");
    if (value)
      setenv("HOME", value, 1);
    else
      unsetenv("HOME");
    toolbox::ForgetPreferences();
    EXPECT_EQ(toolbox::PreferencesFile(app), "");
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 0);
    SetInt("Marlivo:CDSize", 420);
    EXPECT_FALSE(CFPreferencesAppSynchronize(app));
    EXPECT_FALSE(CFPreferencesAppSynchronize(app));
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 420);
    EXPECT_EQ(QDir(QString::fromStdString(cwd)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "no settings folder"), 1) << err;
  setenv("HOME", oldHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  toolbox::ForgetPreferences();
  ASSERT_EQ(::chdir(old), 0);
}

struct Damaged {
  const char* label;
  const char* text;
  const char* reason;  // part of the line on standard error
};

class DamagedFiles : public PreferencesStore, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedFiles, AreToldOnceReadAsEmptyAndKeptAside) {
  WriteFile(GetParam().text);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Marlivo:CDSize"), app), nullptr);
  EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Marlivo:Other"), app), nullptr);
  EXPECT_TRUE(CFPreferencesAppSynchronize(app));  // reads the file again: no second line
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
  EXPECT_EQ(err.find("is damaged"), err.rfind("is damaged")) << err;

  // New settings replace the file; the damaged one stays beside it for a look.
  SetInt("Marlivo:CDSize", 450);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(QFile::exists(QString::fromStdString(File() + ".damaged")));
  toolbox::ForgetPreferences();
  EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Marlivo:CDSize"), app, nullptr), 450);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFiles,
    ::testing::Values(
        Damaged{"CutOff", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Marlivo:CDSize</key><integer>5",
                "line"},
        Damaged{"NotXml", "Marlivo:CDSize=500\n", "line"},
        Damaged{"NoDict", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>", "no <dict>"},
        Damaged{"ValueWithoutKey", "<plist><dict><integer>1</integer></dict></plist>", "without a key"},
        Damaged{"UnknownKind", "<plist><dict><key>Marlivo:CDSize</key><date>2020</date></dict></plist>", "<date>"},
        Damaged{"BadNumber", "<plist><dict><key>Marlivo:CDSize</key><integer>five</integer></dict></plist>",
                "unreadable number"}),
    [](const ::testing::TestParamInfo<Damaged>& info) { return std::string(info.param.label); });

// A file can hold numbers no integer reader can take (written by hand or by another program):
// each is read as the nearest integer in range, never converted out of range.
TEST_F(PreferencesStore, NumbersBeyondTheIntegersReadAsTheNearestEnd) {
  WriteFile(
      "<plist><dict><key>Huge</key><real>1e300</real><key>Tiny</key><real>-inf</real>"
      "<key>NaN</key><real>nan</real><key>Wide</key><integer>4294967296</integer>"
      "<key>Low</key><integer>-2147483649</integer><key>Half</key><real>-2.5</real></dict></plist>");
  struct Expected {
    CFStringRef key;
    SInt64 wide;    // read as a 64-bit integer
    SInt32 narrow;  // read as a 32-bit one
  };
  for (const Expected& e :
       {Expected{CFSTR("Huge"), INT64_MAX, INT32_MAX}, Expected{CFSTR("Tiny"), INT64_MIN, INT32_MIN},
        Expected{CFSTR("NaN"), 0, 0}, Expected{CFSTR("Wide"), 4294967296LL, INT32_MAX},
        Expected{CFSTR("Low"), -2147483649LL, INT32_MIN}, Expected{CFSTR("Half"), -2, -2}}) {
    CFTypeRef value = CFPreferencesCopyAppValue(e.key, app);
    ASSERT_NE(value, nullptr);
    SInt64 wide = 1;
    SInt32 narrow = 1;
    CFNumberGetValue(value, kCFNumberSInt64Type, &wide);
    const bool fits = CFNumberGetValue(value, kCFNumberIntType, &narrow);
    EXPECT_EQ(wide, e.wide);
    EXPECT_EQ(narrow, e.narrow);
    EXPECT_FALSE(fits);  // a real, or an integer beyond 32 bits
    CFRelease(value);
  }
}

// Base64 text that is not UTF-8 (a file edited by hand) reads as the replacement character, and
// a save writes back exactly what was read.
TEST_F(PreferencesStore, Base64TextThatIsNotUtf8ReadsTheSameAfterASave) {
  WriteFile("<plist><dict><key>Name</key><string encoding=\"base64\">U2X/b3I=</string></dict></plist>");
  auto read = [this] {
    CFTypeRef value = CFPreferencesCopyAppValue(CFSTR("Name"), app);
    std::string text = "none";
    if (value) {
      char buffer[64] = {};
      if (CFStringGetCString(value, buffer, sizeof buffer, kCFStringEncodingUTF8)) text = buffer;
      CFRelease(value);
    }
    return text;
  };
  const std::string before = read();
  EXPECT_EQ(before, "Se\xEF\xBF\xBDor");
  CFPreferencesSetAppValue(CFSTR("Other"), CFSTR("x"), app);
  ASSERT_TRUE(CFPreferencesAppSynchronize(app));
  toolbox::ForgetPreferences();
  EXPECT_EQ(read(), before);
}

TEST_F(PreferencesStore, AnUnreadableFileIsToldAndReadAsEmpty) {
  QDir().mkpath(QString::fromStdString(File()));  // a folder cannot be read as a file
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("Marlivo:CDSize"), app), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(File()), std::string::npos) << err;
}

}  // namespace
