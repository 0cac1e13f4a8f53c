// The spines: a background (black, white, the cover's border colour, or a strip of the artwork
// continuing around the case's edge) with artist and album written along it, drawn in the
// offscreen text window and grabbed into the case's spine textures.
#include "plugin/artwork/C_SpineCreator.h"

#include <GL/gl.h>

#include <cstdio>

#include "plugin/artwork/BackBuffer.h"
#include "plugin/imaging/C_ColorAnalyser.h"
#include "plugin/scene/C_MarlivoBox.h"

namespace {

// The separator between artist and album: two spaces, the bullet (U+2022), two spaces.
const char kSeparator[] = "  \u2022  ";

// The spine insert faces are about 23.9 times as long as deep; the texture is 2048 x 64.
constexpr float kSpineProportion = 23.9f;

// The text window's composing state: nothing of the case's 3D drawing applies to it.
void FlatDrawing() {
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

}  // namespace

C_SpineCreator::C_SpineCreator()
    : m_TextWindow(nullptr),
      m_Box(nullptr),
      m_SongList(nullptr),
      m_SpineStyle(5),
      m_CombFront(false),
      m_Blank(false),
      m_Logo(false),
      m_TextX(0),
      m_TextY(0),
      m_Ratio(1),
      m_NextSpine(-1) {}

C_SpineCreator::~C_SpineCreator() {}

void C_SpineCreator::Init(C_GLWindow* textWindow, C_MarlivoBox* box) {
  m_TextWindow = textWindow;
  m_Box = box;
  m_SpineText.AllCapsOn(true);
  m_SpineText.NativeSize(53);
  m_SpineText.Border(7);
  m_SpineText.Texture()->Init(2048, 64);
}

void C_SpineCreator::Font(C_Font& font) { m_SpineText.Font(&font); }
C_TextureText* C_SpineCreator::SpineText() { return &m_SpineText; }

void C_SpineCreator::ArtistAlbum(const char* artist, const char* album) {
  if (!artist) artist = "";
  if (!album) album = "";
  char text[C_Text::kTextCapacity];
  // A compilation has no artist on its spine, and then no separator either.
  const char* separator = artist[0] && album[0] ? kSeparator : "";
  std::snprintf(text, sizeof text, "%s%s%s", artist, separator, album);
  m_SpineText.Text(text);
}

void C_SpineCreator::SpineStyle(int style) { m_SpineStyle = style; }
int C_SpineCreator::SpineStyle() { return m_SpineStyle; }
void C_SpineCreator::Blank(bool on) { m_Blank = on; }
void C_SpineCreator::Logo(bool on) { m_Logo = on; }
void C_SpineCreator::CombFront(bool on) { m_CombFront = on; }
void C_SpineCreator::SongList(C_TextBlock* block) { m_SongList = block; }

void C_SpineCreator::CreateSpines() {
  StartSpines();
  while (!SpinesStep()) {
  }
}

void C_SpineCreator::StartSpines() {
  m_NextSpine = -1;
  if (!m_TextWindow || !m_Box) return;
  C_TextureText& text = m_SpineText;
  text.NativeSize(53);
  const float W = float(text.Texture()->Width());
  const float H = float(text.Texture()->Height());
  if (W <= 0 || H <= 0) return;

  // The texture is longer for its height than the spine face, so the text is drawn into it
  // stretched by 1 / ratio along its length; it must fit the texture both ways once stretched.
  const float ratio = kSpineProportion / (W / H);
  auto stretched = [&](float* length, float* height) {
    *length = float(text.Length());
    *height = float(text.Height());
    if (ratio >= 1)
      *height *= ratio;
    else
      *length /= ratio;
  };
  float L = 0, h = 0;
  stretched(&L, &h);
  float size = 53;
  if (h > 0 && L > 0) size = Min(H * 53 / h, W * 53 / L);
  text.NativeSize(size);
  stretched(&L, &h);
  m_TextX = (W - L) * 0.5f;
  m_TextY = (H - h) * 0.5f;
  m_Ratio = ratio;

  m_TextWindow->GLContext().MakeCurrent();
  if (m_SpineStyle == 4 || m_SpineStyle == 5) {
    m_CombFront = m_SpineStyle == 4;
    m_Box->SpineCombOver(true);
  }
  m_NextSpine = 0;
}

bool C_SpineCreator::SpinesStep() {
  if (m_NextSpine < 0) return true;
  C_TextureText& text = m_SpineText;
  C_GLContext& context = m_TextWindow->GLContext();
  context.MakeCurrent();
  if (m_SpineStyle == 4 || m_SpineStyle == 5) {
    // The right spine, then the left one.
    C_Texture* target = m_NextSpine == 0 ? m_Box->SpineR() : m_Box->Spine();
    CreateCombOver(*target);
    text.Black(CombOverTextBlack(*target));
    text.UpgradeToTexture(true);
    RenderToGLTextWindow(text, m_TextX, m_TextY, m_Ratio);
    ReadBackBuffer();
    target->Grab();
    m_NextSpine = m_NextSpine == 0 ? 1 : -1;
    return m_NextSpine < 0;
  }
  // The right spine shows the left spine's texture.
  m_Box->SpineCombOver(false);
  SpineColor();
  text.UpgradeToTexture(true);
  RenderToGLTextWindow(text, m_TextX, m_TextY, m_Ratio);
  context.MakeCurrent();
  ReadBackBuffer();
  m_Box->Spine()->Grab();
  m_NextSpine = -1;
  return true;
}

bool C_SpineCreator::CombOverTextBlack(C_Texture& target) {
  // The logo's text is always black; a blank album's text stays white on any picture.
  return m_Logo || (IsCloserToWhite(target.Color(), 0.6f) && !m_Blank);
}

void C_SpineCreator::ChooseTextColour() {
  if (!m_TextWindow || !m_Box) return;
  m_TextWindow->GLContext().MakeCurrent();
  // The other styles choose the colour from the style alone, whatever came before.
  if (m_SpineStyle != 4 && m_SpineStyle != 5) return;
  m_CombFront = m_SpineStyle == 4;
  m_Box->SpineCombOver(true);
  C_Texture* targets[] = {m_Box->SpineR(), m_Box->Spine()};
  for (C_Texture* target : targets) {
    CreateCombOver(*target);
    m_SpineText.Black(CombOverTextBlack(*target));
  }
}

void C_SpineCreator::SpineColor() {
  Vec3 colour(0, 0, 0);
  bool black = false;
  bool combOver = false;
  switch (m_SpineStyle) {
    case 1: break;
    case 2:
      colour = Vec3(1, 1, 1);
      black = true;
      break;
    case 3: {
      C_ColorAnalyser analyser;
      analyser.Image(m_Box->Cover()->Image());
      colour = analyser.AnalyseBorder();
      black = IsCloserToWhite(colour, 0.5f);
      break;
    }
    case 4:
    case 5: combOver = true; break;
    default: break;
  }
  m_SpineText.Black(black);
  m_Box->SpineCombOver(combOver);
  C_GLContext& context = m_TextWindow->GLContext();
  context.MakeCurrent();
  glClearColor(colour.x, colour.y, colour.z, 1);
  context.Clear();
}

void C_SpineCreator::CreateCombOver(C_Texture& target) {
  const bool right = &target == m_Box->SpineR();
  target.Image()->Erase(1.0f);
  C_GLContext& context = m_TextWindow->GLContext();
  context.MakeCurrent();
  context.Clear();
  FlatDrawing();

  const float width = float(target.Width());
  if (width <= 0) return;
  const float f = 2048.0f / width;
  context.ScreenSpacePush();

  // The strip continues the picture that the back insert (or, for style 4, the front) shows:
  // the source's t axis runs along the spine, and only a thin band of s beyond the insert's
  // edge falls into the window's lowest 64 rows.
  bool reverse = m_Box->BackReverse();
  C_Texture* source = m_Box->BackCover();
  if (m_CombFront) {
    source = m_Box->Cover();
    reverse = true;
  }
  glEnable(GL_TEXTURE_2D);
  source->Bind();

  glScalef(width / 2, width / 2, width / 2);
  glScalef(1, -1, 1);
  if (right) {
    if (reverse) {
      glScalef(-1, -f, 1);
      glTranslatef(-1, -0.936f, 0);
    } else {
      glScalef(-1, f, 1);
      glTranslatef(-1, 0.936f, 0);
    }
  } else {
    if (reverse) {
      glScalef(1, f, 1);
      glTranslatef(1, 0.938f, 0);
    } else {
      glScalef(1, -f, 1);
      glTranslatef(1, -0.938f, 0);
    }
  }

  // The case's own setting, even when the front forced the reverse above.
  const float sign = m_Box->BackReverse() ? 1.0f : -1.0f;
  if (!m_CombFront) {
    // The same crop of the picture as the back insert shows.
    switch (m_Box->BackStyle()) {
      case 1: glScalef(1, 1, 1); break;
      case 2: glScalef(1.25f, 1, 1); break;
      case 3:
        glScalef(1.67f, 1, 1);
        glTranslatef(0, (right ? 0.225f : -0.225f) * sign, 0);
        break;
      default: break;
    }
  } else {
    glScalef(0.999f, 1, 1);
    if (right)
      glTranslatef(0.001f, 0.025f, 0);
    else
      glTranslatef(-0.001f, -0.025f, 0);
  }

  // The strip is darkened under white text as the back picture is; the text colour is still
  // the one chosen for the previous spine.
  const float level = m_SpineText.Black() ? 1.0f : 0.87f;
  glColor3f(level, level, level);
  glDisable(GL_BLEND);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-1, -1, 0);
  glTexCoord2f(0, 1);
  glVertex3f(1, -1, 0);
  glTexCoord2f(1, 1);
  glVertex3f(1, 1, 0);
  glTexCoord2f(1, 0);
  glVertex3f(-1, 1, 0);
  glEnd();
  glColor3f(1, 1, 1);

  context.ScreenSpacePop();
  context.MakeCurrent();
  ReadBackBuffer();
  // Grabbing uploads, and the upload then gives the strip's average colour for the text.
  target.CalcColor(true);
  target.Grab();
  target.CalcColor(false);
}

void C_SpineCreator::WarmUp() {
  if (!m_TextWindow) return;
  C_TextureText& text = m_SpineText;
  if (text.Texture()->GLName() == 0) return;
  m_TextWindow->GLContext().MakeCurrent();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  const bool black = text.Black();
  for (int b = 0; b < 2; ++b) {
    text.Black(b != 0);
    RenderToGLTextWindow(text, 0, 0, 1);
  }
  text.Black(black);
  glFinish();
  glPopAttrib();
}

void C_SpineCreator::RenderToGLTextWindow(C_TextureText& text, float x, float y, float ratio) {
  C_GLContext& context = m_TextWindow->GLContext();
  context.MakeCurrent();
  context.ScreenSpacePush();
  FlatDrawing();
  glEnable(GL_TEXTURE_2D);
  text.Texture()->Bind();
  // Black text multiplies the background by the text image; white text is added to it.
  if (text.Black())
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
  glEnable(GL_BLEND);
  float w = float(text.Texture()->Width());
  float h = float(text.Texture()->Height());
  if (ratio >= 1)
    h *= ratio;
  else if (ratio > 0)
    w /= ratio;
  glColor3f(1, 1, 1);
  glTranslatef(x, y, 0);
  glScalef(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(0, h, 0);
  glTexCoord2f(1, 0);
  glVertex3f(w, h, 0);
  glTexCoord2f(1, 1);
  glVertex3f(w, 0, 0);
  glTexCoord2f(0, 1);
  glVertex3f(0, 0, 0);
  glEnd();
  context.ScreenSpacePop();
  glDisable(GL_BLEND);
}
