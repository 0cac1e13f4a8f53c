// Texts in the writing systems titles come in, for the tests of the pieces that cut, measure,
// upper-case and draw text: each with its capitals (or the text itself where its script has no
// letter case) and whether Qt must find a glyph for every character.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct WritingSample {
  const char* name;
  std::string text;   // UTF-8, or bytes that are not, for the ill-formed samples
  std::string upper;  // the text in capitals (bytes that are not UTF-8 read as U+FFFD)
  bool drawable;      // every character has a glyph in some installed font
};

inline const std::vector<WritingSample>& WritingSamples() {
  static const std::vector<WritingSample> samples = {
      {"Japanese", "東京の夜", "東京の夜", true},
      {"Chinese", "北京欢迎你", "北京欢迎你", true},
      {"Korean", "서울의 밤", "서울의 밤", true},
      {"KoreanJamo", "\u1112\u1161\u11AB\u1100\u1173\u11AF", "\u1112\u1161\u11AB\u1100\u1173\u11AF", true},
      {"GreekLower", "νύχτα και θάλασσα", "ΝΎΧΤΑ ΚΑΙ ΘΆΛΑΣΣΑ", true},
      {"GreekCapitals", "ΑΘΗΝΑ ΤΗ ΝΥΧΤΑ", "ΑΘΗΝΑ ΤΗ ΝΥΧΤΑ", true},
      {"Cyrillic", "ночь в Москве", "НОЧЬ В МОСКВЕ", true},
      {"Hebrew", "שיר לילה", "שיר לילה", true},
      {"Arabic", "ليلة سعيدة", "ليلة سعيدة", true},
      {"Devanagari", "नमस्ते दुनिया", "नमस्ते दुनिया", true},
      {"EmojiSkinTone", "ok 👍🏽👋🏿", "OK 👍🏽👋🏿", true},
      {"EmojiZwj", "👨‍👩‍👧 family 🏳️‍🌈", "👨‍👩‍👧 FAMILY 🏳️‍🌈", true},
      {"EmojiFlags", "🇯🇵🇬🇷", "🇯🇵🇬🇷", true},
      {"CombiningMarks", "e\u0301cole n\u0303a\u0323\u0302", "E\u0301COLE N\u0303A\u0323\u0302", true},
      {"MacRomanAccents", "école façade ñ ß œ", "ÉCOLE FAÇADE Ñ SS Œ", true},
      {"Mixed", "東京の夜 · Νύχτα 🌙", "東京の夜 · ΝΎΧΤΑ 🌙", true},
      {"InvalidUtf8", "caf\xE9 \xF0\x9F\x8C x\xC0\xAF", "CAF\uFFFD \uFFFD X\uFFFD\uFFFD", false},
  };
  return samples;
}

// A test name for a sample.
inline std::string SampleName(const WritingSample& sample) { return sample.name; }

}  // namespace testsupport
