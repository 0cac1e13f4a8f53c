// Removing a file or a folder with everything in it, without ever following a symbolic link:
// a link met on the way (the item itself included) is removed as a link, and what it points to
// is left alone, so that a removal stays inside the folder it was given.
#pragma once

#include <cstddef>
#include <string>

namespace toolbox {

// Removes the item at `path` (an absolute path): a file or a link is unlinked, a folder is
// emptied depth first and then removed.  Folders are entered through handles opened without
// following links, so an item that is turned into a link while the removal runs is not followed
// either.  True when nothing is left at the path (also when nothing was there); false, with the
// first reason in `why` (when given), when something could not be removed, in which case the
// rest is still removed as far as it can be.
bool RemoveItem(const std::string& path, std::string* why = nullptr);
// The same for callers with fixed buffers: the reason, cut to fit, in `why` (`whyCapacity`
// bytes with its NUL) when given.
bool RemoveItem(const char* path, char* why, std::size_t whyCapacity);

}  // namespace toolbox
