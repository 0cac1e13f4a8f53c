// Text in results: the scripting component's own conversion to Mac OS Roman against the
// toolbox's, and display.size and display.cut against the text a result really shows.  Any
// difference stops the run.
#include "toolbox/internal/OpenScriptingSandbox.h"
#include "toolbox/TextEncoding.h"

#include <QChar>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "script_text: %s for %zu bytes\n", what, text.size());
  std::abort();
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// True when the toolbox's conversion is not the measure: the text has a run of 32 or more
// combining marks, which the component composes in pieces (no writing has such runs), or a
// sequence that reads as no character at all (beyond U+10FFFF, or a surrogate), which the
// component shows as one "?" and the toolbox as one or two, depending on the rest of the text.
bool OutsideTheComparison(const std::string& text) {
  const std::u32string points = toolbox::Utf8ToCodePoints(text);
  int run = 0;
  for (char32_t cp : points) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return true;
    run = cp >= 0x300 && QChar::combiningClass(cp) != 0 ? run + 1 : 0;
    if (run >= 31) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t budget = data[0] | (std::size_t(data[1]) << 8);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  using namespace toolbox::sandbox;

  if (!OutsideTheComparison(text) && ToMacRoman(text) != toolbox::Utf8ToMacRoman(text))
    Fail("the conversion differs from the toolbox's", text);
  // Results shown as UTF-8: well-formed, and measured by display.size.
  const std::string shown = ToUtf8(Quoted(text));
  if (!toolbox::IsUtf8(shown.data(), shown.size())) Fail("a result shown as UTF-8 is not UTF-8", text);
  if (ShownSize(text.data(), text.size()) != shown.size()) Fail("display.size differs from the shown text", text);

  std::size_t cutShown = 0;
  const std::size_t end = ShownCut(text.data(), text.size(), budget, &cutShown);
  if (end > text.size()) Fail("display.cut ends past the text", text);
  const std::string cut = text.substr(0, end);
  const std::size_t cutSize = ToUtf8(Quoted(cut)).size();
  if (end != toolbox::TextCutPlace(text.data(), text.size(), end)) Fail("display.cut splits a character", text);
  if (cutSize != cutShown) Fail("display.cut gives a wrong size", text);
  if (budget >= 2 && cutSize > budget) Fail("display.cut does not fit", text);
  if (budget >= shown.size() && end != text.size()) Fail("display.cut cuts a text that fits", text);
  return 0;
}
