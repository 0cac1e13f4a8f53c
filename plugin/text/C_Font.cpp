#include "plugin/text/C_Font.h"

#include <cstring>

#include "toolbox/Fonts.h"
#include "toolbox/QuickDraw.h"
#include "toolbox/Strings.h"

namespace {

// Number -> family name; any number outside 1 ... 17 gives the default entry.
const char* const kFontTable[] = {
    "Century Gothic", "Copperplate Gothic Light",
    "Courier New",    "Euphemia UCAS",
    "Futura",         "Gill Sans Light",
    "Helvetica Neue", "Herculanum",
    "Impact",         "Monaco",
    "Optima",         "Papyrus",
    "Times",          "American Typewriter",
    "Verdana",        "Zapfino",
    "Lucida Grande",
};
const char* const kDefaultFont = "Helvetica Neue";
constexpr int kFontCount = int(sizeof kFontTable / sizeof kFontTable[0]);

}  // namespace

C_Font::C_Font() : m_FontNumber(0), m_FontID(0) { std::memset(m_FontName, 0, sizeof m_FontName); }

C_Font::~C_Font() {}

void C_Font::FontNameForNumber(int number, char* out) {
  if (!out) return;
  std::strcpy(out, number >= 1 && number <= kFontCount ? kFontTable[number - 1] : kDefaultFont);
}

void C_Font::FontNumber(int number) {
  m_FontNumber = number;
  char name[128];
  FontNameForNumber(number, name);
  FontName(name);
}

int C_Font::FontNumber() { return m_FontNumber; }

void C_Font::FontName(const char* name) {
  CopyCStringBounded(name, m_FontName, sizeof m_FontName);
  Str255 pascal;
  CopyCStringToPascal(m_FontName, pascal);
  SInt16 id = 0;
  GetFNum(pascal, &id);
  m_FontID = id;
}

short C_Font::FontID() { return m_FontID; }

void C_Font::UseFont() { TextFont(m_FontID); }
