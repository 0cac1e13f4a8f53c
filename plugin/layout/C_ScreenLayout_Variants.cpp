// The layouts without lyrics: track text beside, above, below, around or in the corner of the
// case, and the elapsed time in the bottom-right corner.  Each routine fits the text, moves
// and if needed shrinks the case viewport so that the two do not overlap, and draws the text.
#include <GL/gl.h>

#include <cstring>

#include "plugin/layout/C_ScreenLayout.h"
#include "plugin/layout/LayoutMath.h"

using layout::Trunc;
using layout::TruncInt;

void C_ScreenLayout::Right() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float cw = float(m_CDBounds.width);
  const float R = kCaseRatio;
  float L = m_Block->RenderLength();
  const float m = 0.08f * cw;
  float cv = cw;
  if (cw > H * R) cv = H * R;
  // The group case + text + margin is centred; the text starts where the case ends.
  float xt = (W - (cv + L + m)) * 0.5f + cv;
  float xc;
  if (cv > W) {
    cv = W;
    xc = 0;
  } else {
    xc = Trunc(xt - cv);
    if (xc < 0) xc = 0;
  }
  if (W < xt + L + m) {
    // Text squeezed beside the case below a readable size would be lost: the case gives way
    // instead, as far as the text needs to keep that size (the size limit then shrinks it).
    const float readable = ReadableLength();
    if (W - cv - m < readable && readable + m < W) {
      cv = W - readable - m;
      xc = 0;
    }
    m_Block->RenderLength(W - cv - m);
    xt = cv;
  }
  float yt = (H - m_Block->RenderHeight()) * 0.5f;
  if (m_Block->RenderHeight() > H - 2 * b) {
    m_Block->RenderHeight(H - 2 * b);
    yt = b;
    L = m_Block->RenderLength();
    xt = ((W - m) - (cv + L)) * 0.5f + cv;
    xc = Trunc(xt - cv);
  }
  m_CDBounds = GLRect{TruncInt(xc + b), m_Border, TruncInt(cv), TruncInt(H)};
  m_Block->Render(xt + b, yt + b);
  if (cv < cw) m_Limit = cv / R;
}

void C_ScreenLayout::Left() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float cw = float(m_CDBounds.width);
  const float R = kCaseRatio;
  float L = m_Block->RenderLength();
  const float m = 0.08f * cw;
  float cv = cw;
  if (cv > H * R) cv = H * R;
  float offset = (W - (cv + L + m)) * 0.5f;
  float xc = Trunc(offset + L + m);
  if (xc > Trunc(W - cv)) xc = Trunc(W - cv);
  if (cv > W) {
    cv = W;
    xc = 0;
  }
  if (offset < 0) {
    offset = 0;
    // As in Right(): the case gives way rather than squeeze the text below a readable size.
    const float readable = ReadableLength();
    if (W - cv - m < readable && readable + m < W) {
      cv = W - readable - m;
      xc = Trunc(W - cv);
    }
    m_Block->RenderLength(W - cv - m);
  }
  float yt = (H - m_Block->RenderHeight()) * 0.5f;
  if (m_Block->RenderHeight() > H - 2 * b) {
    m_Block->RenderHeight(H - 2 * b);
    yt = b;
    L = m_Block->RenderLength();
    offset = ((W - m) - (cv + L)) * 0.5f;
    xc = Trunc(L + offset + m);
  }
  m_CDBounds = GLRect{TruncInt(xc + b), m_Border, TruncInt(cv), TruncInt(H)};
  m_Block->Render(offset + m + b, yt + b);
  if (cv < cw) m_Limit = cv / R;
}

float C_ScreenLayout::ReadableLength() {
  const float size = m_Block->RenderSize();
  const float length = m_Block->RenderLength();
  return size > kReadableSize ? length * kReadableSize / size : length;
}

float C_ScreenLayout::ReadableShare() {
  const float size = m_Block->RenderSize();
  return size > kReadableSize ? kReadableSize / size : 1.0f;
}

float C_ScreenLayout::GiveWay(float cv, float room, float needed) {
  // Text squeezed into the room the case leaves above or below it would be lost once that room
  // is smaller than a readable text (none at all when the case is as tall as the area): the
  // case gives way as far as the text needs, and the size limit then shrinks it.
  if (room < needed && needed < room + cv) return cv - (needed - room);
  return cv;
}

float C_ScreenLayout::CentreAcross(float width, float mx) {
  if (m_Block->RenderLength() <= width - 2 * mx) return (width - m_Block->RenderLength()) * 0.5f;
  m_Block->RenderLength(width - 2 * mx);
  return mx;
}

void C_ScreenLayout::Top() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float ch = float(m_CDBounds.height);
  const float R = kCaseRatio;
  const float mx = 0.05f * W;
  const float my = 0.055f * ch;
  float xt = CentreAcross(W, mx);
  const float h = m_Block->RenderHeight();
  // The group text + case is centred vertically, with the margin above the text.
  float yt = H - 0.5f * ((H - ch) - h + my) - h;
  float cv = ch;
  if (ch > W / R) {
    cv = W / R;
    yt = H - 0.5f * ((H - cv) - h + my) - h;
  }
  const float given = GiveWay(cv, H - cv - my, h * ReadableShare());
  if (given < cv) {
    cv = given;
    yt = H - 0.5f * ((H - cv) - h + my) - h;
  }
  float yc;
  if (cv > H) {
    cv = H;
    yc = 0;
  } else {
    yc = Trunc(yt - cv);
  }
  if (yt > H - h - my) {
    m_Block->RenderHeight(H - cv - my);
    xt = (W - m_Block->RenderLength()) * 0.5f;
    yt = cv;
    yc = 0;
  }
  m_CDBounds = GLRect{m_Border, TruncInt(yc + b), TruncInt(W), TruncInt(cv)};
  m_Block->Render(xt + b, yt + b);
  if (cv < ch) m_Limit = cv;
}

void C_ScreenLayout::Bottom() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float ch = float(m_CDBounds.height);
  const float R = kCaseRatio;
  const float mx = 0.05f * W;
  const float my = 0.055f * ch;
  float xt = CentreAcross(W, mx);
  const float h = m_Block->RenderHeight();
  float yt = ((H - ch) - h + my) * 0.5f;
  float cv = ch;
  if (ch > W / R) {
    cv = W / R;
    yt = ((H - cv) - h + my) * 0.5f;
  }
  const float given = GiveWay(cv, H - cv - my, h * ReadableShare());
  if (given < cv) {
    cv = given;
    yt = ((H - cv) - h + my) * 0.5f;
  }
  float yc;
  if (cv >= H) {
    cv = H;
    yc = 0;
  } else {
    yc = Trunc(yt + h);
  }
  if (yt < my) {
    m_Block->RenderHeight(H - cv - my);
    yc = Trunc(H - cv);
    xt = (W - m_Block->RenderLength()) * 0.5f;
    yt = my;
  }
  m_CDBounds = GLRect{m_Border, TruncInt(yc + b), TruncInt(W), TruncInt(cv)};
  m_Block->Render(xt + b, yt + b);
  if (cv < ch) m_Limit = cv;
}

void C_ScreenLayout::Corner(bool draw) {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float cw = float(m_CDBounds.width), ch = float(m_CDBounds.height);
  // The corner text is half the size of the other layouts' text.
  m_Block->RenderLength(0.5f * m_Block->RenderLength());
  const float m = 0.02f * W < 0.02f * H ? 0.02f * W : 0.02f * H;
  if (m_Block->RenderLength() > W - 2 * m) m_Block->RenderLength(W - 2 * m);
  if (m_Block->RenderHeight() > H - 2 * (b + m)) m_Block->RenderHeight(H - 2 * (b + m));
  m_CDBounds =
      GLRect{TruncInt(Trunc((W - cw) * 0.5f) + b), TruncInt(Trunc((H - ch) * 0.5f) + b), TruncInt(cw), TruncInt(ch)};
  if (draw) RenderInFront(m_Block, m + b, m + b);
}

void C_ScreenLayout::Split() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float ch = float(m_CDBounds.height);
  const float R = kCaseRatio;
  const int n = m_Block->NumLines();
  // Lines 0 to k - 1 go above the case, the rest below it.
  int k = 1;
  if (k > n) k = n - 1;
  if (n <= 0) {
    m_CDBounds = GLRect{m_Border, TruncInt(Trunc((H - ch) * 0.5f) + b), TruncInt(W), TruncInt(ch)};
    return;
  }
  const float mx = 0.05f * W;
  if (m_Block->RenderLength() > W - 2 * mx) m_Block->RenderLength(W - 2 * mx);
  const float bb = float(m_Block->Border());
  float s = m_Block->ScaleFactor();
  float hu = (float(m_Block->HeightOfLines(0, k - 1)) + 2 * bb) * s;
  float hl = (float(m_Block->HeightOfLines(k, n)) + 2 * bb) * s;
  float cv = ch <= W / R ? ch : W / R;
  const float my = 0.047f * ch;
  cv = GiveWay(cv, H - 2 * my - cv, (hu + hl) * ReadableShare());
  if (cv + hu + hl > H - 2 * my && hu + hl > 0) {
    const float h = m_Block->RenderHeight();
    m_Block->RenderHeight((H - cv - 2 * my) * h / (hu + hl));
    s = m_Block->ScaleFactor();
    hu = (float(m_Block->HeightOfLines(0, k - 1)) + 2 * bb) * s;
    hl = (float(m_Block->HeightOfLines(k, n)) + 2 * bb) * s;
  }
  const float L = m_Block->RenderLength();
  const float tot = cv + hu + hl;
  const float xt = (W - L) * 0.5f;
  const float q = (H - tot) * 0.5f;  // space below the lower part
  const float y1 = H - q - hu;       // lower edge of the upper part
  // The case fills the gap between the two parts, rounded.
  SInt32 cf = TruncInt(y1 - (q + hl) + 0.5f);
  float yc;
  if (float(cf) >= H) {
    cf = TruncInt(H);
    yc = 0;
  } else {
    yc = Trunc(hl) + Trunc(q);
  }
  m_CDBounds = GLRect{m_Border, TruncInt(yc + b), TruncInt(W), cf};
  m_Block->RenderLines(xt + b, (y1 < H - hu ? y1 : H - hu) + b, 0, k - 1);
  if (n > 1) m_Block->RenderLines(xt + b, (q > 0 ? q : 0) + b, k, n);
  if (float(cf) < ch) m_Limit = float(cf);
}

void C_ScreenLayout::SplitTitle() {
  const int n = m_Block->NumLines();
  const int k = m_TitleLines;
  // Without information lines there is no title to keep above the fade.
  if (n < 1 || k < 1) return;
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float s = m_Block->ScaleFactor();
  const float L = m_Block->RenderLength();
  // Where the split lyrics layout puts the title: its run, borders included, below the margin.
  const float hT = (float(m_Block->HeightOfLines(0, k - 1)) + 2.0f * float(m_Block->Border())) * s;
  m_Block->RenderLines((W - L) * 0.5f + b, H - hT - 0.035f * H, 0, k - 1);
}

float C_ScreenLayout::TimeRenderSize() {
  float rs = m_Block->RenderSize();
  // The corner layout's time has the corner text's size.
  if (m_Layout == 6) return rs;
  rs *= 0.7f;
  // Where the layout squeezed the text, the time stays readable, though never larger than the
  // size TextSize gave it for this frame.
  float readable = m_Time->RenderSize();
  if (readable > kReadableSize) readable = kReadableSize;
  return rs > readable ? rs : readable;
}

void C_ScreenLayout::TimePen(float rs, float* x, float* y) {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float native = m_Time->NativeSize();
  const float scale = native > 0 ? rs / native : 0;
  // Measuring the minutes and the colon keeps the colon in place whatever the minutes are.
  const char* time = m_Time->Text();
  const size_t prefixLength = std::strlen(time) == 4 ? 2 : 3;
  char prefix[4] = {0, 0, 0, 0};
  std::strncpy(prefix, time, prefixLength);
  C_Text measure;
  measure.Font(m_Time->Font());
  measure.NativeSize(native);
  measure.Text(prefix);
  const float p = float(measure.Length() + measure.Leading());
  *x = (W + 2 * b) * 0.985f - p * scale - 1.1f * rs;
  *y = 0.03f * H;
}

void C_ScreenLayout::Time() {
  const float rs = TimeRenderSize();
  m_Time->RenderSize(rs);
  float x, y;
  TimePen(rs, &x, &y);
  // The corner layout's time lies in front of the case with the rest of its text.
  if (m_Layout == 6)
    RenderInFront(m_Time, x, y);
  else
    m_Time->Render(x, y);
}

void C_ScreenLayout::RenderInFront(C_TextureText* text, float x, float y) {
  // Over the case and its pictures the glyphs alone would vanish on light and busy parts; a
  // dark halo under them keeps them readable over anything.  Outside the case's viewport the
  // text lies on the black background, which a halo cannot darken: it is drawn only inside,
  // which spares the filling of the text's whole quad twice more.
  const GLRect& cd = m_CDBounds;
  if (cd.width > 0 && cd.height > 0) {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) != 0;
    glEnable(GL_SCISSOR_TEST);
    glScissor(cd.x, cd.y, cd.width, cd.height);
    text->RenderHalo(x, y);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissored) glDisable(GL_SCISSOR_TEST);
  }
  text->Render(x, y);
}
