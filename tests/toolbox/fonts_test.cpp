// The Font Manager lookup: every Mac family of the substitution table resolves, and the family
// drawn for it is the installed stand-in, not a fallback chosen by fontconfig.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QRawFont>
#include <algorithm>
#include <string>

#include "tests/support/TestSupport.h"
#include "toolbox/Fonts.h"
#include "toolbox/internal/FontsImpl.h"
#include "toolbox/TextEncoding.h"

namespace {

SInt16 IdFor(const char* name) {
  Str255 pascal;
  CopyCStringToPascal(name, pascal);
  SInt16 id = -1;
  GetFNum(pascal, &id);
  return id;
}

class Substitution : public testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_P(Substitution, MacFamilyResolvesToItsInstalledStandIn) {
  std::size_t count = 0;
  const toolbox::FontSubstitution& row = toolbox::FontSubstitutions(&count)[GetParam()];
  const SInt16 id = IdFor(row.macFamily);
  EXPECT_EQ(id, toolbox::FamilyIdForSubstitution(GetParam()));
  EXPECT_NE(id, 0);
  // Qt names a family that several foundries provide "Family [foundry]".
  const std::string family = QFontInfo(toolbox::FontForFamily(id, 24, 0)).family().section(" [", 0, 0).toStdString();
  EXPECT_EQ(family, row.standInFamily) << row.macFamily << ": install " << row.package;
  Str255 name;
  GetFontName(id, name);
  char back[256];
  CopyPascalStringToC(name, back);
  EXPECT_STREQ(back, row.macFamily);
}

// The weight of the face a font draws with: the file's own weight class where it has an OS/2
// table (a family can label its bold file "Regular", so the database's style says nothing),
// else the weight the font database gives the face.
int DrawnWeight(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  if (os2.size() >= 6) return (int(UInt8(os2[4])) << 8) | int(UInt8(os2[5]));
  return raw.weight();
}

// Every stand-in draws the weight the Mac family has: its regular face, or its bold one where
// the table says the bold face matches the Mac family's regular.
TEST_P(Substitution, StandInDrawsTheMacFamilysWeight) {
  std::size_t count = 0;
  const toolbox::FontSubstitution& row = toolbox::FontSubstitutions(&count)[GetParam()];
  const int weight = DrawnWeight(toolbox::FontForFamily(IdFor(row.macFamily), 40, 0));
  if (row.boldStandIn)
    EXPECT_GE(weight, 600) << row.macFamily << " draws " << row.standInFamily << " at weight " << weight;
  else
    EXPECT_LT(weight, 600) << row.macFamily << " draws " << row.standInFamily << " at weight " << weight;
}

std::string RowName(const testing::TestParamInfo<std::size_t>& info) {
  std::string name = toolbox::FontSubstitutions(nullptr)[info.param].macFamily;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, Substitution, testing::Range<std::size_t>(0, 17), RowName);

TEST(FontLookup, NamesAreMatchedWithoutCaseAndUnknownNamesGiveZero) {
  testsupport::EnsureApplication();
  EXPECT_EQ(IdFor("gill sans light"), IdFor("Gill Sans Light"));
  EXPECT_EQ(IdFor("No Such Family 123"), 0);
  EXPECT_EQ(IdFor(""), 0);
  // An installed family outside the table resolves too, and keeps its ID.
  const SInt16 dejavu = IdFor("DejaVu Serif");
  EXPECT_NE(dejavu, 0);
  EXPECT_EQ(IdFor("dejavu serif"), dejavu);
  EXPECT_EQ(QFontInfo(toolbox::FontForFamily(dejavu, 20, 0)).family().toStdString(), "DejaVu Serif");
}

TEST(FontLookup, SystemFontDrawsAsTheMacSystemFont) {
  testsupport::EnsureApplication();
  EXPECT_EQ(QFontInfo(toolbox::FontForFamily(0, 12, 0)).family(),
            QFontInfo(toolbox::FontForFamily(IdFor("Lucida Grande"), 12, 0)).family());
}

// Mac OS Roman: every byte maps to a character and back, and the bytes the plug-in's text code uses
// (the spine's bullet separator, the accented letters its upper-casing maps) have the right characters.
TEST(MacRoman, EveryByteRoundTripsThroughUnicode) {
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(toolbox::UnicodeToMacRoman(toolbox::MacRomanToUnicode(UInt8(byte))), byte) << byte;
  EXPECT_EQ(toolbox::MacRomanToUnicode(0xA5), U'\u2022');  // bullet
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x8E), U'\u00E9');  // é
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x83), U'\u00C9');  // É
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x8D), U'\u00E7');  // ç
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x82), U'\u00C7');  // Ç
  EXPECT_EQ(toolbox::Utf8ToMacRoman("\xC3\xA9"
                                    "cole"),
            "\x8E"
            "cole");
  EXPECT_EQ(toolbox::UnicodeToMacRoman(U'\u4E00'), -1);
}

}  // namespace
