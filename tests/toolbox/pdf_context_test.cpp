// PDF documents: the page boxes written into every page, text that a text extractor reads, a
// picture kept at its scale inside its rectangle with its edges carried into the bleed, and a
// write that fails leaving nothing behind.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/Files.h"
#include "toolbox/PDFContext.h"

namespace {

std::string Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return process.readAllStandardOutput().toStdString();
}

// A red picture of 4 x 4 pixels with a blue top row.
std::vector<UInt8> Picture() {
  std::vector<UInt8> pixels(4 * 4 * 4);
  for (int i = 0; i < 16; ++i) {
    UInt8* p = &pixels[std::size_t(i) * 4];
    p[0] = 0xFF;
    p[1] = i < 4 ? 0 : 0xFF;
    p[2] = 0;
    p[3] = i < 4 ? 0xFF : 0;
  }
  return pixels;
}

// Pictures may be stored compressed with loss: a level or two off is the same colour.
::testing::AssertionResult Near(QRgb shown, QRgb wanted) {
  if (std::abs(qRed(shown) - qRed(wanted)) <= 8 && std::abs(qGreen(shown) - qGreen(wanted)) <= 8 &&
      std::abs(qBlue(shown) - qBlue(wanted)) <= 8)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << QColor(shown).name().toStdString() << " is not "
                                       << QColor(wanted).name().toStdString();
}

class PDFContextTest : public ::testing::Test {
 public:
  void SetUp() override {
    testsupport::EnsureApplication();
    folder = testsupport::FreshDir(std::string("pdf_context/") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string folder;
};

TEST_F(PDFContextTest, EveryPageHasItsBoxesItsTextAndItsPicture) {
  const std::string path = folder + "/two pages.pdf";
  PDFContextRef pdf = PDFContextCreate(path.c_str(), CGSize{200, 300});
  ASSERT_NE(pdf, nullptr);
  const std::vector<UInt8> pixels = Picture();
  PDFContextSetPageBoxes(pdf, CGRect{{50, 50}, {100, 100}}, CGRect{{40, 40}, {120, 120}});
  PDFContextDrawImage(pdf, CGRect{{50, 50}, {100, 100}}, pixels.data(), 4, 4, 16, 300, 10);
  PDFContextNewPage(pdf);
  PDFContextSetPageBoxes(pdf, CGRect{{20, 30}, {160, 120}}, CGRect{{10, 20}, {180, 140}});
  PDFContextSelectFont(pdf, 0, 12, 0);
  EXPECT_GT(PDFContextTextWidth(pdf, "Wide text"), 12);
  PDFContextShowText(pdf, "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0 and Greek \xCE\x9E", CGPoint{30, 100});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << "nothing is written before the close";
  ASSERT_EQ(PDFContextClose(pdf), noErr);

  const std::string info = Output("pdfinfo", {"-box", "-f", "1", "-l", "2", QString::fromStdString(path)});
  // y counts upward from the page's bottom in the file.
  EXPECT_NE(info.find("Page    1 TrimBox:      50.00   150.00   150.00   250.00"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 BleedBox:     40.00   140.00   160.00   260.00"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 TrimBox:      20.00   150.00   180.00   270.00"), std::string::npos) << info;
  const std::string text = Output("pdftotext", {"-f", "2", "-l", "2", QString::fromStdString(path), "-"});
  EXPECT_NE(text.find("\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0 and Greek \xCE\x9E"), std::string::npos)
      << text;

  // Page 1 at 72 dpi: one pixel a point.  The picture's blue top row is a quarter of its
  // rectangle, and its edges run on 10 points into the bleed, no further.
  Output("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", QString::fromStdString(path),
                      QString::fromStdString(folder + "/page")});
  const QImage page = QImage(QString::fromStdString(folder + "/page.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(page.size(), QSize(200, 300));
  EXPECT_TRUE(Near(page.pixel(100, 60), qRgb(0, 0, 255)));
  EXPECT_TRUE(Near(page.pixel(100, 90), qRgb(255, 0, 0)));
  EXPECT_TRUE(Near(page.pixel(100, 44), qRgb(0, 0, 255))) << "the top row carried into the bleed";
  EXPECT_TRUE(Near(page.pixel(45, 100), qRgb(255, 0, 0))) << "the left column carried into the bleed";
  EXPECT_TRUE(Near(page.pixel(100, 35), qRgb(255, 255, 255))) << "nothing beyond the bleed";
}

TEST_F(PDFContextTest, AWriteThatFailsLeavesNoFileAndKeepsWhatWasThere) {
  // The folder goes before the close.
  const std::string gone = folder + "/gone";
  QDir().mkpath(QString::fromStdString(gone));
  PDFContextRef pdf = PDFContextCreate((gone + "/insert.pdf").c_str(), CGSize{100, 100});
  ASSERT_NE(pdf, nullptr);
  ASSERT_TRUE(QDir(QString::fromStdString(gone)).removeRecursively());
  EXPECT_NE(PDFContextClose(pdf), noErr);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(gone)));

  // A folder where the file would go stays a folder, with what it holds.
  const std::string taken = folder + "/taken.pdf";
  QDir().mkpath(QString::fromStdString(taken));
  QFile keep(QString::fromStdString(taken + "/keep"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  pdf = PDFContextCreate(taken.c_str(), CGSize{100, 100});
  ASSERT_NE(pdf, nullptr);
  EXPECT_NE(PDFContextClose(pdf), noErr);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(taken + "/keep")));
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList({"*.pdf"}, QDir::Files).isEmpty());

  EXPECT_EQ(PDFContextCreate("", CGSize{100, 100}), nullptr);
  EXPECT_EQ(PDFContextCreate((folder + "/x.pdf").c_str(), CGSize{0, 100}), nullptr);
}

}  // namespace
