// The three-dimensional CD case: its seven face textures, the settings that decide how it
// looks (back style, blur of the back picture, anti-aliasing, lighting, spin axis and angle),
// and the drawing of its visible faces for the current angle.
#pragma once

#include "plugin/imaging/C_Texture.h"
#include "plugin/text/C_TextBlock.h"

// The case's proportions in case units.  Width, height and depth are half-extents; the slush
// values are angle margins in degrees before a face counts as visible.
extern float caseHt;
extern float caseWd;
extern float caseDp;
extern float coverWd;
extern float coverHt;
extern float bd;
extern float bd2;
extern float bd3;
extern float slush;
extern float slushCF;
extern float slushCB;

class C_MarlivoBox {
 public:
  C_MarlivoBox();
  virtual ~C_MarlivoBox();
  C_MarlivoBox(const C_MarlivoBox&) = delete;
  C_MarlivoBox& operator=(const C_MarlivoBox&) = delete;

  virtual void Init();
  // A bundle image as the cover (the logo case); `name` must outlive the case's use of it.
  virtual void Load(const char* name);
  // Host artwork as the cover; the case owns `handle` from now on.  The same picture as the
  // case shows already (a track of the same album), with the same settings and nothing drawn
  // into the cover or back picture since, is not decoded again.
  virtual void Load(unsigned long type, char** handle);
  virtual void LoadBackCover();
  virtual C_Texture* Cover();
  virtual C_Texture* BackCover();
  virtual void SongList(C_TextBlock* block);
  virtual C_Texture* Spine();
  virtual C_Texture* SpineR();
  virtual void SpineCombOver(bool on);
  virtual bool SpineCombOver();
  virtual void Opacity(float opacity);
  // Load(type, handle) with the pictures decoded ahead (C_Image::StartLoad): `cover` as the
  // cover decodes (square size 0), `back` at `backSize`, the back picture's size then (the
  // blur's resolution with the blur on, else 0).  When the back's size has changed since, the
  // back is decoded here.  The images get the case's old pictures in exchange.
  virtual void LoadDecoded(unsigned long type, char** handle, C_Image& cover, C_Image& back, int backSize);
  // The back picture's size as LoadBackCover decodes it: the blur's resolution, or 0 (the
  // picture's own) without the blur.
  virtual int BackDecodeSize();
  virtual void AntiAlias(bool on);
  virtual void TextureQuality(int quality);
  virtual void Angle(float degrees);
  virtual void HorizontalSpin(bool on);
  virtual void Flipped(bool on);
  virtual void BackReverse(bool on);
  virtual bool BackReverse();
  virtual void BackStyle(int style);
  virtual int BackStyle();
  virtual void FrontCreated(bool on);
  virtual void BlurOn(bool on);
  virtual bool BlurOn();
  virtual void BlurAmount(int passes);
  virtual void BlurRes(int resolution);
  virtual int BlurRes();
  virtual void BlurKernelSize(int kernel);
  virtual void Lighting(bool on);
  virtual bool Lighting();
  virtual void Render();
  virtual void RenderPass();
  virtual void RenderFrontCover();
  virtual void RenderBackCover();
  virtual void RenderSongList();
  virtual void RenderTopEdge();
  virtual void RenderBottomEdge();
  virtual void RenderLeftSpine();
  virtual void RenderRightSpine();
  virtual void RenderBoxFront();
  virtual void RenderBoxBack();

 protected:
  // The handle from now on; false when it is the picture the case shows already, loaded as it
  // would be again (nothing to decode).
  bool TakeArtwork(unsigned long type, char** handle);
  // Notes what the pictures were just loaded with.
  void LoadedFromArtwork();

  C_Texture m_Cover;
  C_Texture m_BackCover;
  C_Texture m_Spine;
  C_Texture m_SpineR;
  C_Texture m_Case;
  C_Texture m_Edge;
  C_Texture m_SpineBase;
  C_TextBlock* m_SongList;
  bool m_SongListShown;
  const char* m_CoverName;
  char** m_ArtworkHandle;
  unsigned long m_ArtworkType;
  float m_Angle;
  bool m_HorizontalSpin;
  bool m_Flipped;
  int m_BackStyle;
  bool m_BackReverse;
  bool m_BlurOn;
  int m_BlurAmount;
  int m_BlurRes;
  int m_BlurKernelSize;
  bool m_AntiAlias;
  bool m_OutlinePass;
  bool m_SpineCombOver;
  bool m_Lighting;
  bool m_FrontCreated;
  float m_Opacity;
  // What the pictures were last loaded from host artwork with: the textures' upload counts
  // after it, the blur, the largest texture edge and the mipmaps (0 uploads: none loaded).
  unsigned long m_LoadedCoverUploads;
  unsigned long m_LoadedBackUploads;
  bool m_LoadedBlurOn;
  int m_LoadedBlur[3];
  int m_LoadedMaxSize;
  bool m_LoadedSoftMipMap;
};
