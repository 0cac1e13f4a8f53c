// Relocatable memory blocks ("handles"): a pointer to a master pointer to the block.
#pragma once

#include "toolbox/MacTypes.h"

// A new handle of `size` bytes, zero-filled; null when size is negative or memory is short.
Handle NewHandle(Size size);
// A new handle holding a copy of `size` bytes at `data`.
Handle NewHandleWithData(const void* data, Size size);
void DisposeHandle(Handle h);
// The block's size in bytes; 0 for a null handle.
Size GetHandleSize(Handle h);
// Resizes the block, keeping its leading bytes; new bytes are zero. Returns noErr or memFullErr.
OSErr SetHandleSize(Handle h, Size size);
// Blocks never move here, so locking only keeps the call sites honest.
inline void HLock(Handle) {}
inline void HUnlock(Handle) {}
// The status of the last handle call: noErr, memFullErr or nilHandleErr.
OSErr MemError();

namespace toolbox {
// The number of handles made and not yet disposed of, so that tests can see who releases what.
long LiveHandleCount();
}  // namespace toolbox
