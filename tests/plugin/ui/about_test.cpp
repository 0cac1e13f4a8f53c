// The About window, the help page's URL from bundles in awkward folders, and the mail links:
// every URL handed to the URL service must lead where it says once a browser or a mail program
// decodes it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <ostream>
#include <string>

#include "plugin/ui/Links.h"
#include "tests/plugin/ui/ui_support.h"
#include "tests/support/WindowTestSupport.h"
#include "toolbox/host/HostWindow.h"

namespace {

using uitest::UITest;

// ---- URL text ----

struct EncodeCase {
  // The case's name becomes the test's suffix, so it must be unique in the list and hold no
  // characters beyond letters, digits and underscores.
  const char* name;
  const char* path;
  const char* encoded;
};
// GoogleTest finds this overload through the argument's namespace and prints the case by name in a
// failure, not as raw bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class PathEncoding : public ::testing::TestWithParam<EncodeCase> {};

// The result is compared as a whole string, so a byte encoded without need fails just as one left
// bare does.
TEST_P(PathEncoding, WritesEveryByteAFileURLCannotHold) {
  char out[512];
  ASSERT_TRUE(SpaceReplace(GetParam().path, out, sizeof out));
  EXPECT_STREQ(out, GetParam().encoded);
}

// The slash stays, since it separates folders, while a percent sign is encoded even when two hex
// digits follow: "/a%20b" gives "/a%2520b", which decodes back to the name on disk and not to "/a
// b". The accented literal is split in two because a hex escape takes in all hex digits that
// follow, and the "c" of "cole" is one.
INSTANTIATE_TEST_SUITE_P(Paths, PathEncoding,
                         ::testing::Values(EncodeCase{"Plain", "/home/ana/Marlivo.bundle", "/home/ana/Marlivo.bundle"},
                                           EncodeCase{"Spaces", "/a b/iTunes Plug-ins", "/a%20b/iTunes%20Plug-ins"},
                                           EncodeCase{"Hash", "/cd#1", "/cd%231"},
                                           EncodeCase{"Percent", "/100%", "/100%25"},
                                           EncodeCase{"AlreadyEncodedLooking", "/a%20b", "/a%2520b"},
                                           EncodeCase{"Question", "/why?", "/why%3F"},
                                           EncodeCase{"NonASCIIAsUTF8",
                                                      "/\xC3\x89"
                                                      "cole",
                                                      "/%C3%89cole"},
                                           EncodeCase{"Quotes", "/it's \"q\"", "/it%27s%20%22q%22"},
                                           EncodeCase{"Controls", "/a\tb\x7F", "/a%09b%7F"},
                                           EncodeCase{"Unreserved", "/A-z_0.9~", "/A-z_0.9~"}),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

// The size passed counts the terminating NUL. "/a b" grows from 4 characters to 6, so 7 bytes are
// enough and 6 are not. A refusal leaves an empty string, never a cut URL that would lead to some
// other place.
TEST(URLText, AResultThatDoesNotFitIsRefusedWhole) {
  char out[8];
  EXPECT_TRUE(SpaceReplace("/a b", out, 7));  // "/a%20b" and the NUL
  EXPECT_STREQ(out, "/a%20b");
  EXPECT_FALSE(SpaceReplace("/a b", out, 6));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(FileURLForPath("relative/path", nullptr, out, sizeof out));
  EXPECT_STREQ(out, "");
}

// A lone CR, a lone LF and a CR LF pair each come out as one %0D%0A, so the pair must be taken as
// a single break or the mail would gain an empty line.
TEST(URLText, MailLinksEncodeSubjectAndBody) {
  char url[1024];
  ASSERT_TRUE(MailURL("someone@example.org", "Hi there", "one\rtwo\nthree\r\nfour", url, sizeof url));
  EXPECT_STREQ(url, "mailto:someone@example.org?subject=Hi%20there&body=one%0D%0Atwo%0D%0Athree%0D%0Afour");
  // A null body leaves out the whole "&body=" part, and an empty address still gives a usable link
  // with the subject alone.
  ASSERT_TRUE(MailURL("", "s", nullptr, url, sizeof url));
  EXPECT_STREQ(url, "mailto:?subject=s");
  // "mailto:?subject=" takes 16 of the 20 bytes, so the subject cannot fit.
  EXPECT_FALSE(MailURL("", "a rather long subject", nullptr, url, 20));
}

// ---- the plug-in's links ----

TEST_F(UITest, TheRecommendationMailReadsAsThreeLines) {
  ASSERT_EQ(Send("send"), noErr);
  ASSERT_EQ(urls.size(), 1u);
  // Strict mode rejects a malformed URL where Qt's default tolerant mode would quietly repair it,
  // so the validity check really tests the encoding.
  const QUrl url(QString::fromStdString(urls[0]), QUrl::StrictMode);
  ASSERT_TRUE(url.isValid()) << urls[0];
  EXPECT_EQ(url.scheme(), "mailto");
  EXPECT_EQ(url.path(), "");
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Marlivo-2.2 Plug-in for iTunes");
  // Full decoding is needed here: by default QUrlQuery leaves control characters percent-encoded,
  // and the line breaks would not compare equal.
  EXPECT_EQ(
      query.queryItemValue("body", QUrl::FullyDecoded),
      QString("Marlivo is a cool way to view your iTunes music collection.\r\nCheck it out!\r\n") + kMakerDownload);
}

TEST_F(UITest, TheFeedbackMailGoesToTheMaker) {
  ASSERT_EQ(Send("mail"), noErr);
  ASSERT_EQ(urls.size(), 1u);
  const QUrl url(QString::fromStdString(urls[0]), QUrl::StrictMode);
  EXPECT_EQ(url.path(), kMakerFeedbackAddress);
  EXPECT_EQ(QUrlQuery(url).queryItemValue("subject"), "Marlivo-2.2");
}

// A copy of the built bundle's Info.plist and help page in a folder of the given name.
std::string BundleIn(const std::string& folderName, bool withHelp) {
  // FreshDir gives each test a folder of its own: the cases may run side by side.
  const std::string root = testsupport::FreshDir("uicmd-help") + "/" + folderName;
  // The awkward name belongs to the folder around the bundle; the bundle's own name stays the same
  // in all cases.
  const std::string bundle = root + "/Marlivo.bundle";
  QDir().mkpath(QString::fromStdString(bundle + "/Contents/Resources"));
  const std::string built = testsupport::ProductBundlePath();
  // QFile::copy does not overwrite an existing file, so this relies on the folder being new.
  QFile::copy(QString::fromStdString(built + "/Contents/Info.plist"),
              QString::fromStdString(bundle + "/Contents/Info.plist"));
  if (withHelp) {
    // The file is flushed and closed when it goes out of scope at the end of this block, before
    // the caller can look for the page.
    QFile page(QString::fromStdString(bundle + "/Contents/Resources/help.html"));
    page.open(QIODevice::WriteOnly);
    page.write("<html><body><h1 id=\"preferences\">Preferences</h1></body></html>\n");
  }
  return bundle;
}

struct FolderCase {
  const char* name;
  const char* folder;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// UITest already derives from testing::Test, so the parameter comes from the interface alone;
// TestWithParam would bring in a second Test base.
class HelpPage : public UITest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(HelpPage, TheURLLeadsToThePageAndItsPreferences) {
  const std::string bundle = BundleIn(GetParam().folder, true);
  // From here on the help commands look for their page in this bundle, so it must be set before
  // the first Send.
  ui->m_Bundle = scenetest::BundleAt(bundle);
  ASSERT_NE(ui->m_Bundle, nullptr);
  const QString page = QFileInfo(QString::fromStdString(bundle + "/Contents/Resources/help.html")).absoluteFilePath();

  ASSERT_EQ(Send("help"), noErr);
  ASSERT_EQ(urls.size(), 1u);
  QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(urls[0]), QUrl::StrictMode);
  ASSERT_TRUE(url.isValid()) << urls[0];
  EXPECT_TRUE(url.isLocalFile());
  // The decoded path must match the whole name on disk. With the folder "CDs #1 at 100% %20", a
  // bare # would end the path after "CDs " and turn the rest into a fragment, which the empty
  // fragment below also rules out.
  EXPECT_EQ(url.toLocalFile(), page) << urls[0];
  EXPECT_TRUE(url.fragment().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));

  // The list of URLs keeps growing across commands, so this one's is the second entry: the same
  // page, now with the anchor as its fragment.
  ASSERT_EQ(Send("hlpp"), noErr);
  ASSERT_EQ(urls.size(), 2u);
  url = QUrl::fromEncoded(QByteArray::fromStdString(urls[1]), QUrl::StrictMode);
  EXPECT_EQ(url.toLocalFile(), page) << urls[1];
  EXPECT_EQ(url.fragment(), "preferences");
}

INSTANTIATE_TEST_SUITE_P(Folders, HelpPage,
                         ::testing::Values(FolderCase{"Plain", "plain"}, FolderCase{"Spaces", "Music Plug ins"},
                                           FolderCase{"HashAndPercent", "CDs #1 at 100% %20"},
                                           FolderCase{"Quotes", "Ana's \"best\" (2)"},
                                           FolderCase{"NonASCII",
                                                      "\xC3\x89"
                                                      "cole d\xC3\xA9j\xC3\xA0 \xE6\x97\xA5\xE6\x9C\xAC"},
                                           FolderCase{"QuestionAndAmpersand", "what?&why=1;x"}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A missing page is not reported as an error: both commands still return noErr, and no URL is
// handed on.
TEST_F(UITest, ABundleWithoutTheHelpPageOpensNothing) {
  ui->m_Bundle = scenetest::BundleAt(BundleIn("nohelp", false));
  ASSERT_EQ(Send("help"), noErr);
  ASSERT_EQ(Send("hlpp"), noErr);
  EXPECT_TRUE(urls.empty());
}

// The page written by BundleIn has an anchor of its own, so the real page of the built bundle is
// checked here. Browsers accept either an id or a name as the target of a fragment.
TEST_F(UITest, TheBundlesHelpPageHasThePreferencesAnchor) {
  QFile page(QString::fromStdString(testsupport::ProductBundlePath() + "/Contents/Resources/help.html"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray html = page.readAll();
  EXPECT_TRUE(html.contains("id=\"preferences\"") || html.contains("name=\"preferences\""));
}

// ---- the About window ----

TEST_F(UITest, AboutShowsItsIconAndKeepsFramesGoingBeforeAnyTrack) {
  ASSERT_EQ(ui->m_LogoShown, 1);  // the first port shows the logo case
  // The command is a toggle: this first call opens the window, and the same call at the end closes
  // it.
  ASSERT_EQ(Send("mvab"), noErr);
  ASSERT_TRUE(IsWindowVisible(ui->m_AboutWindow.WinRef()));
  EXPECT_EQ(ui->m_PortSet, 1);
  // The icon is drawn at the window's top-left corner: its picture, not the window's black.
  testsupport::ShowAndWait(ui->m_AboutWindow.WinRef());
  ui->About(true);
  // Several rounds, because handling one event may post another, and the painting has to be done
  // before the grab.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const QImage window = toolbox::WindowWidget(ui->m_AboutWindow.WinRef())->grab().toImage();
  window.save(QString::fromStdString(testsupport::FreshDir("uicmd-about") + "/About.png"));
  ASSERT_GE(window.width(), ui->m_AboutIcon.Width());
  long lit = 0;
  // Every fourth pixel in both directions is sampled, and each one brighter than 40 adds one, so
  // the 50 hits asked for below stand for roughly 800 pixels of the icon.
  for (int y = 0; y < ui->m_AboutIcon.Height(); y += 4)
    for (int x = 0; x < ui->m_AboutIcon.Width(); x += 4) lit += qGray(window.pixel(x, y)) > 40;
  EXPECT_GT(lit, 50) << "no icon at the top left";

  // The logo case turns in the frames behind it, before any track.
  Frame(30);
  const QImage area = host->Area();
  EXPECT_GT(qGray(area.pixel(area.width() / 2, area.height() / 2)), 20) << "no case in the middle";
  // With the view hidden, frames still run while the About window is open.
  host->Hide();
  // The open About window alone keeps frames running here; once it is closed with the view still
  // hidden, the same call gives false.
  EXPECT_TRUE(ui->ShouldRender());
  ASSERT_EQ(Send("mvab"), noErr);
  EXPECT_FALSE(IsWindowVisible(ui->m_AboutWindow.WinRef()));
  EXPECT_FALSE(ui->ShouldRender());
}

}  // namespace
