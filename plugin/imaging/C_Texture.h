// A picture and its OpenGL texture: pixels are produced in the image (imported, drawn as
// text, blurred or read back from the frame buffer) and uploaded with mipmaps.  The class
// keeps the process-wide texture limits.
#pragma once

#include <GL/gl.h>

#include "plugin/imaging/C_Image.h"
#include "plugin/platform/Utilities.h"

class C_Texture {
 public:
  C_Texture();
  virtual ~C_Texture();
  C_Texture(const C_Texture&) = delete;
  C_Texture& operator=(const C_Texture&) = delete;

  static void InitClass();
  // InitClass for a given video memory size in bytes (InitClass passes VideoMemSize()).
  static void InitClass(long videoMemoryBytes);
  static void MaxTextureSize(int size);
  static int MaxTextureSize();
  static int VideoMemorySize();
  static void SoftMipMap(bool on);
  static bool SoftMipMap();

  C_Image* Image();
  int Width();
  int Height();
  unsigned char* ImageBuffer();

  void Init(int width, int height);
  void Load(char* name, int size);
  void Load(unsigned long type, char** handle, int size);
  // Load(type, handle, size) with the picture decoded ahead into `decoded` (sized `size`, see
  // C_Image::StartLoad), which gets the texture's old picture in exchange.
  void LoadDecoded(C_Image& decoded);
  void Upload();
  void Bind();
  void Wrap(int mode);
  void BlackAndWhite(bool on);
  // For pictures of text: a black-and-white texture whose picture has colour in it (emoji) is
  // uploaded in colour after all.  Grey pictures are uploaded as before.
  void KeepColour(bool on);
  void CalcColor(bool on);
  // The settings an upload follows (black and white, the colour, the wrap, the byte order)
  // taken from `other`, and whether they are the same as `other`'s.
  void SettingsFrom(C_Texture& other);
  bool SameSettings(C_Texture& other);
  // How many times the texture was uploaded: a count that has not moved means the texture
  // still shows what it showed then.
  unsigned long Uploads();
  void Quality(int quality);
  int Quality();
  void CalcColor();
  Vec3 Color();
  void Blur(int passes, int kernel);
  void Grab(GLRect rect);
  void Grab();
  void DeleteIf();

  // The texture's number among all textures made (1, 2, 3 ... in order of construction), and
  // the OpenGL object that holds its pixels (0 before the first upload).
  unsigned int Name();
  GLuint GLName();
  int ColorLevel();

  static bool s_SoftMipMap;
  static int s_TextureCount;
  static int s_MaxTextureSize;
  static int s_VideoMemorySize;

 private:
  unsigned int m_TextureName;
  C_Image m_Image;
  int m_Quality;
  int m_Wrap;
  int m_ColorLevel;
  Vec3 m_Color;
  bool m_Created;
  bool m_RGBAOrder;
  bool m_BlackAndWhite;
  bool m_KeepColour;
  bool m_Luminance;  // the last upload was in grey
  bool m_CalcColor;
  unsigned long m_Uploads;
  GLuint m_GLName;
};
