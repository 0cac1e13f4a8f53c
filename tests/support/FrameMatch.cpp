// Finding a picture on the front of the case in a captured frame.
#include "tests/support/FrameMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testsupport {
namespace {

// Straight-line distance in RGB, cut to a whole number: 0 for equal colours, 441 for black against
// white.
int Distance(QRgb a, QRgb b) {
  const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return int(std::sqrt(double(dr * dr + dg * dg + db * db)));
}

// The first and last index whose count is more than half the largest; false when all are 0.
bool Span(const std::vector<int>& counts, int* from, int* to) {
  const int most = *std::max_element(counts.begin(), counts.end());
  *from = *to = -1;
  // Counts of 0, 3, 10, 6, 0, 8 give 2 to 5: the 3 is too few against 10, and the gap at 4 stays
  // inside.
  for (int i = 0; i < int(counts.size()); ++i)
    if (counts[std::size_t(i)] * 2 > most) {
      if (*from < 0) *from = i;
      *to = i;
    }
  return most > 0;
}

}  // namespace

std::vector<QRgb> Palette(const QImage& picture) {
  const QImage small = picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::vector<QRgb> colours;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) colours.push_back(small.pixel(x, y));
  return colours;
}

// The mean difference per colour channel between the picture and the area of the frame where the
// palette's colours gather. 0 means the sampled pixels are equal; 255 is also the answer when no
// large enough area is found, and box is then left unwritten.
double FrontMatch(const QImage& frame, const QImage& picture, const std::vector<QRgb>& palette, QRect* box) {
  if (frame.isNull() || picture.isNull()) return 255;
  std::vector<int> columns(std::size_t(frame.width()), 0), rows(std::size_t(frame.height()), 0);
  // Every second row and column is enough to find the extent; the skipped ones keep a count of 0,
  // which Span passes over.
  for (int y = 0; y < frame.height(); y += 2)
    for (int x = 0; x < frame.width(); x += 2) {
      const QRgb p = frame.pixel(x, y);
      if (qRed(p) + qGreen(p) + qBlue(p) < 20) continue;  // the black around the case
      for (QRgb c : palette)
        if (Distance(p, c) < 24) {
          ++columns[std::size_t(x)];
          ++rows[std::size_t(y)];
          break;
        }
    }
  int x0, x1, y0, y1;
  if (!Span(columns, &x0, &x1) || !Span(rows, &y0, &y1) || x1 - x0 < 40 || y1 - y0 < 40) return 255;
  const QRect front(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  if (box) *box = front;
  const QImage crop = frame.copy(front);
  // Stretching the picture to the found area lets both be compared at the same coordinates,
  // whatever the area's size.
  const QImage scaled = picture.scaled(front.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double sum = 0;
  long n = 0;
  for (int y = 0; y < crop.height(); y += 2)
    for (int x = 0; x < crop.width(); x += 2) {
      const QRgb p = crop.pixel(x, y), q = scaled.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      n += 3;
    }
  return n ? sum / double(n) : 255;
}

}  // namespace testsupport
