// A front cover for an album without artwork: a soft gradient in a hue derived from the
// album's text, artist and album across it, composed in the offscreen canvas window and
// grabbed into the case's cover; the plain gradient, small, becomes the back picture.
#include "plugin/artwork/C_FrontCreator.h"

#include <GL/gl.h>

#include <cstring>

#include "plugin/artwork/BackBuffer.h"
#include "plugin/artwork/C_BackCreator.h"
#include "plugin/imaging/C_ColorAnalyser.h"
#include "plugin/platform/Utilities.h"
#include "plugin/scene/C_MarlivoBox.h"

namespace {

// The four corners of the gradient, from darkest and most saturated to lightest.
struct Corners {
  Vec3 c0, c1, c2, c3;
};

Corners CornersFor(Vec3 colour) {
  // Text too short to give a hue gets a neutral paper colour.
  if (colour.z == 0) {
    const Vec3 paper(0.85f, 0.77f, 0.67f);
    return {paper, paper, paper, paper};
  }
  const float hue = colour.x;
  return {HSVtoRGB(hue, 0.8f, 0.75f), HSVtoRGB(hue, 0.7f, 0.75f), HSVtoRGB(hue, 0.6f, 0.75f),
          HSVtoRGB(hue, 0.5f, 0.85f)};
}

// The gradient as one smooth-shaded quad of `size` pixels from the origin: c0 top left, c1 top
// right, c3 bottom right, c2 bottom left (y upward).
void Gradient(const Corners& corners, float size) {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glShadeModel(GL_SMOOTH);
  glBegin(GL_QUADS);
  glColor3f(corners.c0.x, corners.c0.y, corners.c0.z);
  glVertex3f(0, size, 0);
  glColor3f(corners.c1.x, corners.c1.y, corners.c1.z);
  glVertex3f(size, size, 0);
  glColor3f(corners.c3.x, corners.c3.y, corners.c3.z);
  glVertex3f(size, 0, 0);
  glColor3f(corners.c2.x, corners.c2.y, corners.c2.z);
  glVertex3f(0, 0, 0);
  glEnd();
}

}  // namespace

C_FrontCreator::C_FrontCreator()
    : m_Canvas(nullptr),
      m_Box(nullptr),
      m_Color(0, 0, 0),
      m_BlurText(false),
      m_Size(42),
      m_TextDone(false),
      m_BlurDone(false) {}

C_FrontCreator::~C_FrontCreator() {}

void C_FrontCreator::Init(C_GLWindow* canvas, C_MarlivoBox* box) {
  m_Canvas = canvas;
  m_Box = box;
  m_ArtistAlbum.Texture()->Init(1024, 1024);
  m_ArtistAlbum.FirstLineFactor(1.7f);
  m_ArtistAlbum.Border(70);
  m_ArtistAlbum.Black(false);
}

void C_FrontCreator::Font(C_Font& font) { m_ArtistAlbum.Font(&font); }
C_TextBlock* C_FrontCreator::ArtistAlbum() { return &m_ArtistAlbum; }

void C_FrontCreator::ArtistAlbum(const char* text) {
  m_ArtistAlbum.Text(text);
  m_Color = ColorForString(text);
}

Vec3 C_FrontCreator::ColorForString(const char* text) {
  if (!text) return Vec3(0, 0, 0);
  std::size_t n = 0;
  // Bytes count as signed, so accented (high) letters pull the hue down; the remainder keeps
  // the sum's sign, and the same text always gives the same hue.  Latin text is summed in its
  // Mac OS Roman bytes, other text in its UTF-8 bytes (TextByteSum).
  const long sum = TextByteSum(text, &n);
  if (n <= 2) return Vec3(0, 0, 0);
  const long hue = sum % 360;
  return Vec3(float(hue), 0.9f, 0.8f);
}

Vec3 C_FrontCreator::Color() { return m_Color; }

void C_FrontCreator::CornerColours(Vec3 colour, Vec3 out[4]) {
  const Corners corners = CornersFor(colour);
  out[0] = corners.c0;
  out[1] = corners.c1;
  out[2] = corners.c2;
  out[3] = corners.c3;
}

void C_FrontCreator::BlurText(bool on) { m_BlurText = on; }

void C_FrontCreator::CreateFrontCover() {
  StartFrontCover();
  while (!FrontCoverStep()) {
  }
}

void C_FrontCreator::StartFrontCover() {
  // The text is uploaded before the canvas is drawn; the canvas's context is the one to do it
  // in, whatever context the caller left current (or none).
  if (m_Canvas) m_Canvas->GLContext().MakeCurrent();
  C_TextBlock& block = m_ArtistAlbum;
  const float W = float(block.Texture()->Width());
  block.NativeSize(42);
  const float n = block.NativeSize();
  block.Justify(2);
  // The longest line fills the texture's width, and the block renders one to one.
  const float L = float(block.Length());
  const float size = L > 0 ? C_BackCreator::FitWidth(n, W, L, float(block.Border())) : n;
  block.NativeSize(size);
  block.RenderSize(size);
  m_Size = size;
  m_TextDone = false;
  m_BlurDone = false;
  block.BeginTexture();
}

bool C_FrontCreator::FrontCoverStep() {
  C_TextBlock& block = m_ArtistAlbum;
  if (m_BlurDone) {
    // The blur and the upload are each as long as several lines: a step each.
    if (m_Canvas) m_Canvas->GLContext().MakeCurrent();
    block.Texture()->Upload();
    m_BlurDone = false;
    m_TextDone = true;
    return false;
  }
  if (!m_TextDone) {
    if (block.DrawNextLine()) return false;
    if (m_Canvas) m_Canvas->GLContext().MakeCurrent();
    if (!m_BlurText) {
      block.FinishTexture(true);
    } else {
      block.FinishTexture(false);
      const int kernel = C_BackCreator::BlurKernel(m_Size);
      if (kernel > 0) {
        block.Texture()->Image()->Blur(1, kernel);
        m_BlurDone = true;
        return false;
      }
      block.Texture()->Upload();
    }
    m_TextDone = true;
    return false;
  }
  RenderToCanvas();
  return true;
}

void C_FrontCreator::WarmUp() {
  if (!m_Canvas) return;
  C_GLContext& context = m_Canvas->GLContext();
  context.MakeCurrent();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  context.ScreenSpacePush();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  Gradient(CornersFor(Vec3(0, 0, 0)), 64);
  // The text's texture as the composing uploads it (its picture is drawn again then).
  C_Texture* texture = m_ArtistAlbum.Texture();
  if (texture->GLName() == 0) texture->Upload();
  glEnable(GL_TEXTURE_2D);
  texture->Bind();
  glEnable(GL_BLEND);
  DrawTexturedSquareInTextBlends(32);
  // A grab as the cover's, into a texture of its own: a square picture in this byte order
  // gets its mipmaps from the renderer, whose first ones in a context cost a compile.
  {
    C_Texture grabbed;
    grabbed.Init(64, 64);
    ReadBackBuffer();
    grabbed.Grab();
    grabbed.DeleteIf();
  }
  glFinish();
  context.ScreenSpacePop();
  glPopAttrib();
}

void C_FrontCreator::RenderToCanvas() {
  if (!m_Canvas || !m_Box) return;
  C_TextBlock& block = m_ArtistAlbum;
  const int W = block.Texture()->Width();
  const int H = block.Texture()->Height();
  C_GLContext& context = m_Canvas->GLContext();
  context.MakeCurrent();
  context.Clear();
  context.ScreenSpacePush();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  const Corners corners = CornersFor(m_Color);
  Gradient(corners, float(W));
  glColor3f(1, 1, 1);
  glEnable(GL_TEXTURE_2D);

  // Drawn upside down near the canvas's bottom: the grab arrives bottom row first and the case
  // shows texture row 0 at the top, so the text reads upright near the top of the cover.
  const float renderLength = block.RenderLength();
  block.Invert(true);
  block.Render(float(int((float(W) - renderLength) * 0.5f)), float(int(float(H) * 0.1f)));

  C_Texture* cover = m_Box->Cover();
  cover->Init(W, W);
  ReadBackBuffer();
  cover->Grab();

  // The back picture is the gradient alone; the song list is drawn over it.
  Gradient(corners, 64);
  glColor3f(1, 1, 1);
  ReadBackBuffer();
  C_Texture* back = m_Box->BackCover();
  back->Init(64, 64);
  back->Grab();
  context.ScreenSpacePop();
}
