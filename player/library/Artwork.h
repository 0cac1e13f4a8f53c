// Album artwork: picture bytes with their four-character format, embedded in a track's tags
// or in an image file beside it.
#pragma once

#include <string>

#include "player/library/Track.h"
#include "toolbox/MacTypes.h"

namespace TagLib {
class File;
}

namespace player {

struct Artwork {
  std::string bytes;
  OSType format = 0;  // 'JPEG', 'PNGf', 'GIFf', 'BMPf', 'TIFF'
  bool Empty() const { return bytes.empty(); }
};

// The format of picture data from its first bytes; 0 when it is no picture we know.
OSType PictureFormat(const std::string& bytes);

// The artwork file beside a track ("cover.jpg", "folder.jpg", "front.png", ...; any case), or
// an empty string.
std::string FolderArtworkPath(const std::string& trackPath);

// The embedded picture of a file that is a recognisable image (the front cover first);
// pictures that are not images are skipped with a line on standard error.
Artwork ReadEmbeddedArtwork(const std::string& trackPath);
// The same from a file TagLib has open already.
Artwork EmbeddedArtwork(TagLib::File* file, const std::string& trackPath);

// The track's artwork as the scan found it; empty when it has none or it can no longer be read.
Artwork LoadArtwork(const Track& track);

}  // namespace player
