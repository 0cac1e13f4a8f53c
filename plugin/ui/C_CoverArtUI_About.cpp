// The About window, the help page, the outside links (the maker's web page and two mails) and
// the uninstaller, which removes the plug-in's files and settings and makes the host quit.
#include <cstdio>
#include <cstring>

#include "plugin/platform/Utilities.h"
#include "plugin/ui/C_CoverArtUI.h"
#include "plugin/ui/Links.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/Folders.h"
#include "toolbox/Removal.h"
#include "toolbox/URLs.h"

namespace {

// Long enough for the help page's file URL with every byte of a long path encoded.
constexpr std::size_t kURLCapacity = 3 * 1024 + 64;

// Virtual key codes of the quit keystroke.
constexpr CGKeyCode kCommandKeyCode = 55;
constexpr CGKeyCode kQKeyCode = 12;

void Open(const char* url) { LaunchURL(url, long(std::strlen(url))); }

// What the installer put in place and what the plug-in keeps of its own, named as on the Mac:
// the bundle in the user's plug-in folder, the plug-in's application-support folder, and the
// installer's receipts.
const char* const kInstalledItems[] = {
    "~/Library/iTunes/iTunes Plug-ins/Marlivo.bundle",
    "~/Library/Application Support/Marlivo",
    "/Library/Receipts/Marlivo.pkg",
    "/Library/Receipts/Install Marlivo.pkg",
};

// Each item is removed where the user's folders keep it; an item outside them has no place here
// and is skipped.  A link inside an item is removed as a link, never followed.
void RemoveInstalledFiles() {
  for (const char* item : kInstalledItems) {
    char path[4096];
    if (!toolbox::UserFolderPath(item, path, sizeof path)) continue;
    char why[512];
    // What could not be removed is said; the rest goes, and the host quits all the same.
    if (!toolbox::RemoveItem(path, why, sizeof why)) std::fprintf(stderr, "Marlivo: uninstall: %s\n", why);
  }
}

// The bundle's help page in the user's browser, at the anchor `fragment` when it is not null.
// A bundle without the page opens nothing.
void OpenHelp(CFBundleRef bundle, const char* fragment) {
  CFURLRef page = CFBundleCopyResourceURL(bundle, CFSTR("help"), CFSTR("html"), nullptr);
  if (!page) return;
  // The path as the file system has it (UTF-8 here): a file URL encodes those bytes, so that
  // letters beyond ASCII reach the browser as they are in the folder's name.
  UInt8 path[1024];
  const bool havePath = CFURLGetFileSystemRepresentation(page, true, path, sizeof path);
  CFRelease(page);
  if (!havePath) return;
  char url[kURLCapacity];
  if (FileURLForPath(reinterpret_cast<const char*>(path), fragment, url, sizeof url)) Open(url);
}

}  // namespace

void C_CoverArtUI::EggClick() {}

void C_CoverArtUI::RenderAbout() { DisplayTime(); }

// ---- the About window ----

void C_CoverArtUI::About(bool show) {
  if (!show) {
    m_AboutWindow.Hide();
    return;
  }
  if (!m_SetUpComplete) LateSetUp();
  if (!m_LogoShown) LogoCD();
  m_AboutWindow.Show();
  m_AboutIcon.DrawOnWindow(m_AboutWindow.Port(), Point{0, 0});
  // Frames go on while the About window is open, even with the view hidden.
  m_PortSet = 1;
}

void C_CoverArtUI::AboutClick() { About(m_AboutWindow.IsHidden()); }

// ---- help and links ----

void C_CoverArtUI::Help() { OpenHelp(m_Bundle, nullptr); }

void C_CoverArtUI::HelpPrefs() { OpenHelp(m_Bundle, "preferences"); }

void C_CoverArtUI::Website() { Open(kMakerWebPage); }

void C_CoverArtUI::EmailUs() {
  char url[kURLCapacity];
  if (MailURL(kMakerFeedbackAddress, "Marlivo-2.2", nullptr, url, sizeof url)) Open(url);
}

void C_CoverArtUI::SendToAFriend() {
  char body[512];
  std::snprintf(body, sizeof body, "Marlivo is a cool way to view your iTunes music collection.\rCheck it out!\r%s",
                kMakerDownload);
  char url[kURLCapacity];
  if (MailURL("", "Marlivo-2.2 Plug-in for iTunes", body, url, sizeof url)) Open(url);
}

// ---- the uninstaller ----

void C_CoverArtUI::UnInstallClick() { ShowSheetWindow(m_UnInstallWindow.WinRef(), m_PreferencesWindow.WinRef()); }

void C_CoverArtUI::UnInstallCancel() { HideSheetWindow(m_UnInstallWindow.WinRef()); }

void C_CoverArtUI::ClearPrefsClick() {
  HideSheetWindow(m_UnInstallWindow.WinRef());
  ClearAllPreferences();
  // The host's quit sends the cleanup message, whose save would write every setting back:
  // after an uninstall there is nothing left to save.  A host that does not quit goes on with
  // the windows it has; set-up stays complete, so that no command builds them again.
  m_Uninstalled = 1;

  RemoveInstalledFiles();

  // Command-Q into the host's own event queue: the host quits as if the user had asked, after
  // this command has returned.
  CGPostKeyboardEvent(0, kCommandKeyCode, true);
  CGPostKeyboardEvent('Q', kQKeyCode, true);
  CGPostKeyboardEvent('Q', kQKeyCode, false);
  CGPostKeyboardEvent(0, kCommandKeyCode, false);
}
