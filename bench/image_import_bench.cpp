// Importing album artwork: a 600 x 600 JPEG from a memory handle into a 1024 x 1024 image
// (decode and scale), and on into a texture with software-built mipmaps, as the case does.
// Needs a display for the GL context (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "plugin/imaging/C_Texture.h"
#include "toolbox/AGL.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/Memory.h"

namespace {

Handle g_Artwork = nullptr;

QByteArray ArtworkJpeg() {
  QImage cover(600, 600, QImage::Format_RGB32);
  QPainter painter(&cover);
  QLinearGradient gradient(0, 0, 600, 600);
  gradient.setColorAt(0, QColor(250, 170, 40));
  gradient.setColorAt(1, QColor(30, 20, 120));
  painter.fillRect(cover.rect(), gradient);
  for (int i = 0; i < 40; ++i) {
    painter.setBrush(QColor((i * 53) % 256, (i * 97) % 256, (i * 31) % 256));
    painter.drawEllipse(QPoint((i * 137) % 600, (i * 71) % 600), 30 + i % 50, 20 + i % 40);
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.write(cover);
  return bytes;
}

void BM_DecodeIntoImage(benchmark::State& state) {
  C_Image image;
  for (auto _ : state) {
    image.Load(FOUR_CHAR_CODE("JPEG"), g_Artwork);
    if (!image.IsGood() || image.Width() != 1024) state.SkipWithError("import failed");
  }
}

void BM_ImportIntoMipmappedTexture(benchmark::State& state) {
  C_Texture::SoftMipMap(true);
  C_Texture texture;
  for (auto _ : state) {
    texture.Load(FOUR_CHAR_CODE("JPEG"), g_Artwork, 0);
    glFinish();
    if (!texture.Image()->IsGood() || texture.Quality() != 4) state.SkipWithError("import failed");
  }
  texture.DeleteIf();
}

BENCHMARK(BM_DecodeIntoImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportIntoMipmappedTexture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  int qtArgc = 1;
  char name[] = "image_import_bench";
  char* qtArgv[] = {name, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  const GLint attributes[] = {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_DEPTH_SIZE, 16, AGL_NONE};
  AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
  AGLContext context = aglCreateContext(format, nullptr);
  aglDestroyPixelFormat(format);
  if (!context) {
    std::fprintf(stderr, "image_import_bench: no GL context (run it under xvfb-run)\n");
    return 1;
  }
  CGrafPtr port = toolbox::NewWindowPort(64, 64);
  aglSetDrawable(context, port);
  aglSetCurrentContext(context);
  C_Texture::MaxTextureSize(2048);

  const QByteArray jpeg = ArtworkJpeg();
  g_Artwork = NewHandleWithData(jpeg.constData(), Size(jpeg.size()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DisposeHandle(g_Artwork);
  aglSetCurrentContext(nullptr);
  aglDestroyContext(context);
  toolbox::DisposeWindowPort(port);
  return 0;
}
