// Opening a URL (a web page, a new mail, a local file) in the user's preferred application for
// it, through the desktop's URL service, without waiting for that application.  A host or a
// test can put its own service in place of the desktop's and see each URL handed over.
#pragma once

#include <functional>
#include <string>

#include "toolbox/MacTypes.h"

enum : OSStatus {
  kURLInvalidErr = -30770,            // the text is not a URL
  kURLServiceUnavailableErr = -30771  // the service refused the URL or is not there
};

// Hands the URL, `length` bytes of text, to the URL service and returns at once.  The text must
// already be a URL: a scheme, a colon, and printable ASCII without spaces (characters outside
// that are percent-encoded by the caller).  kURLInvalidErr, with a line on standard error, for
// anything else; kURLServiceUnavailableErr when the service refuses it.
OSStatus LaunchURL(const char* data, long length);

namespace toolbox {

// The service LaunchURL hands URLs to: true when it took the URL.  An empty function brings
// back the desktop's own service.
using URLService = std::function<bool(const std::string& url)>;
void SetURLService(URLService service);

}  // namespace toolbox
