// The user's folders that the Mac keeps under the home folder, each mapped once to the XDG base
// directory where a Linux desktop keeps such things, so that the player, the installer and the
// plug-in's uninstaller agree on where Marlivo lives.
//
//   ~/Library/iTunes/iTunes Plug-ins     $XDG_DATA_HOME/marlivo-player/plug-ins
//   ~/Library/Application Support        $XDG_DATA_HOME
//
// $XDG_DATA_HOME is ~/.local/share when it is unset, empty or not an absolute path (the XDG
// base directory rules).  Nothing else under ~/Library has a place here, nor do paths outside
// the home such as the installer receipts in /Library/Receipts: nothing writes receipts here.
#pragma once

#include <cstddef>
#include <string>

namespace toolbox {

// The two mapped folders, named as on the Mac, relative to the home folder.
constexpr char kPlugInsFolderName[] = "Library/iTunes/iTunes Plug-ins";
constexpr char kApplicationSupportFolderName[] = "Library/Application Support";

// Where a path of the home folder, written as on the Mac, lives here.  The path may start with
// "~/", with the home folder ($HOME) or with neither: "Library/iTunes/iTunes Plug-ins/Marlivo.bundle"
// and "$HOME/Library/Application Support/Marlivo" both work.  False, with an empty `path`,
// when the path lies in no mapped folder, has a "." or ".." component, no home or data folder
// is known, or the result does not fit in `pathSize` bytes.  Nothing is created.
bool UserFolderPath(const char* macPath, char* path, std::size_t pathSize);
// The same as text; empty on failure.
std::string UserFolderPath(const std::string& macPath);

// The per-user folder for sockets and other files that live as long as the login: a valid
// $XDG_RUNTIME_DIR (absolute, a folder of this user that nobody else may enter), else
// /tmp/marlivo-UID, made for this user alone when it is missing.  Empty, with the reason in
// `why` (when given), when neither can be used safely.
std::string UserRuntimeFolder(std::string* why = nullptr);

// The user's documents folder (the desktop's XDG_DOCUMENTS_DIR, else ~/Documents), made when it
// is missing; empty when there is no home folder or it cannot be made.
std::string UserDocumentsFolder();

}  // namespace toolbox
