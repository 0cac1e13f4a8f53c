// The numbered font table: names for every number, the default entry, and the family each
// number draws in.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <algorithm>
#include <string>

#include "plugin/text/C_Font.h"
#include "tests/support/TestSupport.h"
#include "toolbox/Fonts.h"
#include "toolbox/internal/FontsImpl.h"
#include "toolbox/internal/GrafPortImpl.h"
#include "toolbox/QuickDraw.h"

namespace {

struct TableCase {
  int number;
  const char* name;
};

class FontTable : public testing::TestWithParam<TableCase> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

// The family a port draws in once the font is made current on it.
std::string DrawnFamily(C_Font& font) {
  unsigned char pixels[16];
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 2, 2};
  NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels), 8);
  CGrafPtr previous = nullptr;
  GetGWorld(&previous, nullptr);
  SetGWorld(world, nullptr);
  TextFont(0);
  font.UseFont();
  const QFont drawn = toolbox::FontForFamily(world->textFont, 24, UInt8(world->textFace));
  SetGWorld(previous, nullptr);
  DisposeGWorld(world);
  // Qt names a family that several foundries provide "Family [foundry]".
  return QFontInfo(drawn).family().section(" [", 0, 0).toStdString();
}

// The family the toolbox's substitution table draws for a Mac family name.
std::string StandInFor(const char* macFamily) {
  std::size_t count = 0;
  const toolbox::FontSubstitution* rows = toolbox::FontSubstitutions(&count);
  for (std::size_t i = 0; i < count; ++i)
    if (std::string(rows[i].macFamily) == macFamily) return rows[i].standInFamily;
  return "(no row for " + std::string(macFamily) + ")";
}

TEST_P(FontTable, NumberGivesItsFamilyAndIsKept) {
  const TableCase c = GetParam();
  char name[128];
  C_Font::FontNameForNumber(c.number, name);
  EXPECT_STREQ(name, c.name);
  C_Font font;
  font.FontNumber(c.number);
  EXPECT_EQ(font.FontNumber(), c.number);
  // The family the table names is the one drawn: its stand-in, not the system font.
  EXPECT_EQ(DrawnFamily(font), StandInFor(c.name)) << c.name;
  C_Font byName;
  byName.FontName(c.name);
  EXPECT_EQ(byName.FontID(), font.FontID());
  EXPECT_EQ(byName.FontNumber(), 0);  // FontName leaves the number alone
}

INSTANTIATE_TEST_SUITE_P(Numbers, FontTable,
                         testing::Values(TableCase{1, "Century Gothic"}, TableCase{2, "Copperplate Gothic Light"},
                                         TableCase{3, "Courier New"}, TableCase{4, "Euphemia UCAS"},
                                         TableCase{5, "Futura"}, TableCase{6, "Gill Sans Light"},
                                         TableCase{7, "Helvetica Neue"}, TableCase{8, "Herculanum"},
                                         TableCase{9, "Impact"}, TableCase{10, "Monaco"}, TableCase{11, "Optima"},
                                         TableCase{12, "Papyrus"}, TableCase{13, "Times"},
                                         TableCase{14, "American Typewriter"}, TableCase{15, "Verdana"},
                                         TableCase{16, "Zapfino"}, TableCase{17, "Lucida Grande"},
                                         // Outside the table: the default entry, number kept as given.
                                         TableCase{0, "Helvetica Neue"}, TableCase{18, "Helvetica Neue"},
                                         TableCase{-1, "Helvetica Neue"}, TableCase{1000000, "Helvetica Neue"}),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           const int n = info.param.number;
                           return (n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n)) + "_" + name;
                         });

TEST(Font, StartsClearAndUnknownNamesGiveIDZero) {
  testsupport::EnsureApplication();
  C_Font font;
  EXPECT_EQ(font.FontNumber(), 0);
  EXPECT_EQ(font.FontID(), 0);
  font.FontName("Not A Font Anywhere");
  EXPECT_EQ(font.FontID(), 0);
  // A name longer than the buffer is cut, not written past it.
  const std::string longName(300, 'Q');
  font.FontName(longName.c_str());
  EXPECT_EQ(font.FontID(), 0);
}

TEST(Font, UseFontSetsThePortFont) {
  testsupport::EnsureApplication();
  C_Font font;
  font.FontNumber(9);
  unsigned char pixels[16];
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 2, 2};
  NewGWorldFromPtr(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels), 8);
  CGrafPtr previous = nullptr;
  GetGWorld(&previous, nullptr);
  SetGWorld(world, nullptr);
  TextFont(0);
  Rect system, impact;
  TextSize(30);
  QDTextBounds(5, "WWWWW", &system);
  font.UseFont();
  QDTextBounds(5, "WWWWW", &impact);
  EXPECT_NE(system.right, impact.right);  // the condensed face measures differently
  SetGWorld(previous, nullptr);
  DisposeGWorld(world);
}

}  // namespace
