// The software mipmap chain, computed as GLU's builder computes it for power-of-two pictures.
// GLU averages packed pixels (GL_UNSIGNED_INT_8_8_8_8 and its reverse) through single-precision
// floats: each byte a fraction of 255, four fractions added (top left, top right, bottom left,
// bottom right), divided by 4, scaled back and rounded by adding 0.5.  Tried on every one of the
// 2^32 combinations of four bytes, that gives exactly (a + b + c + d + 2) / 4 in integers, and
// for the pairs of a one-row or one-column level exactly (a + b + 1) / 2.  Separate bytes
// (GL_UNSIGNED_BYTE) GLU averages in integers: (a + b + c + d + 2) / 4, and pairs (a + b) / 2.
#include "plugin/imaging/MipMapBuilder.h"

#include <GL/glu.h>

#include <vector>

#include "plugin/imaging/GLNames.h"

namespace imaging {
namespace {

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// One level from the one above it (w x h, at least one of them above 1).  `pairRounding` is
// what a pair average adds before halving: 1 for packed pixels, 0 for separate bytes.
void Halve(unsigned pairRounding, int w, int h, const unsigned char* in, unsigned char* out) {
  if (w > 1 && h > 1) {
    const std::size_t row = std::size_t(w) * 4;
    const std::size_t outRow = std::size_t(w / 2) * 4;
    for (int y = 0; y < h / 2; ++y) {
      const unsigned char* top = in + std::size_t(2 * y) * row;
      const unsigned char* bottom = top + row;
      unsigned char* dest = out + std::size_t(y) * outRow;
      // Byte i of output pixel x is bytes i and i + 4 of the source pixels 2x, 2x + 1, in both rows.
      for (std::size_t i = 0; i < outRow; ++i) {
        const std::size_t at = (i & ~std::size_t(3)) * 2 + (i & 3);
        dest[i] = static_cast<unsigned char>((unsigned(top[at]) + top[at + 4] + bottom[at] + bottom[at + 4] + 2) >> 2);
      }
    }
    return;
  }
  // One row or one column: neighbours in it are pairs.
  const std::size_t bytes = std::size_t((w > 1 ? w : h) / 2) * 4;
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::size_t at = (i & ~std::size_t(3)) * 2 + (i & 3);
    out[i] = static_cast<unsigned char>((unsigned(in[at]) + in[at + 4] + pairRounding) >> 1);
  }
}

// Only the plain unpacking state that GLU's fast case and this builder agree on.
bool PlainUnpacking() {
  GLint rowLength = 0, skipRows = 0, skipPixels = 0, swapBytes = 0;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
  glGetIntegerv(GL_UNPACK_SWAP_BYTES, &swapBytes);
  return rowLength == 0 && skipRows == 0 && skipPixels == 0 && swapBytes == 0;
}

}  // namespace

void BuildMipMapsWithGLU(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                         const unsigned char* pixels) {
  gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, type, pixels);
}

void BuildMipMaps(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                  const unsigned char* pixels) {
  const bool packed = format == GL_BGRA && (type == GL_UNSIGNED_INT_8_8_8_8 || type == GL_UNSIGNED_INT_8_8_8_8_REV);
  const bool bytes = format == GL_RGBA && type == GL_UNSIGNED_BYTE;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (!pixels || !(packed || bytes) || !IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > largest ||
      height > largest || !PlainUnpacking()) {
    BuildMipMapsWithGLU(internalFormat, width, height, format, type, pixels);
    return;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
  std::vector<unsigned char> above, below;
  const unsigned char* source = pixels;
  int w = width, h = height;
  for (int level = 1; w > 1 || h > 1; ++level) {
    const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    below.resize(std::size_t(nw) * std::size_t(nh) * 4);
    Halve(packed ? 1u : 0u, w, h, source, below.data());
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, nw, nh, 0, format, type, below.data());
    above.swap(below);
    source = above.data();
    w = nw;
    h = nh;
  }
}

}  // namespace imaging
