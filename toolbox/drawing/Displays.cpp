#include "toolbox/Displays.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace toolbox {
namespace {

std::vector<DisplayDescription> g_testDisplays;

// Sizes a host commonly offers below a display's native one.
const std::pair<int, int> kUsualModes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},
    {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050},
    {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

std::vector<DisplayDescription> Displays() {
  if (!g_testDisplays.empty()) return g_testDisplays;
  std::vector<DisplayDescription> out;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
  QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) {
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  for (QScreen* screen : screens) {
    DisplayDescription d;
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    d.x = g.x();
    d.y = g.y();
    d.widthPixels = int(g.width() * ratio);
    d.heightPixels = int(g.height() * ratio);
    double widthMm = screen->physicalSize().width(), heightMm = screen->physicalSize().height();
    // The resolution the desktop is set up for: its logical resolution (96 dpi on X and
    // Wayland) at its scale.
    const double logical = screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    const double desktop = logical * (ratio > 0 ? ratio : 1.0);
    // Virtual outputs (a headless compositor's, a remote desktop's) often give a millimetre a
    // pixel, which is no size at all; a screen without a size is taken at the desktop's
    // resolution, so that the case has the size it has on an ordinary screen.
    const auto millimetreAPixel = [&](int width, int height) {
      return std::lround(widthMm) == width && std::lround(heightMm) == height;
    };
    const bool sized = widthMm > 0 && heightMm > 0 && !millimetreAPixel(g.width(), g.height()) &&
                       !millimetreAPixel(d.widthPixels, d.heightPixels);
    if (!sized && d.widthPixels > 0 && d.heightPixels > 0) {
      widthMm = d.widthPixels * 25.4 / desktop;
      heightMm = d.heightPixels * 25.4 / desktop;
    } else if (ratio > 1 && d.widthPixels > 0 && d.heightPixels > 0) {
      // The plug-in sizes its case from the screen's resolution.  A desktop scaled by `ratio`
      // is made for a screen of at least the desktop's resolution: a screen is never reported
      // coarser than that, so that the case grows with the windows when the scale is set
      // higher than the screen's own resolution would ask for (or is only emulated).
      widthMm = std::min(widthMm, d.widthPixels * 25.4 / desktop);
      heightMm = std::min(heightMm, d.heightPixels * 25.4 / desktop);
    }
    d.widthMillimetres = int(widthMm + 0.5);
    d.heightMillimetres = int(heightMm + 0.5);
    out.push_back(d);
  }
  return out;
}

const DisplayDescription* Find(const std::vector<DisplayDescription>& all, CGDirectDisplayID id) {
  if (id == 0 || id > all.size()) return nullptr;
  return &all[id - 1];
}

std::vector<std::pair<int, int>> Modes(const DisplayDescription& d) {
  if (!d.modes.empty()) return d.modes;
  std::vector<std::pair<int, int>> modes;
  for (auto m : kUsualModes)
    if (m.first < d.widthPixels && m.second <= d.heightPixels) modes.push_back(m);
  modes.push_back({d.widthPixels, d.heightPixels});
  return modes;
}

// Mode dictionaries belong to the display services, which keep each one made until the
// program ends and then release them.
struct ModeCache {
  std::mutex lock;
  std::map<std::tuple<int, int, int>, CFDictionaryRef> modes;
  ~ModeCache() {
    for (auto& [key, mode] : modes) CFRelease(mode);
  }
};

CFDictionaryRef ModeDictionary(int width, int height, int bits) {
  static ModeCache cache;
  std::lock_guard<std::mutex> guard(cache.lock);
  auto& slot = cache.modes[{width, height, bits}];
  if (!slot) {
    CFMutableDictionaryRef mode = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    const std::pair<const char*, int> entries[] = {{"Width", width}, {"Height", height}, {"BitsPerPixel", bits}};
    for (auto& e : entries) {
      SInt32 v = e.second;
      CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
      CFDictionarySetValue(mode, __CFStringMakeConstantString(e.first), n);
      CFRelease(n);
    }
    slot = mode;
  }
  return slot;
}

}  // namespace

void SetDisplaysForTesting(const std::vector<DisplayDescription>& displays) { g_testDisplays = displays; }

}  // namespace toolbox

using toolbox::Displays;

CGDirectDisplayID CGMainDisplayID() { return Displays().empty() ? 0 : 1; }

CGDisplayErr CGGetActiveDisplayList(CGDisplayCount maxDisplays, CGDirectDisplayID* activeDisplays,
                                    CGDisplayCount* displayCount) {
  const auto all = Displays();
  CGDisplayCount n = 0;
  for (CGDisplayCount i = 0; i < all.size() && (activeDisplays == nullptr || i < maxDisplays); ++i) {
    if (activeDisplays) activeDisplays[i] = i + 1;
    ++n;
  }
  if (displayCount) *displayCount = n;
  return kCGErrorSuccess;
}

std::size_t CGDisplayPixelsWide(CGDirectDisplayID display) {
  const auto all = Displays();
  const auto* d = toolbox::Find(all, display);
  return d ? std::size_t(d->widthPixels) : 0;
}

std::size_t CGDisplayPixelsHigh(CGDirectDisplayID display) {
  const auto all = Displays();
  const auto* d = toolbox::Find(all, display);
  return d ? std::size_t(d->heightPixels) : 0;
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
  const auto all = Displays();
  const auto* d = toolbox::Find(all, display);
  if (!d) return CGRect{{0, 0}, {0, 0}};
  return CGRect{{double(d->x), double(d->y)}, {double(d->widthPixels), double(d->heightPixels)}};
}

CFDictionaryRef CGDisplayBestModeForParameters(CGDirectDisplayID display, std::size_t bitsPerPixel, std::size_t width,
                                               std::size_t height, boolean_t* exactMatch) {
  if (exactMatch) *exactMatch = 0;
  const auto all = Displays();
  const auto* d = toolbox::Find(all, display);
  if (!d) return nullptr;
  const auto modes = toolbox::Modes(*d);
  const std::pair<int, int>* best = nullptr;
  for (const auto& m : modes)
    if (std::size_t(m.first) == width && std::size_t(m.second) == height) {
      if (exactMatch) *exactMatch = 1;
      return toolbox::ModeDictionary(m.first, m.second, int(bitsPerPixel));
    }
  for (const auto& m : modes)
    if (std::size_t(m.first) >= width && std::size_t(m.second) >= height &&
        (!best || long(m.first) * m.second < long(best->first) * best->second))
      best = &m;
  if (!best)
    for (const auto& m : modes)
      if (!best || long(m.first) * m.second > long(best->first) * best->second) best = &m;
  return best ? toolbox::ModeDictionary(best->first, best->second, int(bitsPerPixel)) : nullptr;
}

CFDictionaryRef CGDisplayCurrentMode(CGDirectDisplayID display) {
  const auto all = Displays();
  const auto* d = toolbox::Find(all, display);
  return d ? toolbox::ModeDictionary(d->widthPixels, d->heightPixels, 32) : nullptr;
}

io_service_t CGDisplayIOServicePort(CGDirectDisplayID display) {
  const auto all = Displays();
  const auto* d = toolbox::Find(all, display);
  return d && d->hasService ? io_service_t(display) : 0;
}

CFDictionaryRef IODisplayCreateInfoDictionary(io_service_t service, OptionBits) {
  const auto all = Displays();
  const auto* d = toolbox::Find(all, CGDirectDisplayID(service));
  if (!d || !d->hasService || !d->hasInformation) return nullptr;
  CFMutableDictionaryRef info = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  const std::pair<const char*, int> entries[] = {{"DisplayHorizontalImageSize", d->widthMillimetres},
                                                 {"DisplayVerticalImageSize", d->heightMillimetres}};
  for (auto& e : entries) {
    SInt32 v = e.second;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
    CFDictionarySetValue(info, __CFStringMakeConstantString(e.first), n);
    CFRelease(n);
  }
  return info;
}
