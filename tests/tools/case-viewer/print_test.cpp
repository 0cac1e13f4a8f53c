// case-viewer --print on a library of its own: albums with artwork, without, with artwork that
// does not decode, with 99 tracks and with titles in several scripts, printed once on A4 (with
// the case's pictures beside them) and once on US Letter.  The PDFs are read with poppler's tools
// as a print shop would: page and trim sizes, the text layer, and the pages rendered to pictures
// and compared with the case viewer's own front.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/Unprivileged.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

testsupport::ProcessResult RunViewer(const QStringList& arguments, bool unprivileged = false) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(testsupport::FreshDir("case_print_runtime")));
  process.setProcessEnvironment(environment);
  if (unprivileged) process.setChildProcessModifier([] { testsupport::DropCapabilitiesForExec(); });
  process.start(QString::fromStdString(testsupport::BuildDir() + "/case-viewer"), arguments);
  return testsupport::FinishProcess(process, "case-viewer", 180000);
}

std::string Tool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return std::string();
  return process.readAllStandardOutput().toStdString();
}

using testsupport::Lines;

void Tag(const std::string& file, const std::string& artist, const std::string& album, const std::string& title,
         int number) {
  TagLib::FileRef ref(file.c_str());
  ASSERT_FALSE(ref.isNull()) << file;
  TagLib::PropertyMap tags;
  tags["ARTIST"] = TagLib::StringList(TagLib::String(artist, TagLib::String::UTF8));
  tags["ALBUM"] = TagLib::StringList(TagLib::String(album, TagLib::String::UTF8));
  tags["TITLE"] = TagLib::StringList(TagLib::String(title, TagLib::String::UTF8));
  tags["TRACKNUMBER"] = TagLib::StringList(TagLib::String(std::to_string(number)));
  ref.file()->setProperties(tags);
  ASSERT_TRUE(ref.save()) << file;
}

// One page's boxes in points, y upward as PDF counts them.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
};
struct Page {
  double width = 0, height = 0;
  Box trim, bleed;
};

std::vector<Page> Pages(const std::string& pdf) {
  const std::string info = Tool("pdfinfo", {"-box", "-f", "1", "-l", "2", QString::fromStdString(pdf)});
  std::vector<Page> pages(2);
  const QRegularExpression size("^Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+) pts");
  const QRegularExpression box(
      "^Page\\s+(\\d+) (TrimBox|BleedBox):\\s+([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)\\s+([\\d.]+)");
  for (const std::string& line : Lines(info)) {
    const QString l = QString::fromStdString(line);
    if (const auto m = size.match(l); m.hasMatch()) {
      const int p = m.captured(1).toInt() - 1;
      if (p >= 0 && p < 2) {
        pages[std::size_t(p)].width = m.captured(2).toDouble();
        pages[std::size_t(p)].height = m.captured(3).toDouble();
      }
    } else if (const auto b = box.match(l); b.hasMatch()) {
      const int p = b.captured(1).toInt() - 1;
      if (p < 0 || p >= 2) continue;
      Box& target = b.captured(2) == "TrimBox" ? pages[std::size_t(p)].trim : pages[std::size_t(p)].bleed;
      target =
          Box{b.captured(3).toDouble(), b.captured(4).toDouble(), b.captured(5).toDouble(), b.captured(6).toDouble()};
    }
  }
  return pages;
}

// Page `page` (from 1) rendered at `dpi`.
QImage Render(const std::string& pdf, int page, int dpi, const std::string& out) {
  Tool("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page), "-png",
                    "-singlefile", QString::fromStdString(pdf), QString::fromStdString(out)});
  return QImage(QString::fromStdString(out + ".png")).convertToFormat(QImage::Format_RGB32);
}

// The part of a rendered page inside a box (PDF points, y upward).
QImage Crop(const QImage& page, const Page& p, const Box& box) {
  const double sx = page.width() / p.width, sy = page.height() / p.height;
  return page.copy(QRect(int(std::lround(box.x0 * sx)), int(std::lround((p.height - box.y1) * sy)),
                         int(std::lround(box.Width() * sx)), int(std::lround(box.Height() * sy))));
}

double MeanDifference(const QImage& a, const QImage& b, int side) {
  const QImage x = a.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage y = b.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double sum = 0;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * side * side);
}

// A word of the text layer, in points from the page's top-left corner.
struct Word {
  int page;
  double x0, y0, x1, y1;
  std::string text;
};

std::vector<Word> Words(const std::string& pdf) {
  const std::string html = Tool("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
  std::vector<Word> words;
  int page = 0;
  const QRegularExpression word(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
  for (const std::string& line : Lines(html)) {
    if (line.find("<page ") != std::string::npos) ++page;
    const auto m = word.match(QString::fromStdString(line));
    if (m.hasMatch())
      words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), m.captured(5).toStdString()});
  }
  return words;
}

// The text layer as a reader would search it: compatibility forms folded (a CJK font's glyph may
// be named by its Kangxi radical) and the direction marks of right-to-left runs left out.
QString Searchable(const std::string& pdf) {
  QString text = QString::fromStdString(Tool("pdftotext", {QString::fromStdString(pdf), "-"}));
  text = text.normalized(QString::NormalizationForm_KC);
  text.remove(QRegularExpression("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
  return text;
}

std::string LongTitle(int n) {
  // Titles of differing length, each its own.
  static const char* const kWords[] = {"Harbour", "Lantern", "Meridian", "Quiet", "Static", "Orbit"};
  std::string title = "Track " + std::to_string(n) + " " + kWords[n % 6];
  if (n % 7 == 0) title += " and the Long Way Home Through the Marshes";
  return title;
}

class CaseViewerPrint : public ::testing::Test {
 public:
  // The library and its A4 print are made once per process, in the first test's folder.
  void SetUp() override {
    if (root.empty()) Prepare();
  }

  static void Prepare() {
    // ctest runs each test in a process of its own, at the same time as the others: each makes
    // and prints the library in a folder of its own.
    root = testsupport::FreshDir(std::string("case_viewer_print/") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    library = root + "/library";
    const std::string demo = testsupport::SourceDir() + "/demo";
    // The scene takes a track of the same length as the one playing for the same track, so each
    // album starts with a track of a length of its own.
    const std::string ochre = demo + "/Orla Finch/Untitled Sketches/02 Sketch in Ochre.ogg";
    const std::string blue = demo + "/Orla Finch/Untitled Sketches/03 Sketch in Blue, with Birds.ogg";
    const std::string second = demo +
                               "/\xE6\xB0\xB4\xE9\x87\x8E\xE3\x81\x82\xE3\x81\x8A\xE3\x81\x84/"
                               "\xCE\x9D\xCF\x85\xCF\x87\xCF\x84\xCE\xB5\xCF\x81\xCE\xB9\xCE\xBD\xCF\x8C "
                               "\xCE\xA4\xCE\xB1\xCE\xBE\xCE\xAF\xCE\xB4\xCE\xB9/02 Track 2.flac";
    for (const char* folder :
         {"Mira Holm/Paper Satellites", "Orla Finch/Untitled Sketches", "Jonas Brandt/Night Trains",
          "\xE6\xB0\xB4\xE9\x87\x8E\xE3\x81\x82\xE3\x81\x8A\xE3\x81\x84/"
          "\xCE\x9D\xCF\x85\xCF\x87\xCF\x84\xCE\xB5\xCF\x81\xCE\xB9\xCE\xBD\xCF\x8C "
          "\xCE\xA4\xCE\xB1\xCE\xBE\xCE\xAF\xCE\xB4\xCE\xB9"}) {
      const QString from = QString::fromStdString(demo + "/" + folder);
      const QString to = QString::fromStdString(library + "/" + folder);
      QDir().mkpath(to);
      for (const QString& name : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + name, to + "/" + name);
    }
    // A plain magenta cover: where it shows on the case's front is where the case shows artwork.
    const std::string magenta = library + "/Aaa Calibration/Magenta";
    QDir().mkpath(QString::fromStdString(magenta));
    QFile::copy(QString::fromStdString(ochre), QString::fromStdString(magenta + "/01.ogg"));
    Tag(magenta + "/01.ogg", "Aaa Calibration", "Magenta", "Magenta", 1);
    QImage plain(512, 512, QImage::Format_RGB32);
    plain.fill(QColor(255, 0, 255));
    plain.save(QString::fromStdString(magenta + "/cover.png"));
    // A cover that is not a picture.
    const std::string torn = library + "/Broken Art/Torn Cover";
    QDir().mkpath(QString::fromStdString(torn));
    for (int n = 1; n <= 2; ++n) {
      const std::string file = torn + "/0" + std::to_string(n) + ".ogg";
      QFile::copy(QString::fromStdString(blue), QString::fromStdString(file));
      Tag(file, "Broken Art", "Torn Cover", "Torn " + std::to_string(n), n);
    }
    QFile bad(QString::fromStdString(torn + "/cover.jpg"));
    if (bad.open(QIODevice::WriteOnly)) bad.write("this is not a picture at all");
    bad.close();
    // 99 tracks.
    const std::string longAlbum = library + "/Long Player/Ninety-Nine";
    QDir().mkpath(QString::fromStdString(longAlbum));
    for (int n = 1; n <= 99; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/%02d.flac", n);
      const std::string file = longAlbum + name;
      QFile::copy(QString::fromStdString(second), QString::fromStdString(file));
      Tag(file, "Long Player", "Ninety-Nine", LongTitle(n), n);
    }

    a4 = root + "/a4";
    pictures = root + "/pictures";
    viewer = RunViewer({"--library", QString::fromStdString(library), "--out", QString::fromStdString(pictures),
                        "--print", QString::fromStdString(a4), "--size", "800x600"});
    QFile tsv(QString::fromStdString(a4 + "/albums.tsv"));
    if (tsv.open(QIODevice::ReadOnly)) {
      for (const std::string& row : Lines(tsv.readAll().toStdString())) {
        const QStringList cells = QString::fromStdString(row).split('\t');
        if (cells.size() == 4) albums[cells[2].toStdString()] = {cells[0].toStdString(), cells[3].toStdString()};
      }
    }
  }

  // The same library on US Letter, printed when a test first asks for it.
  static void PrintOnLetter() {
    if (!letter.empty()) return;
    letter = root + "/letter";
    letterRun = RunViewer({"--library", QString::fromStdString(library), "--print", QString::fromStdString(letter),
                           "--paper", "letter", "--size", "320x240"});
  }

  // The album's number (NN) and how its front was made.
  struct Album {
    std::string nn, front;
  };
  static std::string Pdf(const std::string& folder, const std::string& album) {
    return folder + "/" + albums[album].nn + "-insert.pdf";
  }

  static std::string root, library, a4, letter, pictures;
  static testsupport::ProcessResult viewer, letterRun;
  static std::map<std::string, Album> albums;
};

std::string CaseViewerPrint::root, CaseViewerPrint::library, CaseViewerPrint::a4, CaseViewerPrint::letter,
    CaseViewerPrint::pictures;
testsupport::ProcessResult CaseViewerPrint::viewer, CaseViewerPrint::letterRun;
std::map<std::string, CaseViewerPrint::Album> CaseViewerPrint::albums;

const char* const kAlbums[] = {"Magenta",
                               "Paper Satellites",
                               "Untitled Sketches",
                               "Torn Cover",
                               "Ninety-Nine",
                               "Night Trains",
                               "\xCE\x9D\xCF\x85\xCF\x87\xCF\x84\xCE\xB5\xCF\x81\xCE\xB9\xCE\xBD\xCF\x8C "
                               "\xCE\xA4\xCE\xB1\xCE\xBE\xCE\xAF\xCE\xB4\xCE\xB9"};

TEST_F(CaseViewerPrint, EveryAlbumGetsAnInsertOfTwoPagesWithTheirTrimAndBleedOnEitherPaper) {
  PrintOnLetter();
  ASSERT_FALSE(viewer.crashed) << viewer.err;
  ASSERT_EQ(viewer.exitCode, 0) << viewer.err;
  ASSERT_FALSE(letterRun.crashed) << letterRun.err;
  ASSERT_EQ(letterRun.exitCode, 0) << letterRun.err;
  ASSERT_EQ(albums.size(), std::size(kAlbums));
  struct Paper {
    std::string folder;
    double width, height;
  };
  for (const Paper& paper : {Paper{a4, 595, 842}, Paper{letter, 612, 792}}) {
    for (const char* album : kAlbums) {
      SCOPED_TRACE(paper.folder + " " + album);
      ASSERT_EQ(albums.count(album), 1u);
      const std::vector<Page> pages = Pages(Pdf(paper.folder, album));
      // Front insert 120 x 120 mm, tray card 151 x 118 mm, 3 mm of bleed all round, centred.
      const double sizes[2][2] = {{120, 120}, {151, 118}};
      for (int p = 0; p < 2; ++p) {
        const Page& page = pages[std::size_t(p)];
        EXPECT_NEAR(page.width, paper.width, 1);
        EXPECT_NEAR(page.height, paper.height, 1);
        EXPECT_NEAR(page.trim.Width(), sizes[p][0] * kPointsPerMm, 0.2);
        EXPECT_NEAR(page.trim.Height(), sizes[p][1] * kPointsPerMm, 0.2);
        EXPECT_NEAR(page.trim.x0 - page.bleed.x0, 3 * kPointsPerMm, 0.2);
        EXPECT_NEAR(page.bleed.y1 - page.trim.y1, 3 * kPointsPerMm, 0.2);
        EXPECT_NEAR(page.trim.x0, page.width - page.trim.x1, 1.5);
        EXPECT_NEAR(page.trim.y0, page.height - page.trim.y1, 1.5);
      }
    }
  }
}

// The front insert is the case's front: the same picture at the same scale, so that the part of
// the page inside the trim looks like the case viewer's front where the case shows its insert,
// and the larger part inside the bleed (the picture at a 5 % different scale) does not as well.
TEST_F(CaseViewerPrint, TheFrontInsertIsTheCasesFrontWithinTheTrim) {
  ASSERT_EQ(viewer.exitCode, 0) << viewer.err;
  const QImage calibration = QImage(QString::fromStdString(pictures + "/" + albums["Magenta"].nn + "-front.png"))
                                 .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(calibration.isNull());
  QRect insert;
  for (int y = 0; y < calibration.height(); ++y)
    for (int x = 0; x < calibration.width(); ++x) {
      const QRgb c = calibration.pixel(x, y);
      if (qRed(c) > 180 && qBlue(c) > 180 && qGreen(c) < 90) insert |= QRect(x, y, 1, 1);
    }
  ASSERT_GT(insert.width(), 200) << "the magenta insert on the case";
  EXPECT_NEAR(double(insert.width()) / insert.height(), 1.0, 0.05);
  // Its edges blend with the case's rim: the inside is compared.
  const QRect inside = insert.adjusted(3, 3, -3, -3);

  for (const char* album : {"Paper Satellites", "Untitled Sketches", "Torn Cover"}) {
    SCOPED_TRACE(album);
    const std::string pdf = Pdf(a4, album);
    const std::vector<Page> pages = Pages(pdf);
    const QImage page = Render(pdf, 1, 100, root + "/front-" + albums[album].nn);
    ASSERT_FALSE(page.isNull());
    const QImage caseFront = QImage(QString::fromStdString(pictures + "/" + albums[album].nn + "-front.png"))
                                 .convertToFormat(QImage::Format_RGB32)
                                 .copy(inside);
    const double shrink = 3.0 / insert.width();  // the same few pixels off the printed trim
    Box trim = pages[0].trim;
    const double inset = trim.Width() * shrink;
    trim = Box{trim.x0 + inset, trim.y0 + inset, trim.x1 - inset, trim.y1 - inset};
    const double trimDifference = MeanDifference(Crop(page, pages[0], trim), caseFront, 48);
    EXPECT_LT(trimDifference, 22) << "the insert differs from the case's front";
    if (std::string(album) == "Paper Satellites") {
      const double bleedDifference = MeanDifference(Crop(page, pages[0], pages[0].bleed), caseFront, 48);
      EXPECT_LT(trimDifference, bleedDifference) << "the picture is not at the case's scale within the trim";
    }
  }
}

TEST_F(CaseViewerPrint, AFrontWithoutArtworkOrWithArtworkThatDoesNotReadIsComposedAndTheArtworkNamed) {
  ASSERT_EQ(viewer.exitCode, 0) << viewer.err;
  EXPECT_EQ(albums["Untitled Sketches"].front, "composed");
  EXPECT_EQ(albums["Torn Cover"].front, "composed");
  EXPECT_EQ(albums["Paper Satellites"].front, "artwork");
  // One line names the file that does not read; none for the album that has no artwork.
  int named = 0;
  for (const std::string& line : Lines(viewer.err)) {
    if (line.find("Torn Cover/cover.jpg") != std::string::npos && line.find("composed front") != std::string::npos)
      ++named;
    EXPECT_EQ(line.find("Untitled Sketches"), std::string::npos) << line;
  }
  EXPECT_EQ(named, 1) << viewer.err;
  // The composed front's text is text: artist and album in the text layer of its front page.
  const QString text = Searchable(Pdf(a4, "Torn Cover"));
  EXPECT_TRUE(text.contains("Broken Art")) << text.toStdString();
  EXPECT_TRUE(text.contains("Torn Cover")) << text.toStdString();
}

TEST_F(CaseViewerPrint, EveryTitleOfANinetyNineTrackAlbumIsOnTheTrayCardInsideItsCuts) {
  ASSERT_EQ(viewer.exitCode, 0) << viewer.err;
  PrintOnLetter();
  ASSERT_EQ(letterRun.exitCode, 0) << letterRun.err;
  for (const std::string& folder : {a4, letter}) {
    SCOPED_TRACE(folder);
    const std::string pdf = Pdf(folder, "Ninety-Nine");
    const QString text = Searchable(pdf);
    for (int n = 1; n <= 99; ++n) {
      // "N.  title  time", the title found whole.
      const QString title = QString::fromStdString(LongTitle(n));
      EXPECT_TRUE(QString(text).replace(QRegularExpression("\\s+"), " ").contains(title)) << title.toStdString();
    }
    // Every word on the card (below the heading) stays 3 mm inside the cuts and is of a size that
    // can still be read.
    const std::vector<Page> pages = Pages(pdf);
    const Page& tray = pages[1];
    const double left = tray.trim.x0, top = tray.height - tray.trim.y1;
    const double right = tray.trim.x1, bottom = tray.height - tray.trim.y0;
    const double safe = 3 * kPointsPerMm - 0.5;
    int onCard = 0;
    double smallest = 1000;
    for (const Word& w : Words(pdf)) {
      if (w.page != 2 || w.y1 < top) continue;  // the heading is above the card
      ++onCard;
      EXPECT_GE(w.x0, left + safe) << w.text;
      EXPECT_LE(w.x1, right - safe) << w.text;
      EXPECT_GE(w.y0, top + safe) << w.text;
      EXPECT_LE(w.y1, bottom - safe) << w.text;
      // Letters and figures: a bullet's box is only as high as the bullet.
      if (std::any_of(w.text.begin(), w.text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        smallest = std::min(smallest, w.y1 - w.y0);
    }
    EXPECT_GT(onCard, 99 * 3);
    EXPECT_GT(smallest, 4.0) << "points of text height";
  }
}

TEST_F(CaseViewerPrint, TitlesInEveryScriptAreInTheTextLayer) {
  ASSERT_EQ(viewer.exitCode, 0) << viewer.err;
  const QString text = Searchable(Pdf(a4, kAlbums[6]));
  for (const char* title : {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x9C",                  // Tokyo's night
                            "\xCE\x9E\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCF\x89\xCE\xBC\xCE\xB1",  // Greek
                            "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0",                  // Cyrillic
                            "\xD7\xA9\xD7\x99\xD7\xA8",                                          // Hebrew
                            "\xE6\xB0\xB4\xE9\x87\x8E\xE3\x81\x82\xE3\x81\x8A\xE3\x81\x84"})     // the artist
    EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title << "\n" << text.toStdString();
}

// Two discs, each numbered from 1: the case's back keeps one track of each number, the insert
// every track.
TEST_F(CaseViewerPrint, EveryTrackOfATwoDiscAlbumIsOnTheTrayCard) {
  ASSERT_EQ(viewer.exitCode, 0) << viewer.err;
  const QString text = Searchable(Pdf(a4, "Night Trains"));
  for (const char* title : {"1. Departure Board", "2. Sleeper Car", "1. Border Crossing at Dawn", "2. Arrival"})
    EXPECT_TRUE(QString(text).replace(QRegularExpression("\\s+"), " ").contains(title)) << title << "\n"
                                                                                        << text.toStdString();
}

struct Refusal {
  const char* name;
  const char* message;
};

class CaseViewerPrintRefuses : public ::testing::TestWithParam<Refusal> {};

// Each gives one line and a non-zero exit, and leaves no PDF behind.
TEST_P(CaseViewerPrintRefuses, WithOneLineAndNoPdf) {
  const Refusal& c = GetParam();
  const std::string root = testsupport::FreshDir(std::string("case_print_refuses_") + c.name);
  std::string out = root + "/out";
  bool unprivileged = false;
  QStringList extra;
  const std::string name = c.name;
  if (name == "ReadOnlyFolder") {
    QDir().mkpath(QString::fromStdString(out));
    ::chmod(out.c_str(), 0555);
    unprivileged = true;
  } else if (name == "FolderUnderAFile") {
    QFile file(QString::fromStdString(root + "/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    out = root + "/file/out";
  } else if (name == "UnknownPaper") {
    extra << "--paper"
          << "a5";
  }
  const auto result = RunViewer(QStringList{"--library", QString::fromStdString(testsupport::SourceDir() + "/demo"),
                                            "--print", QString::fromStdString(out)} +
                                    extra,
                                unprivileged);
  ::chmod(out.c_str(), 0755);
  ASSERT_FALSE(result.crashed) << result.err;
  EXPECT_NE(result.exitCode, 0);
  const std::vector<std::string> lines = Lines(result.err);
  ASSERT_EQ(lines.size(), 1u) << result.err;
  EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
  EXPECT_TRUE(QDir(QString::fromStdString(out)).entryList({"*.pdf", "*.tsv"}, QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseViewerPrintRefuses,
                         ::testing::Values(Refusal{"ReadOnlyFolder", "cannot write into the output folder"},
                                           Refusal{"FolderUnderAFile", "cannot make the output folder"},
                                           Refusal{"UnknownPaper", "--paper wants a4 or letter"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
