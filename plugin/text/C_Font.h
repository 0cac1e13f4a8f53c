// One of the seventeen numbered typefaces of the font table, resolved to a QuickDraw font.
// The numbers are stored in the preferences, so the table's order never changes.
#pragma once

#include "toolbox/MacTypes.h"

class C_Font {
 public:
  C_Font();
  virtual ~C_Font();

  static void FontNameForNumber(int number, char* out);

  void FontNumber(int number);
  int FontNumber();
  void FontName(const char* name);
  short FontID();
  void UseFont();

  // The table's number of the Zapfino entry, whose text is drawn smaller.
  static constexpr int kZapfino = 16;

 private:
  char m_FontName[128];
  SInt32 m_FontNumber;
  SInt16 m_FontID;
};
