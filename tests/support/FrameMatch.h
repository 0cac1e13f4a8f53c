// Finding a picture on the front of the case in a captured frame, for end-to-end tests that
// check which artwork the player shows.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

namespace testsupport {

// The colours a picture is made of: the picture scaled down to a 16 x 16 grid.
std::vector<QRgb> Palette(const QImage& picture);

// How well a frame shows the picture upright and facing the viewer: the pixels with the
// picture's colours are found, the rows and columns full of them are taken as the front (so
// that stray pixels such as the edges of the screen text do not count), and the frame inside
// that box is compared with the picture scaled to it.  Returns the mean difference per channel
// (lower is better; 255 when there is no such box), and the box in `box` when given.
double FrontMatch(const QImage& frame, const QImage& picture, const std::vector<QRgb>& palette, QRect* box = nullptr);

}  // namespace testsupport
