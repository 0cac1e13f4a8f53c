#include "plugin/imaging/C_ColorAnalyser.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The difference given to a segment that holds no pixel of the picture (outside it, or
// empty): larger than any real one (at most half the diagonal of the colour cube), so such a
// segment never counts as the most uniform.
constexpr float kNoSegmentDif = 1.0f;

// The dominant colour and deviation of `count` pixels starting at `first`, `step` bytes apart.
Vec3 AnalyseSegment(const unsigned char* first, long step, int count, float* avgDif) {
  float meanR = 0, meanG = 0, meanB = 0;
  const unsigned char* p = first;
  for (int i = 0; i < count; ++i, p += step) {
    meanR += p[1] / 255.0f;
    meanG += p[2] / 255.0f;
    meanB += p[3] / 255.0f;
  }
  meanR /= float(count);
  meanG /= float(count);
  meanB /= float(count);

  float distance = 0;
  p = first;
  for (int i = 0; i < count; ++i, p += step) {
    const float dr = p[1] / 255.0f - meanR, dg = p[2] / 255.0f - meanG, db = p[3] / 255.0f - meanB;
    distance += std::sqrt(dr * dr + dg * dg + db * db);
  }
  *avgDif = distance / (2.0f * float(count));

  // The plug-in raises no exceptions, so the array comes from a new that reports failure by a
  // null pointer; without it there is no dominant colour, and the segment counts as black.
  UInt32* values = new (std::nothrow) UInt32[std::size_t(count)];
  if (!values) return Vec3(0, 0, 0);
  p = first;
  for (int i = 0; i < count; ++i, p += step) values[i] = (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
  std::sort(values, values + count, comparePixels);
  UInt32 best = values[0];
  int bestRun = 0;
  for (int start = 0; start < count;) {
    int end = start;
    while (end < count && values[end] == values[start]) ++end;
    if (end - start > bestRun) {
      bestRun = end - start;
      best = values[start];
    }
    start = end;
  }
  delete[] values;
  return Vec3(((best >> 16) & 0xFF) / 255.0f, ((best >> 8) & 0xFF) / 255.0f, (best & 0xFF) / 255.0f);
}

}  // namespace

Vec3 RGBtoHSV(float r, float g, float b) {
  const float max = std::max(r, std::max(g, b));
  const float min = std::min(r, std::min(g, b));
  if (max == 0) return Vec3(0, 0, 0);
  const float delta = max - min;
  const float s = delta / max;
  const float v = max;
  if (s == 0) return Vec3(0, s, v);
  const float rc = (max - r) * 60 / delta;
  const float gc = (max - g) * 60 / delta;
  const float bc = (max - b) * 60 / delta;
  float h;
  if (max == r)
    h = min == g ? bc + 300 : 60 - gc;
  else if (max == g)
    h = min == b ? rc + 60 : 180 - bc;
  else
    h = min == r ? gc + 180 : 300 - rc;
  return Vec3(h, s, v);
}

Vec3 HSVtoRGB(float h, float s, float v) {
  if (s == 0) return Vec3(v, v, v);
  if (h >= 360) h -= 360;
  const float sector = h / 60;
  // A hue far outside 0 ... 720 has no sector; keep the conversion to int defined.
  if (!(sector > -2.0f && sector < 13.0f)) return Vec3(0, 0, 0);
  const int i = int(sector);
  const float f = sector - float(i);
  const float p = v * (1 - s);
  const float q = v * (1 - s * f);
  const float t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return Vec3(v, t, p);
    case 1: return Vec3(q, v, p);
    case 2: return Vec3(p, v, t);
    case 3: return Vec3(p, q, v);
    case 4: return Vec3(t, p, v);
    case 5: return Vec3(v, p, q);
    default: return Vec3(0, 0, 0);
  }
}

bool IsCloserToWhite(Vec3 color, float threshold) { return RGBtoHSV(color.x, color.y, color.z).z > threshold; }

bool comparePixels(UInt32 a, UInt32 b) {
  // Values hold 24 bits, so the difference cannot overflow.  A strict "less than" keeps the
  // sort's ordering valid.
  return SInt32(a) - SInt32(b) < 0;
}

C_ColorAnalyser::C_ColorAnalyser() : m_Color(0, 0, 0), m_AvgDif(0), m_Image(nullptr) {}
C_ColorAnalyser::~C_ColorAnalyser() {}

void C_ColorAnalyser::Image(C_Image* image) { m_Image = image; }
Vec3 C_ColorAnalyser::Color() { return m_Color; }
float C_ColorAnalyser::AvgDif() { return m_AvgDif; }

Vec3 C_ColorAnalyser::AnalyseHorizontal(int row, int start, int end) {
  if (!m_Image || !m_Image->ImageBuffer()) return Vec3(0, 0, 0);
  const int width = m_Image->Width();
  if (end == -1) end = width;
  // Segments reaching outside the picture are cut to it; one with nothing left is black.
  start = std::max(start, 0);
  end = std::min(end, width);
  if (row < 0 || row >= m_Image->Height() || end <= start) {
    m_AvgDif = kNoSegmentDif;
    return Vec3(0, 0, 0);
  }
  const unsigned char* first = m_Image->ImageBuffer() + (long(row) * width + start) * 4;
  return AnalyseSegment(first, 4, end - start, &m_AvgDif);
}

Vec3 C_ColorAnalyser::AnalyseVertical(int column, int start, int end) {
  if (!m_Image || !m_Image->ImageBuffer()) return Vec3(0, 0, 0);
  const int width = m_Image->Width();
  const int height = m_Image->Height();
  if (end == -1) end = height;
  start = std::max(start, 0);
  end = std::min(end, height);
  if (column < 0 || column >= width || end <= start) {
    m_AvgDif = kNoSegmentDif;
    return Vec3(0, 0, 0);
  }
  const unsigned char* first = m_Image->ImageBuffer() + (long(start) * width + column) * 4;
  return AnalyseSegment(first, long(width) * 4, end - start, &m_AvgDif);
}

Vec3 C_ColorAnalyser::AnalyseBorder() {
  const int w = m_Image ? m_Image->Width() : 0;
  const int h = m_Image ? m_Image->Height() : 0;
  Vec3 colours[8];
  float difs[8];
  colours[0] = AnalyseVertical(3, 0, h / 2), difs[0] = m_AvgDif;
  colours[1] = AnalyseVertical(3, h / 2, h), difs[1] = m_AvgDif;
  colours[2] = AnalyseVertical(w - 3, 0, h / 2), difs[2] = m_AvgDif;
  colours[3] = AnalyseVertical(w - 3, h / 2, h), difs[3] = m_AvgDif;
  colours[4] = AnalyseHorizontal(3, 0, w / 2), difs[4] = m_AvgDif;
  colours[5] = AnalyseHorizontal(3, w / 2, w), difs[5] = m_AvgDif;
  colours[6] = AnalyseHorizontal(h - 3, 0, w / 2), difs[6] = m_AvgDif;
  colours[7] = AnalyseHorizontal(h - 3, w / 2, w), difs[7] = m_AvgDif;

  float m = difs[0];
  for (int i = 1; i < 8; ++i) m = Min(m, difs[i]);
  Vec3 best = colours[0];
  for (int i = 0; i < 8; ++i) {
    if (difs[i] == m) {
      best = colours[i];
      break;
    }
  }
  if (m <= 0.14f) {
    m_Color = best;
    return best;
  }
  return (best.x + best.y + best.z) / 3 > 0.5f ? Vec3(1, 1, 1) : Vec3(0, 0, 0);
}
