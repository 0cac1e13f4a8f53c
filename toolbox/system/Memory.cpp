// Handles are a master pointer followed by the block's size, so GetHandleSize needs no table.
#include "toolbox/Memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct HandleHeader {
  char* block;  // the master pointer: *handle
  Size size;
};

// Of the calling thread (pictures decode on threads of their own and read handles' sizes).
thread_local OSErr g_memError = noErr;
long g_liveHandles = 0;

HandleHeader* Header(Handle h) { return reinterpret_cast<HandleHeader*>(h); }

}  // namespace

Handle NewHandle(Size size) {
  if (size < 0) {
    g_memError = memFullErr;
    return nullptr;
  }
  auto* header = new (std::nothrow) HandleHeader{nullptr, size};
  if (!header) {
    g_memError = memFullErr;
    return nullptr;
  }
  // One extra byte keeps a zero-sized block addressable.
  header->block = static_cast<char*>(std::calloc(std::size_t(size) + 1, 1));
  if (!header->block) {
    delete header;
    g_memError = memFullErr;
    return nullptr;
  }
  g_memError = noErr;
  ++g_liveHandles;
  return &header->block;
}

Handle NewHandleWithData(const void* data, Size size) {
  Handle h = NewHandle(size);
  if (h && size > 0 && data) std::memcpy(*h, data, std::size_t(size));
  return h;
}

void DisposeHandle(Handle h) {
  if (!h) {
    g_memError = nilHandleErr;
    return;
  }
  HandleHeader* header = Header(h);
  std::free(header->block);
  delete header;
  --g_liveHandles;
  g_memError = noErr;
}

Size GetHandleSize(Handle h) {
  if (!h) {
    g_memError = nilHandleErr;
    return 0;
  }
  g_memError = noErr;
  return Header(h)->size;
}

OSErr SetHandleSize(Handle h, Size size) {
  if (!h) return g_memError = nilHandleErr;
  if (size < 0) return g_memError = memFullErr;
  HandleHeader* header = Header(h);
  auto* block = static_cast<char*>(std::realloc(header->block, std::size_t(size) + 1));
  if (!block) return g_memError = memFullErr;
  if (size > header->size) std::memset(block + header->size, 0, std::size_t(size - header->size) + 1);
  header->block = block;
  header->size = size;
  return g_memError = noErr;
}

OSErr MemError() { return g_memError; }

namespace toolbox {
long LiveHandleCount() { return g_liveHandles; }
}  // namespace toolbox
