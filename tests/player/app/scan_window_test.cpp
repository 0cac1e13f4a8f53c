// The player's window while the library scan runs: it shows and draws before the scan ends,
// its top bar says how far the scan is, and albums join the library (and start playing) as
// the scan reads them.  The scan is held on its thread before the second album's first file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QWindow>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "player/app/MainWindow.h"
#include "player/app/PlayerApp.h"
#include "player/library/LibraryScan.h"
#include "tests/support/ConfigFolder.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class ScanWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    root = library.path().toStdString();
    for (const char* album : {"Mira Holm/Paper Satellites", "Orla Finch/Untitled Sketches"}) {
      fs::create_directories(root + "/" + album);
      for (const auto& entry : fs::directory_iterator(testsupport::SourceDir() + "/demo/" + album))
        fs::copy_file(entry.path(), root + "/" + album + "/" + entry.path().filename().string());
    }
    player::LibraryScan::SetBeforeFileHook([this](std::size_t index, const std::string&) {
      if (index != 3) return;
      std::unique_lock<std::mutex> lock(mutex);
      held = true;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    });
    player::Options options;
    options.plugin = testsupport::BuildDir() + "/MarlivoGLTest.bundle";
    options.library = root;
    options.width = 480;
    options.height = 270;
    app = std::make_unique<player::PlayerApp>(options);
    ASSERT_TRUE(app->Start()) << app->error();
    window = std::make_unique<player::MainWindow>(*app);
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    app->session().PlayWhenTracksArrive();
  }
  void TearDown() override {
    Release();
    window.reset();
    app.reset();
    player::LibraryScan::SetBeforeFileHook(nullptr);
  }
  void WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return held; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }
  // Frames until `done`, at most `frames` of them.
  template <typename Done>
  bool FramesUntil(Done done, int frames = 3000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      window->Frame(1000000 / 120);
      QCoreApplication::processEvents();
    }
    return done();
  }
  QLabel* ScanLabel() { return window->findChild<QLabel*>("scanProgress"); }

  testsupport::ScopedConfigFolder config{"scan_window"};
  QTemporaryDir library;
  std::string root;
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false, released = false;
  std::unique_ptr<player::PlayerApp> app;
  std::unique_ptr<player::MainWindow> window;
};

TEST_F(ScanWindowTest, DrawsAndPlaysTheFirstAlbumWhileTheScanRunsThenTakesTheRest) {
  WaitUntilHeld();
  ASSERT_TRUE(FramesUntil(
      [this] { return app->playback().current() != nullptr && !app->session().scan()->progress().listing; }));
  window->Frame(1000000 / 120);  // the top bar as of the end of the listing
  // The scan is still held before its fourth file: the window has drawn and the first album
  // plays all the same.
  EXPECT_TRUE(app->session().scanning());
  EXPECT_GT(app->visualizer().swapCount(), 0u);
  EXPECT_EQ(app->playback().current()->title, "Paper Satellites");
  EXPECT_EQ(app->playback().library().albums.size(), 1u);
  QLabel* label = ScanLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisibleTo(window.get()));
  EXPECT_EQ(label->text().toStdString(), "Reading the library\u2026 3 of 6 files");

  Release();
  ASSERT_TRUE(FramesUntil([this] { return !app->session().scanning(); }));
  EXPECT_EQ(app->playback().library().albums.size(), 2u);
  EXPECT_EQ(app->playback().queueSize(), 6u);
  EXPECT_EQ(app->playback().current()->title, "Paper Satellites") << "the playing track goes on";
  EXPECT_FALSE(label->isVisibleTo(window.get()));
}

}  // namespace
