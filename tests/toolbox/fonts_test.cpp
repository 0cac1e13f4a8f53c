// The Font Manager lookup: every Mac family of the substitution table resolves, and the family
// drawn for it is the installed stand-in, not a fallback chosen by fontconfig.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <string>

#include "tests/support/TestSupport.h"
#include "toolbox/Fonts.h"
#include "toolbox/FontsImpl.h"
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
  EXPECT_EQ(family, row.standInFamily)
      << row.macFamily << ": install " << row.package;
  Str255 name;
  GetFontName(id, name);
  char back[256];
  CopyPascalStringToC(name, back);
  EXPECT_STREQ(back, row.macFamily);
}

INSTANTIATE_TEST_SUITE_P(Table, Substitution, testing::Range<std::size_t>(0, 17));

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

// Mac OS Roman: every byte maps to a character and back, and the bytes the text Parts name
// have the right characters.
TEST(MacRoman, EveryByteRoundTripsThroughUnicode) {
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(toolbox::UnicodeToMacRoman(toolbox::MacRomanToUnicode(UInt8(byte))), byte) << byte;
  EXPECT_EQ(toolbox::MacRomanToUnicode(0xA5), U'\u2022');  // bullet
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x8E), U'\u00E9');  // é
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x83), U'\u00C9');  // É
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x8D), U'\u00E7');  // ç
  EXPECT_EQ(toolbox::MacRomanToUnicode(0x82), U'\u00C7');  // Ç
  EXPECT_EQ(toolbox::Utf8ToMacRoman("\xC3\xA9" "cole"), "\x8E" "cole");
  EXPECT_EQ(toolbox::UnicodeToMacRoman(U'\u4E00'), -1);
}

}  // namespace
