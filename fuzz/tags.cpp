// The player's tag reading for one kind of file (FUZZ_TAG_EXTENSION): the input is written as
// such a file, alone in a folder of its own, and read as the library scan reads it: its tags,
// audio properties and embedded artwork, the track record the plug-in gets, the artwork again.
#include "player/library/Artwork.h"
#include "player/library/LibraryScanner.h"
#include "player/library/TrackInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when there is a /dev/shm, so that a million writes cost little.
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
  std::string folder = base + "/marlivo-fuzz-tags-XXXXXX";
  if (!mkdtemp(folder.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_path = folder + "/track" FUZZ_TAG_EXTENSION;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(g_path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  player::Track track;
  player::FolderArtworkCache folders;
  // What the scan keeps of a readable file, and the artwork read again when a track starts.
  if (player::ReadTrack(g_path, &track, &folders)) {
    ITTrackInfo info;
    player::FillTrackInfo(track, &info);
    const player::Artwork artwork = player::LoadArtwork(track);
    player::PictureFormat(artwork.bytes);
  }
  return 0;
}
