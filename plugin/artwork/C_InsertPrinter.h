// A printable jewel-case insert from what the case carries: a PDF of two pages, the front insert
// (120 x 120 mm) and the tray card (151 x 118 mm, the back with the song list between two spines
// of 6.5 mm), each with 3 mm of bleed, crop marks and fold lines, on A4 or US Letter.  Pictures
// are stored at print resolution; every text is text in the file, in the case's fonts.
#pragma once

#include "toolbox/Displays.h"
#include "toolbox/MacTypes.h"

class C_Font;
class C_FrontCreator;
class C_Image;
class C_MarlivoBox;
class C_SongList;
class C_SpineCreator;
class C_TextBlock;
struct PDFContext;

class C_InsertPrinter {
 public:
  static constexpr int kA4 = 1;
  static constexpr int kLetter = 2;

  // Sizes in millimetres.
  static constexpr float kFrontSize = 120.0f;
  static constexpr float kTrayWidth = 151.0f;
  static constexpr float kTrayHeight = 118.0f;
  static constexpr float kSpineWidth = 6.5f;
  static constexpr float kBleed = 3.0f;
  // Nothing that matters comes nearer a cut than this.
  static constexpr float kSafe = 3.0f;
  // Song lists drawn smaller than this (in points) go to two columns first.
  static constexpr float kReadableSize = 6.0f;
  // Pictures are stored at this resolution or finer.
  static constexpr float kDotsPerInch = 300.0f;

  C_InsertPrinter();
  virtual ~C_InsertPrinter();
  C_InsertPrinter(const C_InsertPrinter&) = delete;
  C_InsertPrinter& operator=(const C_InsertPrinter&) = delete;

  void Paper(int paper);
  int Paper();
  // What the insert is made of; none of it is owned.  `artwork` is the album's picture at its own
  // size, or null for the composed front of `front`.
  void Artwork(C_Image* artwork);
  void Case(C_MarlivoBox* box);
  void FrontCreator(C_FrontCreator* front);
  void SpineCreator(C_SpineCreator* spines);
  void SongList(C_SongList* list, C_TextBlock* shown);
  void Fonts(C_Font* back, C_Font* spine);
  // Artist and album for the page headings; a composed front marks the spines' text white.
  void Album(const char* artist, const char* album, bool composed);

  // Writes the PDF to `path`: noErr, or the error of the write, with no file left.
  OSStatus Print(const char* path);

  // How a list of `count` lines, the widest `widest` millimetres long at one point, fits a
  // `width` x `height` millimetre area: in one or two columns, at `size` points, with lines
  // `pitch` times their size apart.  Below the readable size one column becomes two; two
  // columns are made smaller still until they fit.
  struct ListFit {
    int columns;
    float size;
  };
  static ListFit FitList(int count, float widest, float width, float height, float gap, float pitch, float largest);

 private:
  void FrontPage(PDFContext* pdf);
  void TrayPage(PDFContext* pdf);
  void ComposedFront(PDFContext* pdf);
  void Gradient(PDFContext* pdf, CGRect rect);
  void Spine(PDFContext* pdf, float left, bool readsDown, bool black);
  void SongLines(PDFContext* pdf, float left, float top, float width, float height);
  void Heading(PDFContext* pdf, const char* what, float top);
  void Marks(PDFContext* pdf, float left, float top, float width, float height);
  float PageWidth();
  float PageHeight();

  int m_Paper;
  C_Image* m_Artwork;
  C_MarlivoBox* m_Box;
  C_FrontCreator* m_Front;
  C_SpineCreator* m_Spines;
  C_SongList* m_List;
  C_TextBlock* m_Shown;
  C_Font* m_BackFont;
  C_Font* m_SpineFont;
  char m_Artist[256];
  char m_Album[256];
  bool m_Composed;
};
