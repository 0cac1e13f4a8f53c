// layout-viewer: renders the screen layouts the way the scene's frame does (text layout, case
// viewport, text in front of the case) with the debug frames on, for every layout with and
// without lyrics at several window sizes, and writes one PNG each plus a contact sheet.  The
// sheet's last rows are the hard cases: 99 lines of lyrics scrolled to their end, a narrow
// window, and huge artwork imported as the case imports it, drawn on the case's front.
//
//   layout-viewer [--out DIR] [--sizes 640x480,1280x720,400x900] [--layouts 0-7]
//                 [--font N] [--case-size PIXELS] [--frames N] [--scroll FRACTION]
//                 [--artwork-edge PIXELS] [--no-extras]
//                 [--caps] [--no-time] [--guides] [--no-sheet] [--verbose]
#include <GL/gl.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/imaging/C_Texture.h"
#include "plugin/layout/C_ScreenLayout.h"
#include "plugin/platform/C_GLContext.h"
#include "plugin/scene/C_CoverArt.h"
#include "plugin/text/C_Font.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/Memory.h"

namespace {

struct Options {
  QString out = "layout-viewer-out";
  std::vector<QSize> sizes = {QSize(640, 480), QSize(1280, 720), QSize(400, 900)};
  std::vector<int> layouts = {0, 1, 2, 3, 4, 5, 6, 7};
  int font = 6;      // the scene's screen font
  int caseSize = 0;  // 0: 60 % of the drawing area's smaller side
  int frames = 60;
  float scroll = 0.3f;  // lyrics dragged by this fraction of the area's height
  bool caps = false;
  bool time = true;
  bool guides = false;
  bool sheet = true;
  bool verbose = false;
  bool extras = true;
  int artworkEdge = 9000;  // the square artwork of the artwork row
  QSize narrow = QSize(300, 800);
};

// The track's information lines, then lyrics wrapped at 50 characters the way the track
// scripts wrap them (a blank line before and after, as the lyrics text arrives).
const char* const kInfo[] = {"Harbour Lights at Dawn", "The Quiet Cartographers", "Maps for Small Rooms", "2019"};
const char* const kLyrics =
    "We left the lamps on in the kitchen window so the boats would know the way back home "
    "through the fog\n"
    "and every gull along the breakwater was counting out the hours in a language we forgot\n"
    "\n"
    "Hold the rope and hold your breath, the tide is turning slow\n"
    "the harbour lights at dawn are all the maps we need to know\n"
    "\n"
    "There is salt in the letters that you never sent, there is sand in the pockets of the coat "
    "you lent me\n"
    "the radio is whispering the shipping news, Dogger, Fisher, German Bight, and you\n"
    "\n"
    "Hold the rope and hold your breath, the tide is turning slow\n"
    "the harbour lights at dawn are all the maps we need to know\n"
    "\n"
    "I drew the coastline on the back of an envelope, every inlet, every rock we named in June\n"
    "and when the paper tore along the headland I folded what was left into a small balloon\n"
    "\n"
    "So let it rise above the chimney smoke, let it find the wind that carried you\n"
    "the cartographers are quiet now, there is nothing left to measure but the blue\n"
    "\n"
    "Hold the rope and hold your breath, the tide is turning slow\n"
    "the harbour lights at dawn are all the maps we need to know\n"
    "the harbour lights at dawn, the harbour lights at dawn\n";

// Breaks a line at its last space once it reaches `max` characters.
std::string Wrap(const std::string& text, size_t max) {
  std::string out = text;
  size_t lastSpace = 0, lineStart = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == ' ') lastSpace = i;
    if (out[i] == '\n' || out[i] == '\r') lineStart = i;
    if (i >= max + lineStart && lastSpace > lineStart) {
      out[lastSpace] = '\n';
      lineStart = lastSpace;
    }
  }
  return out;
}

// The track's text; long lyrics repeat the song until the block's 99 lines are full.
std::string ScreenText(bool lyrics, bool longLyrics) {
  std::string text;
  for (const char* line : kInfo) text += std::string(line) + "\n";
  if (lyrics) text += "\n" + Wrap(kLyrics, 50) + "\n";
  if (lyrics && longLyrics)
    for (int verse = 0; verse < 3; ++verse) text += Wrap(kLyrics, 50) + "\n";
  return text;
}

// The scene as the viewer uses it: its context draws every picture, and its own RenderBorder
// and RenderCDBounds draw the debug frame (the layout area at the start of the frame, the
// case's front rectangle right before the case), exactly as the plug-in's frame draws them.
class SceneDebugFrame : public C_CoverArt {
 public:
  C_GLContext& Context() { return m_GLContext; }
  // The layout area's frame, inside the border the viewer's layout keeps.
  void DrawBorder(int border) {
    m_ScreenLayout.Border(border);
    RenderBorder();
  }
  // The case's front rectangle in `viewport`, drawn and returned, so that the viewer can put
  // artwork on it and let the text follow the case, as the controller does.
  GLRect DrawCaseFront(GLRect viewport) {
    RenderCDBounds(viewport);
    return m_CDFrontRect;
  }
};

// The artwork drawn on the case's front, as its cover texture shows it (the whole texture).
void DrawArtwork(C_Texture& artwork, GLRect front) {
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  artwork.Bind();
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(float(front.x), float(front.y));
  glTexCoord2f(1, 1);
  glVertex2f(float(front.x + front.width), float(front.y));
  glTexCoord2f(1, 0);
  glVertex2f(float(front.x + front.width), float(front.y + front.height));
  glTexCoord2f(0, 0);
  glVertex2f(float(front.x), float(front.y + front.height));
  glEnd();
}

// A square test picture of `edge` pixels, JPEG-encoded as artwork arrives from the host: a
// colour gradient, rings, and its size written across it.
QByteArray ArtworkJpeg(int edge) {
  QImage cover(edge, edge, QImage::Format_RGB32);
  QPainter painter(&cover);
  QLinearGradient gradient(0, 0, edge, edge);
  gradient.setColorAt(0, QColor(250, 170, 40));
  gradient.setColorAt(1, QColor(30, 60, 150));
  painter.fillRect(cover.rect(), gradient);
  painter.setPen(QPen(QColor(255, 255, 255, 160), edge / 60.0));
  for (int ring = 1; ring <= 6; ++ring)
    painter.drawEllipse(QPointF(edge / 2.0, edge / 2.0), edge * ring / 14.0, edge * ring / 14.0);
  QFont font = painter.font();
  font.setPixelSize(edge / 8);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(cover.rect(), Qt::AlignCenter, QString("%1 x %1").arg(edge));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(85);
  writer.write(cover);
  return bytes;
}

// The layout with its scroll state readable, for the report of each picture.
class ViewerLayout : public C_ScreenLayout {
 public:
  float Position() { return m_LyricsPos; }
  int Target() { return m_LyricsTarget; }
  float End() { return m_LyricsEnd; }
};

struct Shot {
  QString file;
  QString label;
  QImage image;
};

// One picture: a layout at a size, with or without lyrics, and the hard cases' settings.
struct Scene {
  int number;
  bool lyrics;
  QSize size;
  bool longLyrics = false;       // 99 lines, scrolled to their end
  C_Texture* artwork = nullptr;  // drawn on the case's front
};

// Renders one layout at one size after enough frames for the case size, the text size and
// the lyrics scroll to settle, as the plug-in's frame driver would.
QImage RenderLayout(const Options& options, SceneDebugFrame& debugFrame, C_Font& font, const Scene& scene) {
  C_GLContext& context = debugFrame.Context();
  const int number = scene.number;
  const bool lyrics = scene.lyrics;
  const int W = scene.size.width(), H = scene.size.height();
  CGrafPtr port = toolbox::NewWindowPort(W, H);
  context.GrafPort(port);
  context.GLBounds(GLRect{0, 0, W, H});
  context.MakeCurrent();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);

  ViewerLayout layout;
  G_LayoutLines = options.guides ? 1 : 0;
  layout.Init();
  layout.Font(font);
  layout.SongArtistAlbum()->Texture()->BlackAndWhite(true);
  layout.TimeText()->Texture()->BlackAndWhite(true);
  layout.ScreenBounds(Rect{0, 0, SInt16(H), SInt16(W)});
  layout.SongArtistAlbum()->AllCapsOn(options.caps);
  const std::string text = ScreenText(lyrics, scene.longLyrics);
  layout.SongArtistAlbum()->Text(text.c_str());
  layout.TitleLines(int(sizeof kInfo / sizeof kInfo[0]));
  // Lyrics(...) re-applies the layout with update, which rasterises the text.
  layout.Layout(number, false);
  layout.Lyrics(lyrics);
  char time[] = "3:07";
  layout.TimeString(time);
  layout.DisplayTime(options.time);
  G_LayoutLines = 1;

  const bool layoutOn = number != 7;
  float caseSize = options.caseSize > 0 ? float(options.caseSize) : 0.6f * float(W < H ? W : H);
  float textSize = lyrics ? C_ScreenLayout::kLyricsSize : caseSize * 0.1f;
  const int b = layout.Border();
  for (int frame = 0; frame < options.frames; ++frame) {
    // Drag the lyrics once the picture has settled, so that both fades show; long lyrics go
    // to their end, where their last lines show whole.
    if (lyrics && frame == 5 && scene.longLyrics) {
      layout.LyricsToTail(false);
    } else if (lyrics && frame == 5 && options.scroll > 0) {
      layout.ClearDeltaMouse();
      layout.DeltaMouse(-int(options.scroll * float(H)));
    }
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    debugFrame.DrawBorder(b);

    const GLRect proposal{0, 0, int(caseSize * 5.6f / 4.9f), int(caseSize)};
    layout.CDBounds(proposal);
    if (layoutOn) {
      context.ScreenSpacePush();
      layout.Render();
      context.ScreenSpacePop();
    }
    GLRect viewport = layout.CDBounds();
    if (!layoutOn)
      viewport = GLRect{W / 2 - proposal.width / 2, H / 2 - proposal.height / 2, proposal.width, proposal.height};
    GLRect front{0, 0, 0, 0};
    if (viewport.width >= 0 && viewport.height >= 0) {
      context.ScreenSpacePush();
      layout.CDBounds(viewport);
      layout.RenderCDBounds();
      front = debugFrame.DrawCaseFront(viewport);
      if (scene.artwork && viewport.width > 0 && viewport.height > 0) DrawArtwork(*scene.artwork, front);
      context.ScreenSpacePop();
    }
    if (layoutOn) {
      layout.TextSize(textSize);
      if (number == 6) {
        context.ScreenSpacePush();
        layout.RenderExtraCorner();
        context.ScreenSpacePop();
      }
    }
    context.SwapBuffers();

    // The controller's part of the frame: the case shrinks to the layout's limit, and the
    // text follows the case (or stays at the lyrics size).
    const int limit = int(layout.Limit() + 0.5f);
    if (limit >= 1 && int(caseSize) > limit) caseSize = float(limit);
    textSize = lyrics ? C_ScreenLayout::kLyricsSize : float(front.height) * 0.1f;
  }
  if (options.verbose) {
    const GLRect cd = layout.CDBounds();
    std::fprintf(stderr, "layout %d %s %dx%d: case (%d, %d, %d, %d), text size %.2f, scroll %.2f -> %d, end %.2f\n",
                 number, lyrics ? "lyrics" : "plain", W, H, cd.x, cd.y, cd.width, cd.height,
                 layout.SongArtistAlbum()->RenderSize(), layout.Position(), layout.Target(), layout.End());
  }
  QImage image = toolbox::PortImage(port).copy();
  G_LayoutLines = 0;
  context.GrafPort(nullptr);
  toolbox::DisposeWindowPort(port);
  return image;
}

QImage ContactSheet(const std::vector<Shot>& shots, int columns) {
  const int cellW = 330, cellH = 390, thumbW = 320, thumbH = 360;
  const int rows = int((shots.size() + columns - 1) / columns);
  QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
  sheet.fill(QColor(40, 40, 40));
  QPainter painter(&sheet);
  QFont labelFont = painter.font();
  labelFont.setPixelSize(13);
  painter.setFont(labelFont);
  for (size_t i = 0; i < shots.size(); ++i) {
    const int x = int(i % columns) * cellW + 5, y = int(i / columns) * cellH + 5;
    const QImage thumb = shots[i].image.scaled(thumbW, thumbH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(x + (thumbW - thumb.width()) / 2, y + thumbH - thumb.height(), thumb);
    painter.setPen(QColor(220, 220, 220));
    painter.drawText(QRect(x, y + thumbH, thumbW, cellH - thumbH - 5), Qt::AlignCenter, shots[i].label);
  }
  return sheet;
}

bool ParseOptions(const QStringList& args, Options* options) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
    if (a == "--out") {
      options->out = next();
    } else if (a == "--sizes") {
      options->sizes.clear();
      for (const QString& s : next().split(',', Qt::SkipEmptyParts)) {
        const QStringList wh = s.split('x');
        if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0) return false;
        options->sizes.push_back(QSize(wh[0].toInt(), wh[1].toInt()));
      }
    } else if (a == "--layouts") {
      options->layouts.clear();
      for (const QString& s : next().split(',', Qt::SkipEmptyParts)) {
        const QStringList range = s.split('-');
        const int from = range[0].toInt(), to = range.size() > 1 ? range[1].toInt() : from;
        for (int n = from; n <= to; ++n) options->layouts.push_back(n);
      }
    } else if (a == "--font") {
      options->font = next().toInt();
    } else if (a == "--case-size") {
      options->caseSize = next().toInt();
    } else if (a == "--frames") {
      options->frames = next().toInt();
    } else if (a == "--scroll") {
      options->scroll = next().toFloat();
    } else if (a == "--caps") {
      options->caps = true;
    } else if (a == "--no-time") {
      options->time = false;
    } else if (a == "--guides") {
      options->guides = true;
    } else if (a == "--verbose") {
      options->verbose = true;
    } else if (a == "--no-sheet") {
      options->sheet = false;
    } else if (a == "--no-extras") {
      options->extras = false;
    } else if (a == "--artwork-edge") {
      options->artworkEdge = next().toInt();
      if (options->artworkEdge <= 0) return false;
    } else {
      return false;
    }
  }
  return !options->sizes.empty() && !options->layouts.empty() && options->frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  Options options;
  if (!ParseOptions(app.arguments(), &options)) {
    std::fprintf(stderr,
                 "usage: layout-viewer [--out DIR] [--sizes WxH,...] [--layouts 0-7] [--font N] "
                 "[--case-size PIXELS] [--frames N] [--scroll FRACTION] [--artwork-edge PIXELS] "
                 "[--no-extras] [--caps] [--no-time] [--guides] [--no-sheet] [--verbose]\n");
    return 2;
  }
  if (!QDir().mkpath(options.out)) {
    std::fprintf(stderr, "layout-viewer: cannot make %s\n", qPrintable(options.out));
    return 1;
  }
  // The scene's context draws every picture, each on a port of its size; the texture limits
  // come from it, as in the plug-in's set-up.
  SceneDebugFrame debugFrame;
  C_GLContext& context = debugFrame.Context();
  {
    CGrafPtr port = toolbox::NewWindowPort(16, 16);
    context.SetUp(port);
    C_Texture::InitClass();
    context.GrafPort(nullptr);
    toolbox::DisposeWindowPort(port);
  }
  C_Font font;
  font.FontNumber(options.font);

  std::vector<Shot> shots;
  auto take = [&](const Scene& scene, const QString& kind, const QString& description) {
    Shot shot;
    shot.image = RenderLayout(options, debugFrame, font, scene);
    shot.file = QString("%1/layout%2-%3-%4x%5.png")
                    .arg(options.out)
                    .arg(scene.number)
                    .arg(kind)
                    .arg(scene.size.width())
                    .arg(scene.size.height());
    shot.label = QString("layout %1 %2, %3 x %4")
                     .arg(scene.number)
                     .arg(description)
                     .arg(scene.size.width())
                     .arg(scene.size.height());
    if (!shot.image.save(shot.file)) {
      std::fprintf(stderr, "layout-viewer: cannot write %s\n", qPrintable(shot.file));
      return false;
    }
    std::printf("%s\n", qPrintable(shot.file));
    shots.push_back(shot);
    return true;
  };
  for (QSize size : options.sizes)
    for (int lyrics = 0; lyrics <= 1; ++lyrics)
      for (int number : options.layouts)
        if (!take(Scene{number, lyrics != 0, size}, lyrics ? "lyrics" : "plain",
                  lyrics ? "with lyrics" : "without lyrics"))
          return 1;

  // The hard cases, one row each: 99 lines of lyrics at their end (the whole block must lie in
  // its texture), lyrics in a narrow window (they fit it), and huge artwork imported as the
  // case imports it (a memory handle into a texture with OpenGL's own limit) on the case.
  if (options.extras) {
    const QSize shotSize(640, 480);
    for (int number : options.layouts) {
      Scene scene{number, true, shotSize};
      scene.longLyrics = true;
      if (!take(scene, "longlyrics", "99 lyrics lines at the end")) return 1;
    }
    for (int number : options.layouts)
      if (!take(Scene{number, true, options.narrow}, "lyrics", "with lyrics, narrow")) return 1;
    C_Texture artwork;
    {
      CGrafPtr port = toolbox::NewWindowPort(16, 16);
      context.GrafPort(port);
      context.MakeCurrent();
      const QByteArray jpeg = ArtworkJpeg(options.artworkEdge);
      Handle handle = NewHandleWithData(jpeg.constData(), Size(jpeg.size()));
      artwork.Load(FOUR_CHAR_CODE("JPEG"), handle, 0);
      if (!artwork.Image()->IsGood())
        std::fprintf(stderr, "layout-viewer: the %d x %d artwork did not import\n", options.artworkEdge,
                     options.artworkEdge);
      DisposeHandle(handle);
      context.GrafPort(nullptr);
      toolbox::DisposeWindowPort(port);
    }
    const QString description = QString("%1 px artwork").arg(options.artworkEdge);
    for (int number : options.layouts) {
      Scene scene{number, false, shotSize};
      scene.artwork = artwork.Image()->IsGood() ? &artwork : nullptr;
      if (!take(scene, "artwork", description)) return 1;
    }
  }
  if (options.sheet) {
    const QString file = options.out + "/contact-sheet.png";
    if (!ContactSheet(shots, int(options.layouts.size())).save(file)) {
      std::fprintf(stderr, "layout-viewer: cannot write %s\n", qPrintable(file));
      return 1;
    }
    std::printf("%s\n", qPrintable(file));
  }
  return 0;
}
