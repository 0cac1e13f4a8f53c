// The real player with the real bundle, headless on the demo library: "Print CD Insert…" in the
// plug-in's menu writes the current album's insert into the documents folder of the user's home,
// on the locale's paper, and says where.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <string>

#include "tests/player/app/ui_e2e_support.h"

namespace {

std::string Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return process.readAllStandardOutput().toStdString();
}

const char* const kScenario = R"(# print the playing album's insert
play album 3 track 1
wait 300
plugin-menu "Print CD Insert…"
wait 10
)";

TEST(PrintInsertEndToEnd, TheMenuItemWritesThePlayingAlbumsInsertIntoTheDocumentsFolder) {
  const uie2e::Folders f = uie2e::MakeFolders("print-insert");
  const auto result = uie2e::RunScenario(f, kScenario, testsupport::BuildDir() + "/Marlivo.bundle");
  ASSERT_FALSE(result.crashed) << result.err;
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.find("scenario.txt:"), std::string::npos) << result.err;

  const QStringList found = QDir(QString::fromStdString(f.home + "/Documents")).entryList({"*.pdf"}, QDir::Files);
  ASSERT_EQ(found.size(), 1) << result.out << result.err;
  // The demo's third album in the player's order.
  EXPECT_EQ(found[0].toStdString(), "Mira Holm - Paper Satellites (CD insert).pdf");
  const std::string pdf = f.home + "/Documents/" + found[0].toStdString();
  EXPECT_NE(result.out.find(pdf), std::string::npos) << result.out;

  const std::string info = Output("pdfinfo", {QString::fromStdString(pdf)});
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  const std::string text = Output("pdftotext", {QString::fromStdString(pdf), "-"});
  for (const char* title : {"Paper Satellites", "Orbit of a Teacup", "Señor Static", "MIRA HOLM"})
    EXPECT_NE(text.find(title), std::string::npos) << title << "\n" << text;
}

}  // namespace
