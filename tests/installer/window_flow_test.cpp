// The installer's window flow in this process: a broken build of the installer's bundle stops
// at start-up with the failed assertion.
#include <gtest/gtest.h>

#include <QDir>
#include <string>

#include "installer/C_MarlivoInstaller.h"
#include "tests/installer/InstallerHome.h"
#include "tests/support/TestSupport.h"

namespace {

using installertest::WriteFile;

// An installer bundle (found by the installer's identifier) with only the given window file.
void MakeBrokenInstallerBundle(const std::string& root, const char* windowFile) {
  const std::string contents = root + "/MarlivoInstaller.app/Contents";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(contents + "/Resources")));
  WriteFile(contents + "/Info.plist",
            "<plist><dict><key>CFBundleIdentifier</key><string>" MARLIVO_INSTALLER_BUNDLE_ID "</string></dict></plist>");
  if (windowFile) WriteFile(contents + "/Resources/main.ui", windowFile);
  CFStringRef path = CFStringCreateWithCString(nullptr, (root + "/MarlivoInstaller.app").c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(path);
}

struct Broken {
  const char* name;
  const char* windowFile;  // null: none at all
  const char* said;        // what standard error shows before the assertion
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class BrokenInstallerBundle : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenInstallerBundle, StopsAtStartUpWithTheFailedAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        testsupport::EnsureApplication();
        installertest::InstallerHome home;
        MakeBrokenInstallerBundle(home.root(), GetParam().windowFile);
        C_MarlivoInstaller installer;
        installer.Go();
      },
      std::string(GetParam().said) + "C_MarlivoInstaller\\.cpp:[0-9]+: failed assertion `err == noErr'");
}

INSTANTIATE_TEST_SUITE_P(
    Installer, BrokenInstallerBundle,
    ::testing::Values(Broken{"NoWindowFile", nullptr, ""},
                      Broken{"NoMainWindow",
                             "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"main\">"
                             "<widget class=\"QWidget\" name=\"Other\"/></widget></ui>",
                             "has no window \"MainWindow\".*"}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace
