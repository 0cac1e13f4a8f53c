// The window layer's costs: one Carbon mouse event through a window's handlers, window-system
// mouse input turned into that event, a whole fade at the default step on a shown window, and
// saving a full set of preferences.
// Run by hand: xvfb-run -a build/bench/window_events_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "plugin/platform/C_Preferences.h"
#include "plugin/platform/C_Window.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/Preferences.h"

namespace {

IBNibRef OptionsNib() {
  static IBNibRef nib = [] {
    const std::string path = std::string(MARLIVO_BUILD_DIR) + "/Marlivo.bundle";
    CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    IBNibRef made = nullptr;
    CreateNibReferenceWithCFBundle(bundle, CFSTR("Options"), &made);
    return made;
  }();
  return nib;
}

OSStatus PassOn(EventHandlerCallRef, EventRef, void*) { return eventNotHandledErr; }

void BM_CarbonMouseEventThroughAWindow(benchmark::State& state) {
  C_Window window;
  window.LoadFromNib(OptionsNib(), "Options");
  const EventTypeSpec type{kEventClassMouse, kEventMouseDown};
  EventHandlerRef app = nullptr;
  InstallApplicationEventHandler(PassOn, 1, &type, nullptr, &app);
  for (auto _ : state) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, 0, &event);
    const WindowPartCode part = inContent;
    const HIPoint at{10, 20};
    const UInt32 modifiers = 0;
    SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof at, &at);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    benchmark::DoNotOptimize(SendEventToEventTarget(event, GetWindowEventTarget(window.WinRef())));
    ReleaseEvent(event);
  }
  RemoveEventHandler(app);
  DisposeWindow(window.WinRef());
}
BENCHMARK(BM_CarbonMouseEventThroughAWindow);

void BM_WindowSystemMouseMoveToHandlers(benchmark::State& state) {
  C_Window window;
  window.LoadFromNib(OptionsNib(), "Options");
  window.Show();
  QWidget* widget = toolbox::WindowWidget(window.WinRef());
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  QWindow* handle = widget->windowHandle();
  double x = 10;
  for (auto _ : state) {
    x = x > 200 ? 10 : x + 1;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 30), QPointF(x, 30), handle->mapToGlobal(QPointF(x, 30)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
  }
  DisposeWindow(window.WinRef());
}
BENCHMARK(BM_WindowSystemMouseMoveToHandlers);

// The whole blocking fade with the initial step of 0.0001: 10,000 alpha steps.
void BM_FadeInAtTheInitialStep(benchmark::State& state) {
  C_Window window;
  window.LoadFromNib(OptionsNib(), "Options");
  window.Show();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  for (auto _ : state) window.FadeIn();
  DisposeWindow(window.WinRef());
}
BENCHMARK(BM_FadeInAtTheInitialStep)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the plug-in's cleanup writes: 60 integer keys, then one synchronise.
void BM_SaveSixtyPreferences(benchmark::State& state) {
  const std::string folder = std::string(MARLIVO_BUILD_DIR) + "/bench-output/config";
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  toolbox::ForgetPreferences();
  C_Preferences prefs;
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < 60; ++i) prefs.Write(("Key" + std::to_string(i)).c_str(), round + i, true);
    prefs.Save();
  }
}
BENCHMARK(BM_SaveSixtyPreferences)->Unit(benchmark::kMicrosecond);

}  // namespace
