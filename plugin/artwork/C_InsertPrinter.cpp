// The insert as print wants it: each piece centred on its own page, its picture running 3 mm
// past the cut, its texts at least 3 mm inside it, the cuts marked outside the bleed and the
// tray card's folds marked above and below it.  The pictures are the case's own (the artwork,
// or the composed front's gradient and the back picture); the texts are laid out again as text
// in the case's fonts, so they print sharp at any size.
#include "plugin/artwork/C_InsertPrinter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/artwork/C_FrontCreator.h"
#include "plugin/artwork/C_SongList.h"
#include "plugin/artwork/C_SpineCreator.h"
#include "plugin/imaging/C_ColorAnalyser.h"
#include "plugin/imaging/C_Image.h"
#include "plugin/platform/Utilities.h"
#include "plugin/scene/C_MarlivoBox.h"
#include "plugin/text/C_Font.h"
#include "plugin/text/C_TextBlock.h"
#include "toolbox/PDFContext.h"
#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr float kMmPerPoint = float(25.4 / 72.0);
// The composed front is laid out on a canvas of this many pixels.
constexpr float kCanvas = 1024.0f;
// Crop marks begin this far outside the cut (beyond the bleed) and are this long.
constexpr float kMarkGap = 4.0f;
constexpr float kMarkLength = 6.0f;
// Spine text keeps this far from the fold.
constexpr float kSpineFold = 0.6f;

double Pt(float mm) { return double(mm) * kPointsPerMm; }
CGPoint At(float x, float y) { return CGPoint{Pt(x), Pt(y)}; }
CGRect Box(float x, float y, float w, float h) { return CGRect{{Pt(x), Pt(y)}, {Pt(w), Pt(h)}}; }

// The font a text of the case is drawn in here, `size` points (the font table's Zapfino is drawn
// smaller, as on the case).
void UseFont(PDFContext* pdf, C_Font* font, float size) {
  if (font && font->FontNumber() == C_Font::kZapfino) size *= 0.7f;
  PDFContextSelectFont(pdf, font ? font->FontID() : 0, double(size), 0);
}

void Grey(PDFContext* pdf, double level) { PDFContextSetRGBFillColor(pdf, level, level, level); }

// A picture of the image's pixels, stored at least at print resolution.
void DrawPicture(PDFContext* pdf, C_Image* image, CGRect rect, float bleed) {
  if (!image || !image->ImageBuffer() || image->Width() <= 0 || image->Height() <= 0) return;
  const double inches = rect.size.width / 72.0;
  const double own = double(image->Width()) / inches;
  // Fine pictures keep their pixels up to twice print resolution; coarser ones are resampled
  // smoothly up to it.
  double dpi = 0;
  if (own < C_InsertPrinter::kDotsPerInch)
    dpi = C_InsertPrinter::kDotsPerInch;
  else if (own > 2 * C_InsertPrinter::kDotsPerInch)
    dpi = 2 * C_InsertPrinter::kDotsPerInch;
  PDFContextDrawImage(pdf, rect, image->ImageBuffer(), image->Width(), image->Height(), long(image->Width()) * 4, dpi,
                      Pt(bleed));
}

}  // namespace

C_InsertPrinter::C_InsertPrinter()
    : m_Paper(kA4),
      m_Artwork(nullptr),
      m_Box(nullptr),
      m_Front(nullptr),
      m_Spines(nullptr),
      m_List(nullptr),
      m_Shown(nullptr),
      m_BackFont(nullptr),
      m_SpineFont(nullptr),
      m_Artist{},
      m_Album{},
      m_Composed(false) {}

C_InsertPrinter::~C_InsertPrinter() {}

void C_InsertPrinter::Paper(int paper) { m_Paper = paper == kLetter ? kLetter : kA4; }
int C_InsertPrinter::Paper() { return m_Paper; }
void C_InsertPrinter::Artwork(C_Image* artwork) { m_Artwork = artwork; }
void C_InsertPrinter::Case(C_MarlivoBox* box) { m_Box = box; }
void C_InsertPrinter::FrontCreator(C_FrontCreator* front) { m_Front = front; }
void C_InsertPrinter::SpineCreator(C_SpineCreator* spines) { m_Spines = spines; }

void C_InsertPrinter::SongList(C_SongList* list, C_TextBlock* shown) {
  m_List = list;
  m_Shown = shown;
}

void C_InsertPrinter::Fonts(C_Font* back, C_Font* spine) {
  m_BackFont = back;
  m_SpineFont = spine;
}

void C_InsertPrinter::Album(const char* artist, const char* album, bool composed) {
  CopyCStringBounded(artist ? artist : "", m_Artist, sizeof m_Artist);
  CopyCStringBounded(album ? album : "", m_Album, sizeof m_Album);
  m_Composed = composed;
}

float C_InsertPrinter::PageWidth() { return m_Paper == kLetter ? 215.9f : 210.0f; }
float C_InsertPrinter::PageHeight() { return m_Paper == kLetter ? 279.4f : 297.0f; }

C_InsertPrinter::ListFit C_InsertPrinter::FitList(int count, float widest, float width, float height, float gap,
                                                  float pitch, float largest) {
  if (count <= 0) return {1, largest};
  auto fit = [&](int rows, float columnWidth) {
    // Lines of s points are s * pitch points apart.
    float size = height / (float(rows) * pitch * kMmPerPoint);
    if (widest > 0) size = std::min(size, columnWidth / widest);
    return std::min(size, largest);
  };
  const float one = fit(count, width);
  if (one >= kReadableSize || count < 2) return {1, one};
  const float two = fit((count + 1) / 2, (width - gap) * 0.5f);
  return two > one ? ListFit{2, two} : ListFit{1, one};
}

OSStatus C_InsertPrinter::Print(const char* path) {
  PDFContext* pdf = PDFContextCreate(path, CGSize{Pt(PageWidth()), Pt(PageHeight())});
  if (!pdf) return paramErr;
  FrontPage(pdf);
  PDFContextNewPage(pdf);
  TrayPage(pdf);
  return PDFContextClose(pdf);
}

void C_InsertPrinter::Heading(PDFContext* pdf, const char* what, float top) {
  char line[700];
  if (m_Artist[0])
    std::snprintf(line, sizeof line, "%s \xE2\x80\x94 %s: %s", m_Artist, m_Album, what);
  else
    std::snprintf(line, sizeof line, "%s: %s", m_Album, what);
  PDFContextSelectFont(pdf, 0, 8, 0);
  double width = PDFContextTextWidth(pdf, line);
  const double room = Pt(PageWidth() - 30);
  if (width > room) {
    // A very long title is set smaller rather than past the paper's edge.
    PDFContextSelectFont(pdf, 0, std::max(2.0, 8 * room / width), 0);
    width = PDFContextTextWidth(pdf, line);
  }
  Grey(pdf, 0.35);
  PDFContextShowText(pdf, line, CGPoint{(Pt(PageWidth()) - width) * 0.5, Pt(top)});
}

void C_InsertPrinter::Marks(PDFContext* pdf, float left, float top, float width, float height) {
  PDFContextSetRGBStrokeColor(pdf, 0, 0, 0);
  PDFContextSetLineWidth(pdf, 0.3);
  PDFContextSetLineDash(pdf, 0, 0);
  const float right = left + width, bottom = top + height;
  const float xs[2] = {left, right}, ys[2] = {top, bottom};
  for (float x : xs) {
    for (float y : ys) {
      const float dx = x == left ? -1.0f : 1.0f, dy = y == top ? -1.0f : 1.0f;
      // One mark along each edge that meets at the corner, both outside the bleed.
      PDFContextStrokeLine(pdf, At(x + dx * kMarkGap, y), At(x + dx * (kMarkGap + kMarkLength), y));
      PDFContextStrokeLine(pdf, At(x, y + dy * kMarkGap), At(x, y + dy * (kMarkGap + kMarkLength)));
    }
  }
}

void C_InsertPrinter::FrontPage(PDFContext* pdf) {
  const float left = (PageWidth() - kFrontSize) * 0.5f, top = (PageHeight() - kFrontSize) * 0.5f;
  PDFContextSetPageBoxes(pdf, Box(left, top, kFrontSize, kFrontSize),
                         Box(left - kBleed, top - kBleed, kFrontSize + 2 * kBleed, kFrontSize + 2 * kBleed));
  Heading(pdf, "front insert, 120 \xC3\x97 120 mm; cut on the marks", top - kBleed - kMarkGap - kMarkLength - 4);
  PDFContextSaveGState(pdf);
  PDFContextTranslateCTM(pdf, Pt(left), Pt(top));
  if (m_Artwork)
    DrawPicture(pdf, m_Artwork, Box(0, 0, kFrontSize, kFrontSize), kBleed);
  else
    ComposedFront(pdf);
  PDFContextRestoreGState(pdf);
  Marks(pdf, left, top, kFrontSize, kFrontSize);
}

// The composed front's gradient as the case shows it, continued into the bleed: c2 top left, c3
// top right, c0 bottom left and c1 bottom right.
void C_InsertPrinter::Gradient(PDFContext* pdf, CGRect rect) {
  Vec3 c[4];
  C_FrontCreator::CornerColours(m_Front->Color(), c);
  constexpr int kSide = 256;
  std::vector<UInt8> pixels(std::size_t(kSide) * kSide * 4);
  const double spanX = (rect.size.width + 2 * Pt(kBleed)) / rect.size.width;
  const double spanY = (rect.size.height + 2 * Pt(kBleed)) / rect.size.height;
  for (int y = 0; y < kSide; ++y) {
    // 0 at the top cut, 1 at the bottom one.
    const float v = float((y + 0.5) / kSide * spanY - Pt(kBleed) / rect.size.height);
    for (int x = 0; x < kSide; ++x) {
      const float u = float((x + 0.5) / kSide * spanX - Pt(kBleed) / rect.size.width);
      auto mix = [&](float a, float b, float cc, float d) {
        const float top = a + (b - a) * u, bottom = cc + (d - cc) * u;
        const float value = top + (bottom - top) * v;
        return UInt8(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
      };
      UInt8* p = &pixels[(std::size_t(y) * kSide + std::size_t(x)) * 4];
      p[0] = 0xFF;
      p[1] = mix(c[2].x, c[3].x, c[0].x, c[1].x);
      p[2] = mix(c[2].y, c[3].y, c[0].y, c[1].y);
      p[3] = mix(c[2].z, c[3].z, c[0].z, c[1].z);
    }
  }
  const CGRect bled{{rect.origin.x - Pt(kBleed), rect.origin.y - Pt(kBleed)},
                    {rect.size.width + 2 * Pt(kBleed), rect.size.height + 2 * Pt(kBleed)}};
  PDFContextDrawImage(pdf, bled, pixels.data(), kSide, kSide, kSide * 4, kDotsPerInch, 0);
}

void C_InsertPrinter::ComposedFront(PDFContext* pdf) {
  if (!m_Front) return;
  Gradient(pdf, Box(0, 0, kFrontSize, kFrontSize));

  // The artist and album where the case shows them: the block's top 10 % of the canvas below
  // the cover's top, each line at the block's size and baseline, centred (lines count from 1).
  C_TextBlock* block = m_Front->ArtistAlbum();
  const float mmPerPixel = kFrontSize / kCanvas;
  const float blockTop = float(int(kCanvas * 0.1f));
  const double level = block->Black() ? 0.0 : 1.0;
  for (int i = 1; i <= block->NumLines(); ++i) {
    C_Text* line = block->Line(i);
    if (!line || !line->Text()[0]) continue;
    UseFont(pdf, line->Font(), line->NativeSize() * mmPerPixel / kMmPerPoint);
    const double width = PDFContextTextWidth(pdf, line->Text());
    const float baseline = (blockTop + block->Baseline(i - 1)) * mmPerPixel;
    Grey(pdf, level);
    PDFContextShowText(pdf, line->Text(), CGPoint{(Pt(kFrontSize) - width) * 0.5, Pt(baseline)});
  }
}

void C_InsertPrinter::TrayPage(PDFContext* pdf) {
  const float left = (PageWidth() - kTrayWidth) * 0.5f, top = (PageHeight() - kTrayHeight) * 0.5f;
  PDFContextSetPageBoxes(pdf, Box(left, top, kTrayWidth, kTrayHeight),
                         Box(left - kBleed, top - kBleed, kTrayWidth + 2 * kBleed, kTrayHeight + 2 * kBleed));
  Heading(pdf, "tray card, 151 \xC3\x97 118 mm; cut on the marks, fold on the dashed lines",
          top - kBleed - kMarkGap - kMarkLength - 4);

  PDFContextSaveGState(pdf);
  PDFContextTranslateCTM(pdf, Pt(left), Pt(top));
  // The back picture across the whole card, mirrored as the case shows it; on comb-over spines
  // it carries on around them.
  if (m_Box) {
    PDFContextSaveGState(pdf);
    PDFContextTranslateCTM(pdf, Pt(kTrayWidth * 0.5f), Pt(kTrayHeight * 0.5f));
    if (m_Box->BackReverse()) PDFContextScaleCTM(pdf, -1, 1);
    const CGRect card = Box(-kTrayWidth * 0.5f, -kTrayHeight * 0.5f, kTrayWidth, kTrayHeight);
    // A composed front's back picture is its gradient, grabbed small; it is drawn again here.
    if (m_Composed && m_Front)
      Gradient(pdf, card);
    else
      DrawPicture(pdf, m_Box->BackCover()->Image(), card, kBleed);
    PDFContextRestoreGState(pdf);
  }

  // Spine backgrounds and text colours, as the spine creator decides them.
  const int style = m_Composed ? 5 : (m_Spines ? m_Spines->SpineStyle() : 5);
  const bool combOver = style == 4 || style == 5;
  // The case's left spine (the hinge) is the card's right strip once folded, and its right spine
  // the left strip.
  bool blackLeft = false, blackRight = false;
  if (combOver) {
    if (m_Box && !m_Composed) {
      blackLeft = IsCloserToWhite(m_Box->SpineR()->Color(), 0.6f);
      blackRight = IsCloserToWhite(m_Box->Spine()->Color(), 0.6f);
    }
  } else {
    Vec3 colour(0, 0, 0);
    bool black = false;
    if (style == 2) {
      colour = Vec3(1, 1, 1);
      black = true;
    } else if (style == 3 && m_Box) {
      C_ColorAnalyser analyser;
      analyser.Image(m_Box->Cover()->Image());
      colour = analyser.AnalyseBorder();
      black = IsCloserToWhite(colour, 0.5f);
    }
    blackLeft = blackRight = black;
    PDFContextSetRGBFillColor(pdf, colour.x, colour.y, colour.z);
    PDFContextFillRect(pdf, Box(-kBleed, -kBleed, kSpineWidth + kBleed, kTrayHeight + 2 * kBleed));
    PDFContextFillRect(pdf, Box(kTrayWidth - kSpineWidth, -kBleed, kSpineWidth + kBleed, kTrayHeight + 2 * kBleed));
  }
  Spine(pdf, 0, false, blackLeft);
  Spine(pdf, kTrayWidth - kSpineWidth, true, blackRight);

  const float panelLeft = kSpineWidth + kSafe, panelWidth = kTrayWidth - 2 * (kSpineWidth + kSafe);
  SongLines(pdf, panelLeft, kSafe, panelWidth, kTrayHeight - 2 * kSafe);
  PDFContextRestoreGState(pdf);

  Marks(pdf, left, top, kTrayWidth, kTrayHeight);
  // The folds, dashed, above and below the card.
  PDFContextSetLineDash(pdf, 2, 1.5);
  for (float x : {left + kSpineWidth, left + kTrayWidth - kSpineWidth}) {
    PDFContextStrokeLine(pdf, At(x, top - kMarkGap), At(x, top - kMarkGap - kMarkLength));
    PDFContextStrokeLine(pdf, At(x, top + kTrayHeight + kMarkGap), At(x, top + kTrayHeight + kMarkGap + kMarkLength));
  }
  PDFContextSetLineDash(pdf, 0, 0);
}

void C_InsertPrinter::Spine(PDFContext* pdf, float left, bool readsDown, bool black) {
  if (!m_Spines) return;
  const char* text = m_Spines->SpineText()->Text();
  if (!text || !text[0]) return;
  // Along the strip, clear of the cuts at its ends and its outer side, and a little clear of the
  // fold on its inner side.
  const float length = kTrayHeight - 2 * (kSafe + 1.0f), depth = kSpineWidth - kSafe - kSpineFold;
  const float across = left < kTrayWidth * 0.5f ? kSafe + depth * 0.5f : kSpineWidth - kSafe - depth * 0.5f;
  UseFont(pdf, m_SpineFont, 10);
  double ascent = 0, descent = 0;
  PDFContextFontMetrics(pdf, &ascent, &descent);
  const double width = PDFContextTextWidth(pdf, text);
  double size = 10;
  if (ascent + descent > 0) size = std::min(size, 10 * Pt(depth) / (ascent + descent));
  if (width > 0) size = std::min(size, 10 * Pt(length) / width);
  UseFont(pdf, m_SpineFont, float(size));
  PDFContextFontMetrics(pdf, &ascent, &descent);
  const double drawn = PDFContextTextWidth(pdf, text);

  PDFContextSaveGState(pdf);
  // Folded, each strip reads from the case's front: the right strip top to bottom, the left one
  // bottom to top, the tops of the letters toward the front.
  PDFContextTranslateCTM(pdf, Pt(left + across), Pt(kTrayHeight * 0.5f));
  PDFContextRotateCTM(pdf, readsDown ? 90 : -90);
  Grey(pdf, black ? 0.0 : 1.0);
  PDFContextShowText(pdf, text, CGPoint{-drawn * 0.5, (ascent - descent) * 0.5});
  PDFContextRestoreGState(pdf);
}

void C_InsertPrinter::SongLines(PDFContext* pdf, float left, float top, float width, float height) {
  if (!m_List) return;
  // Every track with its number and time; the current track is not marked on paper.
  std::vector<std::vector<char>> lines;
  const bool caps = m_Shown && m_Shown->AllCapsOn();
  for (int i = 1; i <= m_List->Count() && i < 1000; ++i) {
    C_MiniTrack* track = m_List->Track(i);
    if (!track || !track->SongName()[0]) continue;
    std::vector<char> line(700);
    // The mark after the name keeps a right-to-left name's time after it, at the line's end; a
    // track without a number prints without one.
    char number[16] = "";
    if (track->TrackNumber() > 0) std::snprintf(number, sizeof number, "%d.  ", track->TrackNumber());
    if (track->TotalTime()[0])
      std::snprintf(line.data(), line.size(), "%s%s\xE2\x80\x8E  %s", number, track->SongName(), track->TotalTime());
    else
      std::snprintf(line.data(), line.size(), "%s%s", number, track->SongName());
    if (caps) {
      std::vector<char> upper(2100);
      toolbox::UpperCaseText(line.data(), upper.data(), upper.size());
      line = upper;
    }
    lines.push_back(line);
  }
  if (lines.empty()) return;

  constexpr float kMeasure = 10, kPitch = 1.3f, kLargest = 16, kGap = 6;
  UseFont(pdf, m_BackFont, kMeasure);
  float widest = 0;
  for (const auto& line : lines)
    widest = std::max(widest, float(PDFContextTextWidth(pdf, line.data()) / kMeasure) * kMmPerPoint);
  const ListFit fit = FitList(int(lines.size()), widest, width, height, kGap, kPitch, kLargest);
  UseFont(pdf, m_BackFont, fit.size);
  double ascent = 0, descent = 0;
  PDFContextFontMetrics(pdf, &ascent, &descent);
  const int rows = fit.columns == 2 ? int(lines.size() + 1) / 2 : int(lines.size());
  const float pitch = fit.size * kPitch * kMmPerPoint;
  const float blockTop = top + (height - pitch * float(rows)) * 0.5f;
  const float columnWidth = fit.columns == 2 ? (width - kGap) * 0.5f : width;
  Grey(pdf, m_Shown && m_Shown->Black() ? 0.0 : 1.0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int column = int(i) / rows, row = int(i) % rows;
    const float columnLeft = left + float(column) * (columnWidth + kGap);
    const double w = PDFContextTextWidth(pdf, lines[i].data());
    const double rowTop = Pt(blockTop + float(row) * pitch);
    const double baseline = rowTop + (Pt(pitch) - (ascent + descent)) * 0.5 + ascent;
    PDFContextShowText(pdf, lines[i].data(), CGPoint{Pt(columnLeft) + (Pt(columnWidth) - w) * 0.5, baseline});
  }
}
