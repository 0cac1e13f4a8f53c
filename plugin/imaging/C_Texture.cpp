#include "plugin/imaging/C_Texture.h"

#include <cmath>

#include "plugin/imaging/GLNames.h"
#include "plugin/imaging/MipMapBuilder.h"

bool C_Texture::s_SoftMipMap = true;
int C_Texture::s_TextureCount = 0;
int C_Texture::s_MaxTextureSize = 2048;
int C_Texture::s_VideoMemorySize = 0;

namespace {

// How OpenGL reads the image's bytes: A, R, G, B (QuickDraw's layout) or R, G, B, A (read
// back from the frame buffer), whatever the processor's byte order.
struct PixelLayout {
  GLenum format;
  GLenum type;
};

PixelLayout LayoutFor(bool rgbaOrder) {
  if (rgbaOrder) return {GL_RGBA, GL_UNSIGNED_BYTE};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
#else
  return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8};
#endif
}

}  // namespace

C_Texture::C_Texture()
    : m_TextureName(unsigned(++s_TextureCount)),
      m_Quality(4),
      m_Wrap(GL_CLAMP),
      m_ColorLevel(0),
      m_Color(0, 0, 0),
      m_Created(false),
      m_RGBAOrder(false),
      m_BlackAndWhite(false),
      m_KeepColour(false),
      m_Luminance(false),
      m_CalcColor(false),
      m_Uploads(0),
      m_GLName(0) {}

C_Texture::~C_Texture() {}

void C_Texture::InitClass() { InitClass(VideoMemSize()); }

void C_Texture::InitClass(long videoMemoryBytes) {
  s_VideoMemorySize = int(videoMemoryBytes / 1048576);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  // Without a current context OpenGL reports nothing; the limit then stays as it was.
  int size = largest > 0 ? int(largest) : s_MaxTextureSize;
  if (s_VideoMemorySize <= 16) size = 512;
  MaxTextureSize(size);
}

void C_Texture::MaxTextureSize(int size) {
  s_MaxTextureSize = size;
  C_Image::MaxSize(size);
}

int C_Texture::MaxTextureSize() { return s_MaxTextureSize; }
int C_Texture::VideoMemorySize() { return s_VideoMemorySize; }
void C_Texture::SoftMipMap(bool on) { s_SoftMipMap = on; }
bool C_Texture::SoftMipMap() { return s_SoftMipMap; }

C_Image* C_Texture::Image() { return &m_Image; }
int C_Texture::Width() { return m_Image.Width(); }
int C_Texture::Height() { return m_Image.Height(); }
unsigned char* C_Texture::ImageBuffer() { return m_Image.ImageBuffer(); }
unsigned int C_Texture::Name() { return m_TextureName; }
GLuint C_Texture::GLName() { return m_GLName; }
int C_Texture::ColorLevel() { return m_ColorLevel; }

void C_Texture::Init(int width, int height) {
  m_Image.Size(0);
  m_Image.Init(width, height);
}

void C_Texture::Load(char* name, int size) {
  m_Image.Size(size);
  m_Image.Load(name);
  m_RGBAOrder = false;
  Upload();
}

void C_Texture::Load(unsigned long type, char** handle, int size) {
  m_Image.Size(size);
  m_Image.Load(type, handle);
  m_RGBAOrder = false;
  Upload();
}

namespace {

// Whether any pixel of a 32-bit picture has colour channels that differ: the grey of text has
// none, emoji have many.  Alpha is the first byte (A, R, G, B) or the last (R, G, B, A).
bool HasColour(const unsigned char* pixels, int width, int height, bool rgbaOrder) {
  if (!pixels || width <= 0 || height <= 0) return false;
  const std::size_t count = std::size_t(width) * std::size_t(height);
  const unsigned char* p = pixels + (rgbaOrder ? 0 : 1);
  for (std::size_t i = 0; i < count; ++i, p += 4)
    if (p[0] != p[1] || p[1] != p[2]) return true;
  return false;
}

}  // namespace

unsigned long C_Texture::Uploads() { return m_Uploads; }

void C_Texture::LoadDecoded(C_Image& decoded) {
  m_Image.Exchange(decoded);
  m_RGBAOrder = false;
  Upload();
}

void C_Texture::Upload() {
  ++m_Uploads;
  // Object names come from OpenGL rather than from the texture count, so that textures made by
  // the toolbox (framebuffer attachments) in the shared contexts never share a name with ours.
  // A re-upload replaces the object under the same name.
  if (m_GLName == 0) glGenTextures(1, &m_GLName);
  if (m_Created) glDeleteTextures(1, &m_GLName);
  glEnable(GL_TEXTURE_2D);
  Bind();

  const int width = m_Image.Width();
  const int height = m_Image.Height();
  const PixelLayout layout = LayoutFor(m_RGBAOrder);
  const unsigned char* pixels = m_Image.ImageBuffer();
  const bool blackAndWhite = m_BlackAndWhite && !(m_KeepColour && HasColour(pixels, width, height, m_RGBAOrder));
  m_Luminance = blackAndWhite;
  const bool hardware = width == height && !m_CalcColor && !blackAndWhite && !s_SoftMipMap;
  if (hardware) {
    m_Quality = 3;
    glTexParameterf(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 1.0f);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(GL_LINEAR_MIPMAP_LINEAR));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_LINEAR));
    // An image without pixels (a picture that never loaded) leaves the object empty.
    if (pixels) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, layout.format, layout.type, pixels);
  } else {
    m_Quality = 4;
    glTexParameterf(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 0.0f);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(GL_LINEAR_MIPMAP_LINEAR));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_LINEAR));
    // The same chain GLU's builder makes, computed in one pass a level (see MipMapBuilder).
    if (pixels)
      imaging::BuildMipMaps(blackAndWhite ? GL_LUMINANCE : GL_RGBA, width, height, layout.format, layout.type, pixels);
  }
  if (m_CalcColor) CalcColor();
  m_Created = true;
}

void C_Texture::Bind() {
  glBindTexture(GL_TEXTURE_2D, m_GLName);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(m_Wrap));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(m_Wrap));
}

void C_Texture::Wrap(int mode) { m_Wrap = mode; }

void C_Texture::SettingsFrom(C_Texture& other) {
  m_Wrap = other.m_Wrap;
  m_BlackAndWhite = other.m_BlackAndWhite;
  m_KeepColour = other.m_KeepColour;
  m_CalcColor = other.m_CalcColor;
  m_RGBAOrder = other.m_RGBAOrder;
}

bool C_Texture::SameSettings(C_Texture& other) {
  return m_Wrap == other.m_Wrap && m_BlackAndWhite == other.m_BlackAndWhite && m_KeepColour == other.m_KeepColour &&
         m_CalcColor == other.m_CalcColor && m_RGBAOrder == other.m_RGBAOrder;
}
void C_Texture::BlackAndWhite(bool on) { m_BlackAndWhite = on; }
void C_Texture::KeepColour(bool on) { m_KeepColour = on; }
void C_Texture::CalcColor(bool on) { m_CalcColor = on; }

void C_Texture::Quality(int quality) {
  m_Quality = quality;
  Upload();
}

int C_Texture::Quality() { return m_Quality; }

void C_Texture::CalcColor() {
  m_Color = Vec3(0, 0, 0);
  if (m_GLName == 0) return;
  if (m_Quality < 3) {
    m_ColorLevel = 0;
    return;
  }
  const int largest = m_Image.Width() > m_Image.Height() ? m_Image.Width() : m_Image.Height();
  if (largest == 0) {
    m_ColorLevel = 0;
    return;
  }
  m_ColorLevel = int(std::log2(double(largest)));
  // Read this texture's level even when the caller has bound another since.
  glBindTexture(GL_TEXTURE_2D, m_GLName);
  // Four bytes cover the 1 x 1 level in every layout; they stay 0 if the level is missing.
  unsigned char texel[16] = {0};
  if (m_Luminance) {
    glGetTexImage(GL_TEXTURE_2D, m_ColorLevel, GL_LUMINANCE, GL_UNSIGNED_BYTE, texel);
    const float level = texel[0] / 255.0f;
    m_Color = Vec3(level, level, level);
  } else if (!m_RGBAOrder) {
    const PixelLayout layout = LayoutFor(false);
    glGetTexImage(GL_TEXTURE_2D, m_ColorLevel, layout.format, layout.type, texel);
    m_Color = Vec3(texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f);
  } else {
    glGetTexImage(GL_TEXTURE_2D, m_ColorLevel, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    m_Color = Vec3(texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f);
  }
}

Vec3 C_Texture::Color() { return m_Color; }

void C_Texture::Blur(int passes, int kernel) {
  m_Image.Blur(passes, kernel);
  Upload();
}

void C_Texture::Grab(GLRect rect) {
  unsigned char* buffer = m_Image.ImageBuffer();
  if (!buffer || rect.width <= 0 || rect.height <= 0) return;
  // The read must fit the image: a taller rectangle loses its top rows.
  const long capacity = long(m_Image.Width()) * long(m_Image.Height());
  if (long(rect.width) > capacity) return;
  if (long(rect.width) * long(rect.height) > capacity) rect.height = SInt32(capacity / rect.width);
  glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  m_RGBAOrder = true;
  Upload();
}

void C_Texture::Grab() { Grab(GLRect{0, 0, Width(), Height()}); }

void C_Texture::DeleteIf() {
  if (m_Created) {
    glDeleteTextures(1, &m_GLName);
    // The freed name may go to someone else; the next upload asks OpenGL for a new one.
    m_GLName = 0;
    m_Created = false;
  }
}
