// The back cover's song-list texture: the song-list text scaled so that its longest line fills
// the texture's width or the block fills 80 % of its height, centred, optionally blurred.
#include "plugin/artwork/C_BackCreator.h"

#include "plugin/platform/Utilities.h"

namespace {

// The blur kernel for text of native size `size`: wide kernels for large text, narrow ones
// for small text; 0 when the text is too small to blur.
int KernelForSize(float size) {
  if (size > 120) return 13;
  if (size > 60) return 11;
  if (size > 30) return 9;
  if (size > 15) return 7;
  if (size > 5) return 5;
  return 0;
}

}  // namespace

C_BackCreator::C_BackCreator() : m_SelectedSong(0), m_BlurText(false), m_Size(42), m_BlurDone(false) {}

C_BackCreator::~C_BackCreator() {}

void C_BackCreator::Init() {
  m_SongList.Texture()->Init(1024, 1024);
  m_SongList.Border(70);
}

void C_BackCreator::Font(C_Font& font) { m_SongList.Font(&font); }
C_TextBlock* C_BackCreator::SongList() { return &m_SongList; }
void C_BackCreator::SongListText(const char* text) { m_SongList.Text(text); }
void C_BackCreator::SelectedSong(int number) { m_SelectedSong = number; }
void C_BackCreator::BlurText(bool on) { m_BlurText = on; }

int C_BackCreator::BlurKernel(float nativeSize) { return KernelForSize(nativeSize); }

float C_BackCreator::FitWidth(float size, float width, float length, float border) {
  // Scaling by width / length grows the border with the text, so a long line would end up
  // wider than the texture and lose its end; such a line is sized so that its text, between
  // the borders, fills the width inside them.
  float fitted = size * width / length;
  const float text = length - 2 * border;
  if (text > 0) fitted = Min(fitted, size * (width - 2 * border) / text);
  return fitted;
}

void C_BackCreator::CreateBackCover() {
  StartBackCover();
  while (!BackCoverStep()) {
  }
}

void C_BackCreator::StartBackCover() {
  C_TextBlock& block = m_SongList;
  // An empty list leaves the texture cleared to the text's background.
  if (block.NumLines() > 0) {
    block.NativeSize(42);
    const float W = float(block.Texture()->Width());
    const float H = float(block.Texture()->Height());
    const float L = float(block.Length());
    const float h = float(block.Height());
    const float n = block.NativeSize();
    float size = n;
    // A block at least 1.25 times as long as high fills the width; any other fills 80 % of the
    // height.  Either way it fits the full width and 80 % of the height.
    if (L > 0 && h / 0.8f <= L)
      size = FitWidth(n, W, L, float(block.Border()));
    else if (h > 0)
      size = 0.8f * n * H / h;
    block.NativeSize(size);
    block.Justify(2);
    m_Size = size;
  }
  m_BlurDone = false;
  block.BeginTexture();
}

bool C_BackCreator::BackCoverStep() {
  C_TextBlock& block = m_SongList;
  if (m_BlurDone) {
    // The blur and the upload are each as long as several lines: a step each.
    m_BlurDone = false;
    block.Texture()->Upload();
    return true;
  }
  if (block.DrawNextLine()) return false;
  // All lines drawn: the guides, and the upload (of the glow, with blurred text).
  if (!m_BlurText || block.NumLines() == 0) {
    block.FinishTexture(true);
    return true;
  }
  block.FinishTexture(false);
  const int kernel = BlurKernel(m_Size);
  if (kernel > 0) {
    block.Texture()->Image()->Blur(1, kernel);
    m_BlurDone = true;
    return false;
  }
  block.Texture()->Upload();
  return true;
}

void C_BackCreator::WarmUp() {
  C_Texture texture;
  texture.SettingsFrom(*m_SongList.Texture());
  texture.KeepColour(true);
  texture.Init(64, 64);
  texture.Image()->Erase(0.0f);
  // One pixel that is not grey (A, R, G, B), as an emoji leaves.
  unsigned char* pixels = texture.ImageBuffer();
  if (pixels) pixels[1] = 0xFF;
  texture.Upload();
  texture.DeleteIf();
}
