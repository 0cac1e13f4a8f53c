// The software mipmap chain, computed as GLU's builder computes it for power-of-two pictures:
// GLU averages packed pixels (GL_UNSIGNED_INT_8_8_8_8 and its reverse) through single-precision
// floats, each byte turned into a fraction of 255, four fractions added in the order top left,
// top right, bottom left, bottom right, divided by 4, scaled back and rounded by adding 0.5;
// separate bytes (GL_UNSIGNED_BYTE) it averages in integers, rounding to nearest.  A level one
// pixel high or wide averages pairs.  The same operations in the same order give the same bytes.
#include "plugin/imaging/MipMapBuilder.h"

#include <GL/glu.h>

#include <vector>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8
#define GL_UNSIGNED_INT_8_8_8_8 0x8035
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8_REV
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#endif

namespace imaging {
namespace {

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// GLU's fraction for a byte: the byte as a float divided by 255 in double precision, kept as a
// float.
struct Fractions {
  float of[256];
  Fractions() {
    for (int i = 0; i < 256; ++i) of[i] = float(double(float(i)) / 255.0);
  }
};

const Fractions& Fraction() {
  static const Fractions table;
  return table;
}

inline unsigned char PackedAverage4(const float* f, unsigned a, unsigned b, unsigned c, unsigned d) {
  float total = 0.0f;
  total += f[a];
  total += f[b];
  total += f[c];
  total += f[d];
  total /= 4.0f;
  return static_cast<unsigned char>(static_cast<GLuint>(double(total * 255) + 0.5));
}

inline unsigned char PackedAverage2(const float* f, unsigned a, unsigned b) {
  float total = 0.0f;
  total += f[a];
  total += f[b];
  total /= 2.0f;
  return static_cast<unsigned char>(static_cast<GLuint>(double(total * 255) + 0.5));
}

// One level from the one above it (w x h, at least one of them above 1).
void Halve(bool packed, int w, int h, const unsigned char* in, unsigned char* out) {
  const float* f = Fraction().of;
  const std::size_t row = std::size_t(w) * 4;
  if (w > 1 && h > 1) {
    const int hw = w / 2, hh = h / 2;
    for (int y = 0; y < hh; ++y) {
      const unsigned char* top = in + std::size_t(2 * y) * row;
      const unsigned char* bottom = top + row;
      unsigned char* dest = out + std::size_t(y) * std::size_t(hw) * 4;
      for (int x = 0; x < hw; ++x) {
        const unsigned char* t = top + std::size_t(x) * 8;
        const unsigned char* b = bottom + std::size_t(x) * 8;
        for (int k = 0; k < 4; ++k) {
          if (packed) dest[k] = PackedAverage4(f, t[k], t[k + 4], b[k], b[k + 4]);
          else dest[k] = static_cast<unsigned char>((unsigned(t[k]) + t[k + 4] + b[k] + b[k + 4] + 2) / 4);
        }
        dest += 4;
      }
    }
    return;
  }
  // One row or one column: neighbours in it are pairs.
  const int n = (w > 1 ? w : h) / 2;
  for (int i = 0; i < n; ++i) {
    const unsigned char* p = in + std::size_t(i) * 8;
    for (int k = 0; k < 4; ++k) {
      if (packed) out[k] = PackedAverage2(f, p[k], p[k + 4]);
      else out[k] = static_cast<unsigned char>((unsigned(p[k]) + p[k + 4]) / 2);
    }
    out += 4;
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

void BuildMipMaps(GLint internalFormat, int width, int height, GLenum format, GLenum type, const unsigned char* pixels) {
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
    Halve(packed, w, h, source, below.data());
    glTexImage2D(GL_TEXTURE_2D, level, internalFormat, nw, nh, 0, format, type, below.data());
    above.swap(below);
    source = above.data();
    w = nw;
    h = nh;
  }
}

}  // namespace imaging
