// UTF-8 through the toolbox: ill-formed bytes read as U+FFFD (one for each maximal part), cuts
// at character boundaries only, capitals of every cased script, and the Mac OS Roman form that
// Latin text keeps for the sums made of its bytes.
#include <gtest/gtest.h>

#include <QString>
#include <QTextBoundaryFinder>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/WritingSystems.h"
#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

namespace {

using testsupport::WritingSample;

// The byte offsets where Qt's grapheme finder sees a character boundary in well-formed text.
std::set<std::size_t> GraphemeBoundaries(const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  std::set<std::size_t> places;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
    places.insert(std::size_t(text.left(at).toUtf8().size()));
  return places;
}

class WritingSystems : public testing::TestWithParam<WritingSample> {};

TEST_P(WritingSystems, CutsFallOnTheLastCharacterBoundaryThatFits) {
  const WritingSample& sample = GetParam();
  const std::string& text = sample.text;
  // Ill-formed bytes are characters of their own, each maximal part one U+FFFD.
  const std::set<std::size_t> places = toolbox::IsUtf8(text.data(), text.size())
                                           ? GraphemeBoundaries(text)
                                           : GraphemeBoundaries(toolbox::Utf8Sanitized(text));
  for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
    const std::size_t cut = toolbox::TextCutPlace(text.data(), text.size(), limit);
    ASSERT_LE(cut, limit);
    if (toolbox::IsUtf8(text.data(), text.size())) {
      EXPECT_TRUE(places.count(cut)) << "limit " << limit << " cut at " << cut;
      auto next = places.upper_bound(cut);
      EXPECT_TRUE(next == places.end() || *next > limit) << "limit " << limit << " left room at " << cut;
    }
    // What is kept is whole: as well-formed as the text was up to there.
    EXPECT_EQ(toolbox::Utf8Sanitized(text.substr(0, cut)),
              toolbox::Utf8Sanitized(text).substr(0, toolbox::Utf8Sanitized(text.substr(0, cut)).size()));

    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    const std::size_t capacity = limit + 1 < sizeof buffer ? limit + 1 : sizeof buffer;
    const std::size_t copied = CopyCStringBounded(text.c_str(), buffer, capacity);
    EXPECT_EQ(copied, toolbox::TextCutPlace(text.data(), text.size(), capacity - 1));
    EXPECT_EQ(buffer[copied], 0);
  }
}

TEST_P(WritingSystems, CapitalsOfEveryCasedScript) {
  const WritingSample& sample = GetParam();
  char out[256];
  const std::size_t n = toolbox::UpperCaseText(sample.text.c_str(), out, sizeof out);
  EXPECT_EQ(std::string(out, n), sample.upper);
  // Capitals that do not fit are cut where a character ends.
  char small[8];
  const std::size_t m = toolbox::UpperCaseText(sample.text.c_str(), small, sizeof small);
  EXPECT_EQ(m, toolbox::TextCutPlace(sample.upper.data(), sample.upper.size(), sizeof small - 1));
  EXPECT_EQ(std::string(small, m), sample.upper.substr(0, m));
}

INSTANTIATE_TEST_SUITE_P(Texts, WritingSystems, testing::ValuesIn(testsupport::WritingSamples()),
                         [](const testing::TestParamInfo<WritingSample>& info) { return info.param.name; });

struct IllFormed {
  const char* name;
  std::string bytes;
  std::string read;  // with U+FFFD
};

class IllFormedUtf8 : public testing::TestWithParam<IllFormed> {};

TEST_P(IllFormedUtf8, EachMaximalPartIsOneReplacement) {
  const IllFormed& c = GetParam();
  EXPECT_FALSE(toolbox::IsUtf8(c.bytes.data(), c.bytes.size()));
  EXPECT_EQ(toolbox::Utf8Sanitized(c.bytes), c.read);
  EXPECT_TRUE(toolbox::IsUtf8(c.read.data(), c.read.size()));
  EXPECT_EQ(toolbox::CodePointsToUtf8(toolbox::Utf8ToCodePoints(c.bytes)), c.read);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bytes, IllFormedUtf8, testing::Values(
    IllFormed{"StrayContinuation", "a\x80z", "a\uFFFDz"},
    IllFormed{"TwoStrayContinuations", "\xBF\xBF", "\uFFFD\uFFFD"},
    IllFormed{"CutShortAtTheEnd", "ab\xE2\x82", "ab\uFFFD"},
    IllFormed{"CutShortBeforeAscii", "\xF0\x9F\x8C" "x", "\uFFFDx"},
    IllFormed{"Overlong", "\xC0\xAF", "\uFFFD\uFFFD"},
    IllFormed{"OverlongThreeBytes", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
    IllFormed{"Surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    IllFormed{"AboveU10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    IllFormed{"NoLeadByteAtAll", "\xFF\xFE", "\uFFFD\uFFFD"},
    IllFormed{"Latin1", "caf\xE9", "caf\uFFFD"}),
    [](const testing::TestParamInfo<IllFormed>& info) { return info.param.name; });
// clang-format on

TEST(TextEncoding, WellFormedTextAndItsReplacementCharacterStayAsTheyAre) {
  const std::string text = "x\uFFFD東京 👍🏽";
  EXPECT_TRUE(toolbox::IsUtf8(text.data(), text.size()));
  EXPECT_EQ(toolbox::Utf8Sanitized(text), text);
}

TEST(TextEncoding, PascalStringsCutAtACharacterBoundary) {
  // 85 three-byte characters are 255 bytes; one more does not fit whole and is left out.
  std::string text;
  for (int i = 0; i < 86; ++i) text += "夜";
  Str255 pascal;
  CopyCStringToPascal(text.c_str(), pascal);
  EXPECT_EQ(pascal[0], 255);
  // A letter with its accent stays together: 254 letters, then e with an accent at 255 to 257.
  text = std::string(254, 'a') + "e\u0301";
  CopyCStringToPascal(text.c_str(), pascal);
  EXPECT_EQ(pascal[0], 254);
}

TEST(TextEncoding, MacRomanFormOnlyForTextMacRomanHolds) {
  std::string roman;
  ASSERT_TRUE(
      toolbox::MacRomanForm("\xC3\xA9"
                            "cole \xE2\x80\xA2",
                            &roman));
  EXPECT_EQ(roman,
            "\x8E"
            "cole \xA5");
  ASSERT_TRUE(toolbox::MacRomanForm("e\xCC\x81", &roman));  // e with a separate accent
  EXPECT_EQ(roman, "\x8E");
  roman = "kept";
  EXPECT_FALSE(toolbox::MacRomanForm("東京", &roman));
  EXPECT_FALSE(toolbox::MacRomanForm("caf\xE9", &roman));
  EXPECT_EQ(roman, "kept");
}

}  // namespace
