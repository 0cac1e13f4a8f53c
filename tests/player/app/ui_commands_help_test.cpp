// The real player with a copy of the real bundle in a folder whose name a file URL must encode
// ("#", "%", spaces, letters beyond ASCII): the plug-in loads and draws from there, and its help
// page opens from the menu and from the preferences at its preferences section.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/player/app/ui_e2e_support.h"
#include "toolbox/Launch.h"

namespace {

const char* const kScenario = R"(# the help page, whole and at the preferences
play album 2 track 1
wait 300
capture playing.png
plugin-menu "Marlivo Help"
plugin-menu "Marlivo Preferences…"
control hlpp 0 1
quit
)";

TEST(HelpEndToEnd, ABundleInAFolderWithHashPercentAndAccentsOpensItsPage) {
  const uie2e::Folders f = uie2e::MakeFolders("help");
  // UTF-8, as the file system names it: "CDs #1 at 100% %20 Été 日本".
  const std::string folder = f.root + "/CDs #1 at 100% %20 \xC3\x89t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
  const std::string bundle = folder + "/Marlivo.bundle";
  std::string why;
  ASSERT_TRUE(toolbox::CopyBundle(testsupport::BuildDir() + "/Marlivo.bundle", bundle, &why)) << why;

  const auto result = uie2e::RunScenario(f, kScenario, bundle);
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("scenario.txt:"), std::string::npos) << result.err;
  // The plug-in from that folder draws its case.
  EXPECT_FALSE(uie2e::LitBox(uie2e::Capture(f, "playing.png")).isNull());

  const QString page = QFileInfo(QString::fromUtf8(bundle + "/Contents/Resources/help.html")).absoluteFilePath();
  const std::vector<std::string> urls = uie2e::LoggedURLs(f);
  ASSERT_EQ(urls.size(), 2u);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    SCOPED_TRACE(urls[i]);
    // The folder's "#" is encoded, so the only one left starts the fragment; no space and no
    // byte beyond ASCII is left as it is.
    EXPECT_EQ(std::count(urls[i].begin(), urls[i].end(), '#'), long(i));
    EXPECT_EQ(urls[i].find(' '), std::string::npos);
    EXPECT_TRUE(std::all_of(urls[i].begin(), urls[i].end(), [](char c) { return (unsigned char)c < 0x80; }));
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(urls[i]), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.toLocalFile(), page);
    EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
    EXPECT_EQ(url.fragment(), i == 0 ? QString() : QString("preferences"));
  }
}

}  // namespace
