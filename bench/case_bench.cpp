// The case and its composed pictures: reading a song-list answer (a 12-track album and the
// largest, 999 tracks of 254-character names), drawing the case once per frame (at the front
// and the back, with the outline pass), and composing the spines, the back cover's song list
// and a front cover in the bundle's offscreen windows.  Run under an X server:
// xvfb-run -a build/case_bench
#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>

#include "plugin/artwork/C_BackCreator.h"
#include "plugin/artwork/C_FrontCreator.h"
#include "plugin/artwork/C_SongList.h"
#include "plugin/artwork/C_SpineCreator.h"
#include "plugin/platform/C_GLContext.h"
#include "plugin/platform/C_GLWindow.h"
#include "plugin/scene/C_MarlivoBox.h"
#include "plugin/text/C_Font.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/Memory.h"
#include "toolbox/Nibs.h"

namespace {

std::string Answer(int tracks, int nameLength) {
  std::string names, numbers, times;
  for (int i = 1; i <= tracks; ++i) {
    if (i > 1) {
      names += ", ";
      numbers += ", ";
      times += ", ";
    }
    names += "\"" + std::string(std::size_t(nameLength), char('a' + i % 26)) + "\"";
    numbers += std::to_string(tracks + 1 - i);
    times += "\"" + std::to_string(i % 10) + ":0" + std::to_string(i % 10) + "\"";
  }
  return "{{" + names + "}, {" + numbers + "}, {" + times + "}}";
}

void ParseSongList(benchmark::State& state, int tracks, int nameLength) {
  const std::string answer = Answer(tracks, nameLength);
  auto list = std::make_unique<C_SongList>();
  list->TrackNumberOn(true);
  list->TrackTimeOn(true);
  list->CurrentTrackNumber(2);
  for (auto _ : state) {
    list->TotalAlbumTracks(0);
    list->ParseSongList(answer.c_str());
    benchmark::DoNotOptimize(list->SongList()[0]);
  }
}

void BM_ParseSongList_Album12(benchmark::State& state) { ParseSongList(state, 12, 24); }
void BM_ParseSongList_Largest999(benchmark::State& state) { ParseSongList(state, 999, 254); }
BENCHMARK(BM_ParseSongList_Album12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseSongList_Largest999)->Unit(benchmark::kMillisecond);

CFBundleRef ProductBundle() {
  static CFBundleRef bundle = [] {
    const std::string path = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
    CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
    CFBundleRef b = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(s);
    return b;
  }();
  return bundle;
}

C_GLWindow* OffscreenWindow(const char* name, int width, int height) {
  CFStringRef nibName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  IBNibRef nib = nullptr;
  CreateNibReferenceWithCFBundle(ProductBundle(), nibName, &nib);
  CFRelease(nibName);
  if (!nib) return nullptr;
  auto* window = new C_GLWindow;
  window->LoadFromNib(nib, name);
  if (!window->WinRef() || !window->GLContext().IsSetUp()) return nullptr;
  window->Size(width, height);
  return window;
}

// The scene's set-up, as the scene controller makes it: the text and canvas windows, the case
// with the bundle's pictures and an album's artwork, the song list and the spines.
struct Scene {
  C_GLWindow* text = nullptr;
  C_GLWindow* canvas = nullptr;
  C_GLContext visualizer;
  CGrafPtr port = nullptr;
  C_MarlivoBox box;
  C_Font spineFont, backFont;
  C_BackCreator back;
  C_SpineCreator spines;
  C_FrontCreator front;
  bool ok = false;

  Scene() {
    C_Image::Bundle(ProductBundle());
    port = toolbox::NewWindowPort(640, 560);
    visualizer.SetUp(port);
    visualizer.GLBounds(GLRect{0, 0, 640, 560});
    canvas = OffscreenWindow("Canvas", 1024, 1024);
    text = OffscreenWindow("Text", 2048, 1024);
    if (!text || !canvas) return;
    text->GLContext().MakeCurrent();
    C_Texture::InitClass();
    box.Init();
    spineFont.FontNumber(9);
    backFont.FontNumber(1);
    back.Font(backFont);
    back.Init();
    box.SongList(back.SongList());
    spines.Init(text, &box);
    spines.Font(spineFont);
    spines.SongList(back.SongList());
    front.Init(canvas, &box);
    front.Font(backFont);

    QImage artwork(600, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 600; ++x) artwork.setPixel(x, y, qRgb(x * 255 / 600, y * 255 / 600, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    artwork.save(&buffer, "JPG", 90);
    box.Load(FOUR_CHAR_CODE("JPEG"), NewHandleWithData(bytes.constData(), Size(bytes.size())));
    back.SongListText("1.  One  1:00\n2.  Two  2:00\n3.  Three  3:00\n4.  Four  4:00\n5.  Five  5:00\n");
    back.CreateBackCover();
    spines.ArtistAlbum("The Quiet Tides", "Harbour Lights");
    spines.CreateSpines();
    ok = true;
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

void RenderCase(benchmark::State& state, float angle) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no offscreen windows (is there an X display?)");
    return;
  }
  scene.visualizer.MakeCurrent();
  glViewport(0, 0, 640, 560);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(19.4, 640.0 / 560.0, 10, 900);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHT0);
  glEnable(GL_TEXTURE_2D);
  scene.box.Angle(angle);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0, 0, -20);
    scene.box.Render();
    glFinish();
  }
}

void BM_RenderCase_Front30(benchmark::State& state) { RenderCase(state, 30); }
void BM_RenderCase_Back180(benchmark::State& state) { RenderCase(state, 180); }
BENCHMARK(BM_RenderCase_Front30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderCase_Back180)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateSpines_CombOver(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) return state.SkipWithError("no offscreen windows");
  scene.spines.SpineStyle(5);
  for (auto _ : state) {
    scene.spines.CreateSpines();
    glFinish();
  }
}
BENCHMARK(BM_CreateSpines_CombOver)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateBackCover_20Lines(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) return state.SkipWithError("no offscreen windows");
  std::string text;
  for (int i = 1; i <= 20; ++i)
    text +=
        std::to_string(i) + ".  A Song Called Number " + std::to_string(i) + "  3:2" + std::to_string(i % 10) + "\n";
  scene.text->GLContext().MakeCurrent();
  scene.back.SongListText(text.c_str());
  for (auto _ : state) {
    scene.back.CreateBackCover();
    glFinish();
  }
}
BENCHMARK(BM_CreateBackCover_20Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateFrontCover(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) return state.SkipWithError("no offscreen windows");
  scene.front.ArtistAlbum("Kestrel Quartet\nWinter Songs\n");
  for (auto _ : state) {
    scene.front.CreateFrontCover();
    glFinish();
  }
}
BENCHMARK(BM_CreateFrontCover)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
