// Running the real player with the real bundle for the end-to-end tests of the plug-in's menu,
// options panel, toolbar and uninstaller: a home, configuration and data folder of the test's
// own, URLs logged instead of opened, the settings file read back, and frames measured.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "toolbox/CoreFoundation.h"
#include "toolbox/Preferences.h"

namespace uie2e {

// The folders one run of the player sees: everything under `root`, named by the test.
struct Folders {
  std::string root, home, config, data, captures, urlLog;
};

inline Folders MakeFolders(const std::string& name, const std::string& homeName = "home") {
  Folders f;
  f.root = testsupport::FreshDir("ui-e2e/" + name);
  f.home = f.root + "/" + homeName;
  f.config = f.home + "/.config";
  f.data = f.home + "/.local/share";
  f.captures = f.root + "/frames";
  f.urlLog = f.root + "/urls.txt";
  for (const std::string& dir : {f.home, f.config, f.data, f.captures}) QDir().mkpath(QString::fromStdString(dir));
  return f;
}

// The player, headless at `width` x `height` on the demo library, running `scenario` (the text of
// a scenario file) with the folders' home, settings and data.
inline testsupport::ProcessResult RunScenario(const Folders& f, const std::string& scenario, const std::string& plugin,
                                              int width = 480, int height = 320, int timeoutMs = 240000) {
  const std::string file = f.root + "/scenario.txt";
  QFile out(QString::fromStdString(file));
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(scenario.data(), qint64(scenario.size()));
  out.close();
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", QString::fromStdString(f.home));
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(f.config));
  environment.insert("XDG_DATA_HOME", QString::fromStdString(f.data));
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  process.setProcessEnvironment(environment);
  const QStringList arguments = {"--headless",
                                 "--size",
                                 QString("%1x%2").arg(width).arg(height),
                                 "--plugin",
                                 QString::fromStdString(plugin),
                                 "--capture",
                                 QString::fromStdString(f.captures),
                                 "--url-log",
                                 QString::fromStdString(f.urlLog),
                                 "--scenario",
                                 QString::fromStdString(file)};
  process.start(QString::fromStdString(testsupport::BuildDir() + "/marlivo-player"), arguments);
  return testsupport::FinishProcess(process, "marlivo-player", timeoutMs);
}

// The plug-in's stored setting `name` ("Layout" for "Marlivo:Layout") in the player's settings
// under `config`, as the next run of the player reads it; `present` says whether it is there.
inline int StoredSetting(const std::string& config, const char* name, bool* present = nullptr) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  toolbox::ForgetPreferences();
  const std::string key = std::string("Marlivo:") + name;
  CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
  Boolean valid = false;
  const CFIndex value = CFPreferencesGetAppIntegerValue(k, CFSTR("marlivo-player"), &valid);
  CFRelease(k);
  toolbox::ForgetPreferences();
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (present) *present = valid;
  return int(value);
}

inline QImage Capture(const Folders& f, const std::string& name) {
  return QImage(QString::fromStdString(f.captures + "/" + name));
}

// The lines of the URL log.
inline std::vector<std::string> LoggedURLs(const Folders& f) {
  std::vector<std::string> urls;
  QFile file(QString::fromStdString(f.urlLog));
  if (!file.open(QIODevice::ReadOnly)) return urls;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) urls.push_back(line.toStdString());
  return urls;
}

// How different two frames are: the mean difference per channel (0 ... 255).
inline double Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  long n = 0;
  for (int y = 0; y < a.height(); y += 2)
    for (int x = 0; x < a.width(); x += 2) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      n += 3;
    }
  return n ? sum / double(n) : 255;
}

// The box of the pixels that are not the black background, within `area`; empty when none.
inline QRect LitBox(const QImage& frame, QRect area = QRect()) {
  if (area.isNull()) area = frame.rect();
  int x0 = area.right() + 1, y0 = area.bottom() + 1, x1 = -1, y1 = -1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = frame.pixel(x, y);
      if (qRed(p) + qGreen(p) + qBlue(p) < 60) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The horizontal centre of the lit pixels, weighted by how bright they are.
inline double LitCentreX(const QImage& frame) {
  double sum = 0, weight = 0;
  for (int y = 0; y < frame.height(); y += 2)
    for (int x = 0; x < frame.width(); x += 2) {
      const double w = qGray(frame.pixel(x, y));
      sum += w * x;
      weight += w;
    }
  return weight > 0 ? sum / weight : frame.width() / 2.0;
}

}  // namespace uie2e
