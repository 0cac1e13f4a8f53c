// The lyrics layouts: the track information followed by the lyrics, at a fixed size, in a
// window beside, above or below the case, scrolled by the user and eased every frame.
#include "plugin/layout/C_ScreenLayout.h"
#include "plugin/layout/LayoutMath.h"

using layout::Clamp01;
using layout::Trunc;
using layout::TruncInt;

void C_ScreenLayout::DeltaMouse(int delta) {
  m_LyricsTarget -= delta;
  if (m_LyricsTarget < -20) m_LyricsTarget = -20;
}

void C_ScreenLayout::ClearDeltaMouse() {
  if (m_LyricsTarget < 0) {
    m_LyricsPos = 0;
    m_LyricsTarget = 0;
  }
}

void C_ScreenLayout::LyricsToTop(bool keep) {
  m_LyricsTarget = -40;
  if (!keep) m_LyricsPos = -40.0f;
}

void C_ScreenLayout::LyricsToTail(bool keep) {
  // Beyond the end on purpose: the next frame clamps the target to the last position.
  m_LyricsTarget = 7 * m_Block->NumLines();
  if (!keep) m_LyricsPos = float(m_LyricsTarget);
}

bool C_ScreenLayout::IsLyricsAtTop() { return m_LyricsTarget == 0; }
bool C_ScreenLayout::IsLyricsNearTop() { return IsNear(m_LyricsPos, 0, 1); }
bool C_ScreenLayout::IsLyricsNearEnd() { return IsNear(m_LyricsPos, m_LyricsEnd, 1); }

bool C_ScreenLayout::ScrollStep(float window, float textHeight, bool tailFromTarget, float* k) {
  *k = 1.0f;
  // A window without height cannot show a line; the scroll holds until it has room again.
  if (!(window > 0)) return false;
  m_LyricsPos = m_LyricsPos * 0.9f + float(m_LyricsTarget) * 0.1f;
  if (!(textHeight > 0)) {
    // Nothing to scroll: the text is at its end and at its top at once.
    m_LyricsEnd = m_LyricsPos;
    m_LyricsTarget = 0;
    return true;
  }
  const float f = Clamp01(m_LyricsPos / window);
  if (window > textHeight * (1 - f)) {
    // The rest of the text fits: hold the target at the largest position that fills the window.
    // A text shorter than its window has no such position below 0: it rests at 0, which is its
    // top and its end at once, so neither fade shows (a negative target would keep the position,
    // clamped to 0 every frame, away from an end position below 0, and the lower fade on).
    m_LyricsEnd = m_LyricsPos;
    m_LyricsTarget = TruncInt(window * (1 - window / textHeight) + 0.5f);
    if (m_LyricsTarget < 0) m_LyricsTarget = 0;
    *k = tailFromTarget ? 1 - float(m_LyricsTarget) / window : window / textHeight;
  } else {
    *k = 1 - f;
  }
  return true;
}

void C_ScreenLayout::FitLyricsAcross(float width) {
  if (m_Block->RenderLength() > width) m_Block->RenderLength(width);
}

float C_ScreenLayout::TimeClearance(float left, float right) {
  if (!m_DisplayTime) return 0;
  const float b = float(m_Border);
  const float rs = TimeRenderSize();
  const float native = m_Time->NativeSize();
  if (!(rs > 0) || !(native > 0)) return 0;
  const float scale = rs / native;
  float x, y;
  TimePen(rs, &x, &y);
  // The time's quad as its Render places it, in layout coordinates, and a gap around it.
  const float x0 = x + float(m_Time->Leading() - m_Time->Border()) * scale - b;
  const float x1 = x0 + float(m_Time->Length()) * scale;
  const float top = y + float(m_Time->Height() - m_Time->Descent() - m_Time->Border()) * scale - b;
  const float gap = 0.25f * rs;
  if (!(right > x0 - gap && left < x1 + gap)) return 0;
  return top + gap > 0 ? top + gap : 0;
}

void C_ScreenLayout::RightLyrics() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float cw = float(m_CDBounds.width);
  const float R = kCaseRatio;
  const float mx = 0.045f * W;
  const float win = H - 0.035f * H;
  const float L = m_Block->RenderLength();  // at the user's size
  float cv = cw;
  if (cv > H * R) cv = H * R;
  float xc = Trunc((W - (cv + L + mx)) * 0.5f);
  if (xc < 0) xc = 0;
  if (cv > W - L - mx) {
    // Lyrics as wide as the area leave no room for the case: its viewport's width turns
    // negative, and the scene draws no case then.
    cv = W - L - mx;
    xc = 0;
  }
  m_Block->RenderSize(kLyricsSize);
  // The lyrics start at the case's right edge, or at the area's left edge when the case has no
  // room, and keep their size unless their longest line would run past the right margin.
  const float x = xc + cv > 0 ? xc + cv : 0;
  FitLyricsAcross(W - x - mx);
  const float T = m_Block->RenderHeight();
  m_CDBounds = GLRect{TruncInt(xc + b), m_Border, TruncInt(cv), TruncInt(H)};
  // Lyrics that reach across to the time end above it; short lyrics centred clear of it need
  // no room below them.
  float clearance = TimeClearance(x, x + m_Block->RenderLength());
  if (win > T && (win - T) * 0.5f >= clearance) clearance = 0;
  m_LyricsFloor = clearance;
  float k;
  if (!ScrollStep(win - clearance, T, false, &k)) return;
  const float y = win - clearance > T ? clearance + (win - clearance - T) * 0.5f : win - k * T;
  m_Block->Render(x + b, y + b);
}

void C_ScreenLayout::LeftLyrics() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float cw = float(m_CDBounds.width);
  const float R = kCaseRatio;
  const float mx = 0.045f * W;
  const float win = H - 0.035f * H;
  const float L0 = m_Block->RenderLength();  // at the user's size
  float cv = cw;
  if (cv > H * R) cv = H * R;
  float xc = Trunc((W - (cv + L0) + mx) * 0.5f + L0);
  if (xc > Trunc(W - cv)) xc = Trunc(W - cv);
  if (cv > W - L0 - mx) {
    cv = W - L0 - mx;
    xc = Trunc(L0 + mx);
  }
  m_Block->RenderSize(kLyricsSize);
  // The lyrics end at the case's left edge, or at the area's right edge when the case has no
  // room, and keep their size unless their longest line would run past the left margin.
  const float end = xc < W ? xc : W;
  FitLyricsAcross(end - mx);
  const float T = m_Block->RenderHeight();
  const float L = m_Block->RenderLength();
  m_CDBounds = GLRect{TruncInt(xc + b), m_Border, TruncInt(cv), TruncInt(H)};
  float clearance = TimeClearance(end - L, end);
  if (win > T && (win - T) * 0.5f >= clearance) clearance = 0;
  m_LyricsFloor = clearance;
  float k;
  if (!ScrollStep(win - clearance, T, false, &k)) return;
  const float y = win - clearance > T ? clearance + (win - clearance - T) * 0.5f : win - k * T;
  m_Block->Render(end - L + b, y + b);
}

void C_ScreenLayout::TopLyrics() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float ch = float(m_CDBounds.height);
  float cv = ch;
  if (ch >= 0.33f * H) cv = 0.33f * H;
  const float mt = 0.035f * H;
  const float win = H - cv - mt;
  m_Block->RenderSize(kLyricsSize);
  FitLyricsAcross(W);
  const float L = m_Block->RenderLength();
  const float T = m_Block->RenderHeight();
  float k;
  const bool room = ScrollStep(win, T, false, &k);
  float yc, y;
  if (win > T) {
    // Case and text centred together, the text standing on the case.
    yc = Trunc((H - (cv + T + mt)) * 0.5f);
    y = yc + cv;
  } else {
    yc = 0;
    y = H - k * T - mt;
  }
  m_CDBounds = GLRect{m_Border, TruncInt(yc + b), TruncInt(W), TruncInt(cv)};
  if (room) m_Block->Render((W - L) * 0.5f + b, y + b);
}

void C_ScreenLayout::BottomLyrics() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float ch = float(m_CDBounds.height);
  float cv = ch;
  if (ch >= 0.33f * H) cv = 0.33f * H;
  const float win = H - cv;
  m_Block->RenderSize(kLyricsSize);
  FitLyricsAcross(W);
  const float T = m_Block->RenderHeight();
  const float L = m_Block->RenderLength();
  // Lyrics that reach across to the time end above it; short lyrics centred clear of it need
  // no room below them.
  float clearance = TimeClearance((W - L) * 0.5f, (W + L) * 0.5f);
  if (win > T && (H - (cv + T)) * 0.5f >= clearance) clearance = 0;
  m_LyricsFloor = clearance;
  float k;
  const bool room = ScrollStep(win - clearance, T, true, &k);
  float yc, y;
  if (win - clearance > T) {
    y = (H - (cv + T)) * 0.5f;
    if (y < clearance) y = clearance;
    yc = Trunc(T + y);
  } else {
    yc = Trunc(win);
    y = win - k * T;
  }
  m_CDBounds = GLRect{m_Border, TruncInt(yc + b), TruncInt(W), TruncInt(cv)};
  if (room) m_Block->Render((W - L) * 0.5f + b, y + b);
}

void C_ScreenLayout::SplitLyrics() {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float ch = float(m_CDBounds.height);
  float cv = ch;
  if (ch >= 0.33f * H) cv = 0.33f * H;
  const float mt = 0.035f * H;
  m_Block->RenderSize(kLyricsSize);
  FitLyricsAcross(W);
  const float L = m_Block->RenderLength();
  const int n = m_Block->NumLines();
  const int tl = m_TitleLines;
  // A block with no information lines has no title run, and one with nothing after them has
  // no lyrics run: neither borrows a line of the other.
  const bool title = n > 0 && tl >= 1;
  const bool lyrics = n > 0 && tl < n;
  float hT = 0, hR = 0, yT = 0;
  if (n > 0) {
    // Each run is drawn with the block's border above and below its lines, so its height
    // counts them: the title then ends where the case starts, and the lyrics start where it
    // ends, instead of reaching into it.
    const float s = m_Block->ScaleFactor();
    const float borders = 2.0f * float(m_Block->Border());
    if (title) hT = (float(m_Block->HeightOfLines(0, tl - 1)) + borders) * s;
    if (lyrics) hR = (float(m_Block->HeightOfLines(tl < 0 ? 0 : tl, n)) + borders) * s;
    yT = H - hT - mt;
  }
  // The lyrics are drawn above the border, the case and the title without it: their scroll
  // height counts the border, so that at their start they meet the case's bottom.
  const float T = lyrics ? hR + mt + b : mt;
  const float win = H - cv - hT;
  float yc = Trunc(Trunc(H - cv) - (hT + mt));
  // Lyrics that reach across to the time end above it.
  const float clearance = lyrics ? TimeClearance((W - L) * 0.5f, (W + L) * 0.5f) : 0;
  m_LyricsFloor = clearance;
  float k;
  const bool room = ScrollStep(win - clearance, T, true, &k);
  float y = H - (k * T + cv + hT);
  // Lyrics that fit and are at their start (their bottom above the clearance, the fraction
  // behind k at most 0) are centred with the case and the title as one group.
  if (room && y > clearance && 1 - k <= 0) {
    y = (H - (T + cv + hT)) * 0.5f;
    if (y < clearance) y = clearance;
    yc = Trunc(y + b + hR);
    yT = yc + cv;
  }
  m_CDBounds = GLRect{m_Border, TruncInt(yc), TruncInt(W), TruncInt(cv)};
  if (!room) return;
  if (lyrics) m_Block->RenderLines((W - L) * 0.5f + b, y + b, tl < 0 ? 0 : tl, n);
  if (title) m_Block->RenderLines((W - L) * 0.5f + b, yT, 0, tl - 1);
}

void C_ScreenLayout::CornerLyrics(bool draw) {
  const float W = AreaWidth(), H = AreaHeight(), b = float(m_Border);
  const float cw = float(m_CDBounds.width), ch = float(m_CDBounds.height);
  const float m = 0.028f * W;
  const float mt = 0.76f * m;
  m_Block->RenderSize(kLyricsSize);
  FitLyricsAcross(W - 2 * m);
  const float T = m_Block->RenderHeight();
  m_CDBounds =
      GLRect{TruncInt(Trunc((W - cw) * 0.5f) + b), TruncInt(Trunc((H - ch) * 0.5f) + b), TruncInt(cw), TruncInt(ch)};
  const float win = H - mt;
  // Lyrics that reach across to the time end above it.
  const float clearance = TimeClearance(m, m + m_Block->RenderLength());
  m_LyricsFloor = clearance;
  float k;
  if (!ScrollStep(win - clearance, T, false, &k)) return;
  if (draw) RenderInFront(m_Block, m + b, H - k * T - mt + b);
}
