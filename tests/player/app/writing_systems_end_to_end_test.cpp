// The real player with the real bundle on a library whose titles are in other writing systems:
// each title is found in the captured frames as Qt itself draws it (shaped, right to left where
// it runs so, emoji in colour), and not as the question marks or empty boxes of text drawn in an
// 8-bit encoding.
#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// A tall window: the text above the case has the window's width, the case below it only what the
// width leaves it.
constexpr int kWidth = 480, kHeight = 960;

struct Title {
  const char* text;
  const char* eightBit;  // what the title showed as when text was kept in Mac OS Roman
};

const Title kTitles[] = {
    {"東京の夜 · Νύχτα 🌙", "???? · ????? ?"},
    {"שיר לילה", "??? ????"},
    {"नमस्ते दुनिया", "?????? ??????"},
    {"Дорога домой", "?????? ?????"},
};

bool Inked(QRgb p) { return qGray(p) > 60 || std::abs(qRed(p) - qBlue(p)) > 60; }

// The box of the light pixels of the first band of rows that have any, from the top down to the
// first gap of `gap` empty rows: the title, in the layout that puts the text above the case.
QRect InkBox(const QImage& image, int gap) {
  int left = image.width(), right = -1, top = -1, lowest = -1;
  for (int y = 0; y < image.height(); ++y) {
    bool any = false;
    for (int x = 0; x < image.width(); ++x)
      if (Inked(image.pixel(x, y))) {
        any = true;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    if (any) {
      if (top < 0) top = y;
      lowest = y;
    } else if (top >= 0 && y - lowest >= gap) {
      break;
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, lowest));
}

// Qt's own picture of the text in the screen font (Gill Sans Light's stand-in), light on dark,
// cut to its ink.
QImage DrawnByQt(const QString& text) {
  QImage image(2400, 300, QImage::Format_RGB32);
  image.fill(Qt::black);
  QFont font(QStringLiteral("Gillius ADF"));
  font.setPixelSize(120);
  font.setHintingPreference(QFont::PreferNoHinting);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(20, 200), text);
  }
  return image.copy(InkBox(image, image.height()));
}

// How unlike the frame's title is to a picture scaled to its box: the mean difference of the
// grey levels (and of the colours, which only emoji have), 0 to 255.
double Unlike(const QImage& title, const QImage& picture) {
  const QImage scaled = picture.scaled(title.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double sum = 0;
  for (int y = 0; y < title.height(); ++y)
    for (int x = 0; x < title.width(); ++x) {
      const QRgb a = title.pixel(x, y), b = scaled.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  return sum / (3.0 * title.width() * title.height());
}

bool HasColour(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80) return true;
    }
  return false;
}

TEST(WritingSystemsEndToEnd, EveryTitleShowsAsWrittenInTheCapturedFrames) {
  namespace fs = std::filesystem;
  testsupport::EnsureApplication();
  const std::string dir = testsupport::FreshDir("writing_systems");
  const fs::path library = fs::path(dir) / "library" / "Album";
  fs::create_directories(library);
  // Tracks of the demo album beyond Latin (each of a length of its own), with nothing but a title,
  // so that the screen text is the title alone.
  const fs::path demo = fs::path(testsupport::SourceDir()) / "demo" / "水野あおい" / "Νυχτερινό Ταξίδι";
  for (int i = 0; i < 4; ++i) {
    const std::string name = "0" + std::to_string(i + 1) + " Track " + std::to_string(i + 1) + ".flac";
    const fs::path file = library / name;
    fs::copy_file(demo / name, file);
    TagLib::FileRef ref(file.c_str());
    ASSERT_FALSE(ref.isNull()) << file;
    TagLib::PropertyMap tags;
    tags["TITLE"] = TagLib::StringList(TagLib::String(kTitles[i].text, TagLib::String::UTF8));
    tags["TRACKNUMBER"] = TagLib::StringList(TagLib::String(std::to_string(i + 1)));
    ref.file()->setProperties(tags);
    ASSERT_TRUE(ref.save()) << file;
  }
  std::string scenario = "plugin-menu \"Screen Layout>Text Above the Case\"\n";
  for (int i = 0; i < 4; ++i)
    scenario += "play album 1 track " + std::to_string(i + 1) + "\nwait " + (i == 0 ? "900" : "600") +
                "\ncapture title" + std::to_string(i + 1) + ".png\n";
  {
    QFile file(QString::fromStdString(dir + "/scenario.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scenario.c_str());
  }
  const auto result =
      testsupport::RunPlayer({"--library", QString::fromStdString((fs::path(dir) / "library").string()), "--headless",
                              "--scenario", QString::fromStdString(dir + "/scenario.txt"), "--capture",
                              QString::fromStdString(dir), "--size", QString("%1x%2").arg(kWidth).arg(kHeight)});
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kTitles[i].text);
    const QImage frame = QImage(QString::fromStdString(dir + "/title" + std::to_string(i + 1) + ".png"))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), QSize(kWidth, kHeight));
    // The title lies above the case, apart from it.
    const QRect box = InkBox(frame, 6);
    ASSERT_TRUE(box.isValid()) << "no title above the case";
    ASSERT_GT(box.width(), 100) << "the title is too small to compare";
    const QImage title = frame.copy(box);
    const double asWritten = Unlike(title, DrawnByQt(QString::fromUtf8(kTitles[i].text)));
    const double asQuestionMarks = Unlike(title, DrawnByQt(QString::fromUtf8(kTitles[i].eightBit)));
    std::printf("%s: %.1f unlike Qt's picture of it, %.1f unlike its question marks\n", kTitles[i].text, asWritten,
                asQuestionMarks);
    EXPECT_LT(asWritten, 0.6 * asQuestionMarks);
    if (i == 1) {
      // Hebrew runs right to left: forced left to right, its letters would stand the wrong way.
      const double leftToRight =
          // NOLINTNEXTLINE(misc-misleading-bidirectional): the bidirectional controls are meant.
          Unlike(title, DrawnByQt(QString::fromUtf8("\u202D") + QString::fromUtf8(kTitles[i].text)));
      std::printf("%s: %.1f unlike it drawn left to right\n", kTitles[i].text, leftToRight);
      EXPECT_LT(asWritten, 0.6 * leftToRight);
    }
    EXPECT_EQ(HasColour(title), i == 0) << "only the first title has an emoji";
  }
}

}  // namespace
