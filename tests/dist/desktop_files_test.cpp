// The files a desktop and a software centre read, as installed and as packaged: the validators
// pass them, the entry and the metadata name what is installed, the screenshots they name are the
// committed ones, and each icon picture is the scalable icon drawn at its size.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <cmath>
#include <regex>

#include "player/mpris/MprisServer.h"
#include "tests/dist/Dist.h"

namespace {

using disttest::Prefix;

std::string TreeName(bool package) { return package ? "Package" : "Install"; }
std::string PrefixOf(bool package) { return package ? disttest::DebPrefix() : Prefix(); }

// ---- the validators ----

struct Validator {
  const char* name;
  const char* program;
  QStringList arguments;  // "@desktop", "@metainfo" and "@prefix" stand for the installed ones
};

void PrintTo(const Validator& v, std::ostream* os) { *os << v.name; }

class Validation : public ::testing::TestWithParam<std::tuple<Validator, bool>> {};

// Every finding fails, pedantic hints included.  No network: the screenshots' addresses are the
// maker's, not reachable from a test.
TEST_P(Validation, PassesWithoutAFinding) {
  const auto& [validator, package] = GetParam();
  const std::string prefix = PrefixOf(package);
  QStringList arguments;
  for (QString a : validator.arguments) {
    a.replace("@desktop", QString::fromStdString(disttest::DesktopFile(prefix)));
    a.replace("@metainfo", QString::fromStdString(disttest::MetainfoFile(prefix)));
    a.replace("@prefix", QString::fromStdString(prefix));
    arguments << a;
  }
  const auto result = disttest::Run(validator.program, arguments);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  const std::string said = result.out + result.err;
  if (std::string(validator.program) == "desktop-file-validate") {
    EXPECT_EQ(said, "");
  } else {
    EXPECT_NE(said.find("Validation was successful"), std::string::npos) << said;
    EXPECT_FALSE(std::regex_search(said, std::regex("(^|\n) *[EWIP]: "))) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Validation,
    ::testing::Combine(
        ::testing::Values(Validator{"DesktopEntry", "desktop-file-validate", {"@desktop"}},
                          Validator{"Metainfo", "appstreamcli", {"validate", "--no-net", "--pedantic", "@metainfo"}},
                          Validator{"Tree", "appstreamcli", {"validate-tree", "--no-net", "--pedantic", "@prefix"}}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Validator, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + TreeName(std::get<1>(info.param));
    });

// ---- what the entry and the metadata name ----

std::string Key(const std::string& entry, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(entry, m, std::regex("\n" + key + "=([^\n]*)"))) return {};
  return m[1];
}

TEST(DesktopEntry, NamesTheInstalledProgramAndIcon) {
  const std::string entry = disttest::ReadText(disttest::DesktopFile(Prefix()));
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(Key(entry, "Exec"), "marlivo-player");
  EXPECT_EQ(Key(entry, "TryExec"), "marlivo-player");
  EXPECT_EQ(Key(entry, "Icon"), MARLIVO_APP_ID);
  // Under X the window is matched to the entry by its class, which Qt takes from the program's
  // application name; under Wayland by the desktop file name the player sets.
  EXPECT_EQ(Key(entry, "StartupWMClass"), "marlivo-player");
}

// Media controls find the player's entry by the name its MPRIS server gives.
TEST(DesktopEntry, IsTheOneTheMprisServerNames) {
  testsupport::EnsureApplication();
  QObject owner;
  const player::mpris::MprisRootAdaptor root(&owner);
  EXPECT_EQ(disttest::DesktopFile(Prefix()),
            Prefix() + "/share/applications/" + root.DesktopEntry().toStdString() + ".desktop");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(disttest::DesktopFile(Prefix()))));
}

struct Screenshot {
  std::string file;
  int width = 0, height = 0;
};

struct Metainfo {
  std::string id, launchable, releaseVersion;
  std::vector<std::string> binaries;
  std::vector<Screenshot> screenshots;
};

Metainfo ReadMetainfo(const std::string& path) {
  Metainfo m;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return m;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const QString name = xml.name().toString();
    if (name == "release") {
      m.releaseVersion = xml.attributes().value("version").toString().toStdString();
    } else if (name == "image") {
      Screenshot shot;
      shot.width = xml.attributes().value("width").toInt();
      shot.height = xml.attributes().value("height").toInt();
      const std::string url = xml.readElementText().toStdString();
      shot.file = url.substr(url.find_last_of('/') + 1);
      m.screenshots.push_back(shot);
    } else if (name == "id") {
      m.id = xml.readElementText().toStdString();
    } else if (name == "launchable") {
      m.launchable = xml.readElementText().toStdString();
    } else if (name == "binary") {
      m.binaries.push_back(xml.readElementText().toStdString());
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return m;
}

TEST(Metainfo, NamesTheEntryTheProgramsTheVersionAndTheCommittedScreenshots) {
  const Metainfo m = ReadMetainfo(disttest::MetainfoFile(Prefix()));
  EXPECT_EQ(m.id, MARLIVO_APP_ID);
  EXPECT_EQ(m.launchable, MARLIVO_APP_ID ".desktop");
  EXPECT_EQ(m.releaseVersion, MARLIVO_VERSION);
  ASSERT_FALSE(m.binaries.empty());
  for (const std::string& binary : m.binaries)
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Prefix() + "/bin/" + binary))) << binary;
  ASSERT_GE(m.screenshots.size(), 3u);
  for (const Screenshot& shot : m.screenshots) {
    const QImage picture(QString::fromStdString(testsupport::SourceDir() + "/dist/screenshots/" + shot.file));
    ASSERT_FALSE(picture.isNull()) << shot.file << " is not among dist/screenshots";
    EXPECT_EQ(picture.width(), shot.width) << shot.file;
    EXPECT_EQ(picture.height(), shot.height) << shot.file;
  }
}

// ---- the icon ----

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

class Icon : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// Each picture has its size, a clear background and an opaque case, and is the scalable icon drawn
// at that size: the SVG the generator wrote, rendered by Qt's SVG renderer, matches it closely.
TEST_P(Icon, IsTheScalableIconAtItsSize) {
  const auto& [size, package] = GetParam();
  const std::string themes = PrefixOf(package) + "/share/icons/hicolor/";
  const QImage picture = QImage(QString::fromStdString(themes + std::to_string(size) + "x" + std::to_string(size) +
                                                       "/apps/" MARLIVO_APP_ID ".png"))
                             .convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(size, size));
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(size - 1, 0)), 0);
  EXPECT_EQ(qAlpha(picture.pixel(size / 2, size / 2)), 255) << "the cover, in the middle";

  QSvgRenderer svg(QString::fromStdString(themes + "scalable/apps/" MARLIVO_APP_ID ".svg"));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox(), QRect(0, 0, 512, 512));
  QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  QPainter p(&drawn);
  svg.render(&p);
  p.end();
  drawn = drawn.convertToFormat(QImage::Format_ARGB32);
  double difference = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const QRgb a = picture.pixel(x, y), b = drawn.pixel(x, y);
      difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
                    std::abs(qAlpha(a) - qAlpha(b));
    }
  EXPECT_LT(difference / (size * size * 4), 1.0) << "mean difference per channel, of 255";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, ::testing::Combine(::testing::ValuesIn(kIconSizes), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return "Size" + std::to_string(std::get<0>(info.param)) + "_" +
                                  TreeName(std::get<1>(info.param));
                         });

}  // namespace
