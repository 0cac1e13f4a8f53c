// The CD case: its dimensions, face textures and settings, the back picture made from the
// artwork, and the drawing of the faces that can be seen at the current angle.
#include "plugin/scene/C_MarlivoBox.h"

#include <cstring>

#include <GL/gl.h>

#include "toolbox/Memory.h"

float caseHt = 2.45f;
float caseWd = 2.8f;
float caseDp = 0.157f;
float coverWd = 2.45f;
float coverHt = 2.45f;
float bd = 0.03f;
// The spine inserts' depth inset is always twice the plastic's inset, so it is derived from it
// when the program starts rather than written down a second time.
float bd2 = 2.0f * bd;
float bd3 = 0.063f;
float slush = 7.0f;
float slushCF = 1.0f;
float slushCB = 0.0f;

C_MarlivoBox::C_MarlivoBox()
    : m_SongList(nullptr),
      m_SongListShown(true),
      m_CoverName(nullptr),
      m_ArtworkHandle(nullptr),
      m_ArtworkType(0),
      m_Angle(0),
      m_HorizontalSpin(false),
      m_Flipped(false),
      m_BackStyle(2),
      m_BackReverse(true),
      m_BlurOn(true),
      m_BlurAmount(8),
      m_BlurRes(128),
      m_BlurKernelSize(15),
      m_AntiAlias(true),
      m_OutlinePass(false),
      m_SpineCombOver(true),
      m_Lighting(false),
      m_FrontCreated(false),
      m_Opacity(1.0f),
      m_LoadedCoverUploads(0),
      m_LoadedBackUploads(0),
      m_LoadedBlurOn(false),
      m_LoadedBlur{0, 0, 0},
      m_LoadedMaxSize(0),
      m_LoadedSoftMipMap(false) {}

C_MarlivoBox::~C_MarlivoBox() {
  // The case owns the last artwork the host handed over; nobody else will release it.
  if (m_ArtworkHandle) DisposeHandle(m_ArtworkHandle);
  m_ArtworkHandle = nullptr;
}

void C_MarlivoBox::Init() {
  m_Spine.Init(2048, 64);
  m_SpineR.Init(2048, 64);
  // The plastic is grey, so its pictures are uploaded as luminance and tinted by the colour.
  m_Case.BlackAndWhite(true);
  m_Case.Load(const_cast<char*>("CD.jpg"), 0);
  m_SpineBase.BlackAndWhite(true);
  m_SpineBase.Load(const_cast<char*>("Spine.jpg"), 0);
  m_Edge.BlackAndWhite(true);
  m_Edge.Load(const_cast<char*>("Edge.jpg"), 0);
}

void C_MarlivoBox::Load(const char* name) {
  m_CoverName = name;
  // The texture only reads the name.
  m_Cover.Load(const_cast<char*>(name), 0);
  LoadBackCover();
}

void C_MarlivoBox::Load(unsigned long type, char** handle) {
  if (!TakeArtwork(type, handle)) return;
  m_Cover.Load(type, handle, 0);
  LoadBackCover();
  LoadedFromArtwork();
}

void C_MarlivoBox::LoadDecoded(unsigned long type, char** handle, C_Image& cover, C_Image& back, int backSize) {
  if (!TakeArtwork(type, handle)) {
    cover.FinishLoad();
    back.FinishLoad();
    return;
  }
  // A picture that did not decode is loaded here as Load would, so that the case ends up as
  // it would have (the importer's limit keeps the old picture; a damaged one leaves its part).
  cover.FinishLoad();
  back.FinishLoad();
  if (cover.IsGood())
    m_Cover.LoadDecoded(cover);
  else
    m_Cover.Load(type, handle, 0);
  if (backSize != BackDecodeSize() || !back.IsGood()) {
    LoadBackCover();
  } else if (BlurOn()) {
    // LoadBackCover's steps with the decoded picture.
    m_BackCover.CalcColor(false);
    m_BackCover.LoadDecoded(back);
    m_BackCover.CalcColor(true);
    m_BackCover.Blur(m_BlurAmount, m_BlurKernelSize);
  } else {
    m_BackCover.CalcColor(true);
    m_BackCover.LoadDecoded(back);
  }
  LoadedFromArtwork();
}

int C_MarlivoBox::BackDecodeSize() { return BlurOn() ? m_BlurRes : 0; }

bool C_MarlivoBox::TakeArtwork(unsigned long type, char** handle) {
  // The picture the case shows already, loaded as it would be again: decoding it again (a
  // large JPEG takes a tenth of a second and more) would give the same pictures.
  const bool same = handle && m_ArtworkHandle && m_ArtworkHandle != handle && *handle && *m_ArtworkHandle &&
                    type == m_ArtworkType && GetHandleSize(handle) == GetHandleSize(m_ArtworkHandle) &&
                    std::memcmp(*handle, *m_ArtworkHandle, std::size_t(GetHandleSize(handle))) == 0 &&
                    m_LoadedCoverUploads != 0 && m_Cover.Uploads() == m_LoadedCoverUploads &&
                    m_BackCover.Uploads() == m_LoadedBackUploads && m_LoadedBlurOn == m_BlurOn &&
                    m_LoadedBlur[0] == m_BlurAmount && m_LoadedBlur[1] == m_BlurRes &&
                    m_LoadedBlur[2] == m_BlurKernelSize && m_LoadedMaxSize == C_Image::MaxSize() &&
                    m_LoadedSoftMipMap == C_Texture::SoftMipMap();
  // Handing over the handle the case already holds must not free the picture it is about to
  // read again.
  if (m_ArtworkHandle && m_ArtworkHandle != handle) DisposeHandle(m_ArtworkHandle);
  m_ArtworkHandle = handle;
  m_ArtworkType = type;
  return !same;
}

void C_MarlivoBox::LoadedFromArtwork() {
  m_LoadedCoverUploads = m_Cover.Uploads();
  m_LoadedBackUploads = m_BackCover.Uploads();
  m_LoadedBlurOn = m_BlurOn;
  m_LoadedBlur[0] = m_BlurAmount;
  m_LoadedBlur[1] = m_BlurRes;
  m_LoadedBlur[2] = m_BlurKernelSize;
  m_LoadedMaxSize = C_Image::MaxSize();
  m_LoadedSoftMipMap = C_Texture::SoftMipMap();
}

void C_MarlivoBox::LoadBackCover() {
  if (!m_ArtworkHandle && !m_CoverName) return;
  if (BlurOn()) {
    // The colour is wanted of the blurred picture only, so the first upload skips it.
    m_BackCover.CalcColor(false);
    if (m_ArtworkHandle)
      m_BackCover.Load(m_ArtworkType, m_ArtworkHandle, m_BlurRes);
    else
      m_BackCover.Load(const_cast<char*>(m_CoverName), m_BlurRes);
    m_BackCover.CalcColor(true);
    m_BackCover.Blur(m_BlurAmount, m_BlurKernelSize);
  } else {
    m_BackCover.CalcColor(true);
    if (m_ArtworkHandle)
      m_BackCover.Load(m_ArtworkType, m_ArtworkHandle, 0);
    else
      m_BackCover.Load(const_cast<char*>(m_CoverName), 0);
  }
}

C_Texture* C_MarlivoBox::Cover() { return &m_Cover; }
C_Texture* C_MarlivoBox::BackCover() { return &m_BackCover; }

void C_MarlivoBox::SongList(C_TextBlock* block) {
  m_SongList = block;
  // The song-list quad's coordinates run past the texture's left and top edges so that the
  // text lands centred; repeating brings the empty right and bottom part of the image round.
  if (block) block->Texture()->Wrap(GL_REPEAT);
}

C_Texture* C_MarlivoBox::Spine() { return &m_Spine; }
C_Texture* C_MarlivoBox::SpineR() { return &m_SpineR; }
void C_MarlivoBox::SpineCombOver(bool on) { m_SpineCombOver = on; }
bool C_MarlivoBox::SpineCombOver() { return m_SpineCombOver; }
void C_MarlivoBox::Opacity(float opacity) { m_Opacity = opacity; }
void C_MarlivoBox::AntiAlias(bool on) { m_AntiAlias = on; }

void C_MarlivoBox::TextureQuality(int quality) {
  C_Texture* all[] = {&m_Cover, &m_BackCover, &m_Spine, &m_SpineR, &m_Case, &m_Edge, &m_SpineBase};
  for (C_Texture* texture : all) texture->Quality(quality);
}

void C_MarlivoBox::Angle(float degrees) { m_Angle = degrees; }
void C_MarlivoBox::HorizontalSpin(bool on) { m_HorizontalSpin = on; }
void C_MarlivoBox::Flipped(bool on) { m_Flipped = on; }
void C_MarlivoBox::BackReverse(bool on) { m_BackReverse = on; }
bool C_MarlivoBox::BackReverse() { return m_BackReverse; }
void C_MarlivoBox::BackStyle(int style) { m_BackStyle = style; }

// A composed front cover has a plain gradient for its back picture, which is shown whole.
int C_MarlivoBox::BackStyle() { return m_FrontCreated ? 1 : m_BackStyle; }

void C_MarlivoBox::FrontCreated(bool on) { m_FrontCreated = on; }
void C_MarlivoBox::BlurOn(bool on) { m_BlurOn = on; }
bool C_MarlivoBox::BlurOn() { return m_BlurOn; }
void C_MarlivoBox::BlurAmount(int passes) { m_BlurAmount = passes; }
void C_MarlivoBox::BlurRes(int resolution) { m_BlurRes = resolution; }
int C_MarlivoBox::BlurRes() { return m_BlurRes; }
void C_MarlivoBox::BlurKernelSize(int kernel) { m_BlurKernelSize = kernel; }
void C_MarlivoBox::Lighting(bool on) { m_Lighting = on; }
bool C_MarlivoBox::Lighting() { return m_Lighting; }

void C_MarlivoBox::Render() {
  glPushMatrix();
  const float sign = m_Flipped ? -1.0f : 1.0f;
  if (m_Flipped) glRotatef(180, 0, 0, 1);
  if (m_HorizontalSpin)
    glRotatef(sign * m_Angle, 1, 0, 0);
  else
    glRotatef(sign * m_Angle, 0, 1, 0);

  const GLfloat emission[] = {0, 0, 0, 1};
  const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1};
  const GLfloat white[] = {1, 1, 1, 1};
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);

  if (Lighting())
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
  m_OutlinePass = false;
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_LINE_SMOOTH);
  if (m_Opacity < 1)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);

  RenderPass();

  if (m_AntiAlias) {
    // The same faces once more as smoothed lines, blended over the filled ones, soften the
    // silhouette without a multisampled buffer.
    m_OutlinePass = true;
    if (Lighting())
      glEnable(GL_LIGHTING);
    else
      glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    RenderPass();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    m_OutlinePass = false;
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glPopMatrix();
}

void C_MarlivoBox::RenderPass() {
  float a = (m_Flipped ? -1.0f : 1.0f) * m_Angle;
  while (a >= 180) a -= 360;
  while (a <= -180) a += 360;

  glPushMatrix();
  glColor4f(1, 1, 1, m_Opacity);
  glScalef(1.15f, 1.15f, 1.15f);

  // The case is drawn without a depth buffer: only the faces that can be seen, back to front.
  const bool frontFacing = (slushCF - 90) < a && a < (90 - slushCF);
  const bool backFacing = a < -90 - slushCB || a > 90 + slushCB;
  if (frontFacing)
    RenderBoxFront();
  else if (backFacing)
    RenderBoxBack();

  glTranslatef(0, 0, caseDp);
  const bool firstSide = slush < a && a < 180 - slush;
  const bool secondSide = a < -slush || a > 180 + slush;
  if (firstSide) {
    if (m_HorizontalSpin)
      RenderTopEdge();
    else
      RenderLeftSpine();
  } else if (secondSide) {
    if (m_HorizontalSpin)
      RenderBottomEdge();
    else
      RenderRightSpine();
  }

  glTranslatef(0, 0, caseDp);
  // The front insert sits right of the case's centre, leaving the hinge strip on the left.
  glTranslatef(0.21f, 0.015f, 0);
  if (frontFacing) {
    RenderFrontCover();
  } else if (backFacing) {
    RenderBackCover();
    if (!m_OutlinePass && m_SongListShown) RenderSongList();
  }
  glPopMatrix();
}

void C_MarlivoBox::RenderBoxFront() {
  m_Case.Bind();
  glTranslatef(0, 0, 2 * caseDp);
  glNormal3f(0, 0, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-caseWd, -caseHt, 0);
  glTexCoord2f(1, 1);
  glVertex3f(caseWd, -caseHt, 0);
  glTexCoord2f(1, 0);
  glVertex3f(caseWd, caseHt, 0);
  glTexCoord2f(0, 0);
  glVertex3f(-caseWd, caseHt, 0);
  glEnd();
  glTranslatef(0, 0, -2 * caseDp);
}

void C_MarlivoBox::RenderBoxBack() {
  m_Case.Bind();
  glNormal3f(0, 0, -1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-caseWd, -caseHt, 0);
  glTexCoord2f(0, 0);
  glVertex3f(-caseWd, caseHt, 0);
  glTexCoord2f(1, 0);
  glVertex3f(caseWd, caseHt, 0);
  glTexCoord2f(1, 1);
  glVertex3f(caseWd, -caseHt, 0);
  glEnd();
}

void C_MarlivoBox::RenderLeftSpine() {
  m_SpineBase.Bind();
  glNormal3f(-1, 0, 0);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-caseWd, -caseHt, -caseDp);
  glTexCoord2f(0, 1);
  glVertex3f(-caseWd, -caseHt, caseDp);
  glTexCoord2f(1, 1);
  glVertex3f(-caseWd, caseHt, caseDp);
  glTexCoord2f(1, 0);
  glVertex3f(-caseWd, caseHt, -caseDp);
  glEnd();

  // The insert lies just inside the plastic; the text starts (s = 0) at the top of the spine.
  const float x = -(caseWd - bd);
  const float y0 = 0.005f - (coverHt - bd3);
  const float y1 = (coverHt - bd3) + 0.005f;
  const float z0 = -(caseDp - bd2);
  const float z1 = caseDp - bd2;
  m_Spine.Bind();
  glBegin(GL_QUADS);
  glTexCoord2f(0.998f, 0);
  glVertex3f(x, y0, z0);
  glTexCoord2f(0.998f, 1);
  glVertex3f(x, y0, z1);
  glTexCoord2f(0, 1);
  glVertex3f(x, y1, z1);
  glTexCoord2f(0, 0);
  glVertex3f(x, y1, z0);
  glEnd();
}

void C_MarlivoBox::RenderRightSpine() {
  glPushMatrix();
  m_SpineBase.Bind();
  glNormal3f(1, 0, 0);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(caseWd, -caseHt, -caseDp);
  glTexCoord2f(1, 1);
  glVertex3f(caseWd, caseHt, -caseDp);
  glTexCoord2f(1, 0);
  glVertex3f(caseWd, caseHt, caseDp);
  glTexCoord2f(0, 0);
  glVertex3f(caseWd, -caseHt, caseDp);
  glEnd();

  // Without the comb-over both spines carry the same text, here reading from bottom to top.
  if (SpineCombOver())
    m_SpineR.Bind();
  else
    m_Spine.Bind();
  glTranslatef(0, -0.01f, 0);
  const float x = caseWd - bd;
  const float y0 = 0.005f - (coverHt - bd3);
  const float y1 = (coverHt - bd3) + 0.005f;
  const float z0 = -(caseDp - bd2);
  const float z1 = caseDp - bd2;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(x, y0, z0);
  glTexCoord2f(0.998f, 0);
  glVertex3f(x, y1, z0);
  glTexCoord2f(0.998f, 1);
  glVertex3f(x, y1, z1);
  glTexCoord2f(0, 1);
  glVertex3f(x, y0, z1);
  glEnd();
  glPopMatrix();
}

void C_MarlivoBox::RenderTopEdge() {
  m_Edge.Bind();
  glNormal3f(0, 1, 0);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-caseWd, caseHt, -caseDp);
  glTexCoord2f(0, 0);
  glVertex3f(-caseWd, caseHt, caseDp);
  glTexCoord2f(1, 0);
  glVertex3f(caseWd, caseHt, caseDp);
  glTexCoord2f(1, 1);
  glVertex3f(caseWd, caseHt, -caseDp);
  glEnd();
}

void C_MarlivoBox::RenderBottomEdge() {
  m_Edge.Bind();
  glNormal3f(0, -1, 0);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-caseWd, -caseHt, -caseDp);
  glTexCoord2f(1, 1);
  glVertex3f(caseWd, -caseHt, -caseDp);
  glTexCoord2f(1, 0);
  glVertex3f(caseWd, -caseHt, caseDp);
  glTexCoord2f(0, 0);
  glVertex3f(-caseWd, -caseHt, caseDp);
  glEnd();
}

void C_MarlivoBox::RenderFrontCover() {
  glColor4f(1, 1, 1, m_Opacity);
  m_Cover.Bind();
  glScalef(0.975f, 0.968f, 0.968f);
  glTranslatef(0, -0.01f, -bd);
  glNormal3f(0, 0, 1);
  // t = 0 is the picture's top row.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex3f(-coverWd, -coverHt - 0.01f, 0);
  glTexCoord2f(1, 1);
  glVertex3f(coverWd, -coverHt - 0.01f, 0);
  glTexCoord2f(1, 0);
  glVertex3f(coverWd, coverHt - 0.01f, 0);
  glTexCoord2f(0, 0);
  glVertex3f(-coverWd, coverHt - 0.01f, 0);
  glEnd();
}

void C_MarlivoBox::RenderBackCover() {
  m_BackCover.Bind();
  glScalef(0.98f, 1, 1);
  // Nearly undoes the insert offset of the face selection and puts the picture just inside
  // the back face; the song list is drawn in this same frame afterwards.
  glTranslatef(-0.21f, -0.02f, -2 * caseDp + bd);

  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glPushMatrix();
  if (!BackReverse()) {
    // Seen from behind, s runs right to left; mirroring makes the picture read correctly.
    glScalef(-1, 1, 1);
    glTranslatef(-1, 0, 0);
  }
  const int style = BackStyle();
  if (SpineCombOver()) {
    // The spines continue the picture beyond its edges, so the back shows a little less of it.
    glScalef(0.92f, 1, 1);
    glTranslatef(0.043f, 0, 0);
  } else if (style == 2 || style == 3) {
    glScalef(1, 1.08f, 1);
    glTranslatef(0, -0.04f, 0);
  }
  glMatrixMode(GL_MODELVIEW);

  const float level = (m_SongList && m_SongList->Black()) ? 1.0f : 0.87f;
  // A slightly darker picture keeps white song-list text readable.
  glColor4f(level, level, level, m_Opacity);
  glNormal3f(0, 0, -1);
  const float y0 = 0.002f - (coverHt - 0.06f);
  const float y1 = (coverHt - 0.06f) + 0.002f;
  float s0 = 0, s1 = 1, tTop = 0, tBottom = 1;
  bool quad = true;
  switch (style) {
    case 1: break;
    case 2:
      tTop = 0.1f;
      tBottom = 0.9f;
      break;
    case 3:
      s0 = 0.12f;
      s1 = 0.88f;
      tTop = 0.2f;
      tBottom = 0.8f;
      break;
    default: quad = false; break;
  }
  if (quad) {
    glBegin(GL_QUADS);
    glTexCoord2f(s0, tBottom);
    glVertex3f(-caseWd, y0, 0);
    glTexCoord2f(s0, tTop);
    glVertex3f(-caseWd, y1, 0);
    glTexCoord2f(s1, tTop);
    glVertex3f(caseWd, y1, 0);
    glTexCoord2f(s1, tBottom);
    glVertex3f(caseWd, y0, 0);
    glEnd();
  }

  glColor4f(1, 1, 1, m_Opacity);
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void C_MarlivoBox::RenderSongList() {
  C_TextBlock* block = m_SongList;
  if (!block) return;
  const bool black = block->Black();
  if (black) glDisable(GL_LIGHTING);
  C_Texture* texture = block->Texture();
  texture->Bind();
  const float W = float(texture->Width());
  const float H = float(texture->Height());
  if (W <= 0 || H <= 0) return;
  const float L = float(block->Length());
  const float h = float(block->Height());
  // The quad spans one texture width, centred on the text, which fills the image's top left.
  const float s0 = -(W - L) / (2 * W);
  float t0 = -(H - h) / (2 * H);
  const int lines = block->NumLines();
  // Short lists sit a little higher, half a percent of the height per line missing up to five.
  if (lines <= 4) t0 += 0.005f * float(5 - lines);

  glEnable(GL_BLEND);
  // Black text multiplies the picture by the text image; white text is added to it.  The empty
  // part of the text image is neutral either way.
  if (black)
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
  const float yb = -(coverHt - bd2);
  const float yt = coverHt - bd2;
  glBegin(GL_QUADS);
  glTexCoord2f(s0 + 1, t0 + 0.93f);
  glVertex3f(-caseWd, yb, 0);
  glTexCoord2f(s0 + 1, t0 + 0.07f);
  glVertex3f(-caseWd, yt, 0);
  glTexCoord2f(s0, t0 + 0.07f);
  glVertex3f(caseWd, yt, 0);
  glTexCoord2f(s0, t0 + 0.93f);
  glVertex3f(caseWd, yb, 0);
  glEnd();
}
