// The software mipmap chain: each level the 2 x 2 box average of the one above, computed on the
// CPU exactly as GLU's 2D mipmap builder computes it, level for level the same bytes, but in one
// tight pass a level instead of a call per pixel and component.
#pragma once

#include <GL/gl.h>

namespace imaging {

// Loads `pixels` (width x height, rows top first as GL reads them, 4 bytes a pixel) as level 0
// of the bound GL_TEXTURE_2D and every smaller level down to 1 x 1, with the given internal
// format.  `format`/`type` is GL_RGBA/GL_UNSIGNED_BYTE or GL_BGRA/GL_UNSIGNED_INT_8_8_8_8(_REV).
// Sizes that are not powers of two, other layouts and unusual unpacking state are handed to
// gluBuild2DMipmaps, which rescales first.
void BuildMipMaps(GLint internalFormat, int width, int height, GLenum format, GLenum type, const unsigned char* pixels);

// The same chain from GLU itself (for comparison).
void BuildMipMapsWithGLU(GLint internalFormat, int width, int height, GLenum format, GLenum type,
                         const unsigned char* pixels);

}  // namespace imaging
