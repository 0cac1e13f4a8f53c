// The desktop's URL service is Qt's: QDesktopServices starts the user's preferred application
// for the URL's scheme (xdg-open on a Linux desktop) and does not wait for it.
#include "toolbox/URLs.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstdio>
#include <utility>

namespace {

toolbox::URLService& Service() {
  static toolbox::URLService service;
  return service;
}

// A scheme (a letter, then letters, digits, "+", "-" or "."), a colon, and at least one more
// character; every character printable ASCII other than the space.
bool IsURLText(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7F) return false;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  const auto isAlpha = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAlpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

OSStatus LaunchURL(const char* data, long length) {
  const std::string text = data && length > 0 ? std::string(data, std::size_t(length)) : std::string();
  if (!IsURLText(text)) {
    std::fprintf(stderr, "LaunchURL: not a URL, nothing opened (%ld bytes)\n", length > 0 ? length : 0L);
    return kURLInvalidErr;
  }
  if (Service()) return Service()(text) ? OSStatus(noErr) : OSStatus(kURLServiceUnavailableErr);
  const QUrl url(QString::fromLatin1(text.data(), int(text.size())), QUrl::StrictMode);
  if (!url.isValid()) {
    std::fprintf(stderr, "LaunchURL: not a URL, nothing opened: %s\n", text.c_str());
    return kURLInvalidErr;
  }
  if (!QDesktopServices::openUrl(url)) {
    std::fprintf(stderr, "LaunchURL: the desktop could not open %s\n", text.c_str());
    return kURLServiceUnavailableErr;
  }
  return noErr;
}

namespace toolbox {

void SetURLService(URLService service) { Service() = std::move(service); }

}  // namespace toolbox
