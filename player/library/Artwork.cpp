// Reading artwork: each tag format keeps its pictures its own way (FLAC picture blocks, Xiph
// picture comments, ID3v2 APIC frames, MP4 'covr' items).
#include "player/library/Artwork.h"

#include "player/library/BoundedStream.h"
#include "player/library/LibraryScanner.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace player {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

struct Candidate {
  std::string bytes;
  bool front = false;
};

// The front cover when there is one, else the first picture that is an image.
Artwork Choose(const std::vector<Candidate>& candidates, const std::string& path) {
  Artwork best;
  bool bestFront = false;
  bool reported = false;
  for (const Candidate& c : candidates) {
    OSType format = PictureFormat(c.bytes);
    if (format == 0) {
      if (!reported)
        std::fprintf(stderr, "marlivo-player: %s: an embedded picture is not an image we can read; skipped\n",
                     path.c_str());
      reported = true;
      continue;
    }
    if (best.Empty() || (c.front && !bestFront)) {
      best.bytes = c.bytes;
      best.format = format;
      bestFront = c.front;
    }
  }
  return best;
}

std::string Bytes(const TagLib::ByteVector& v) { return std::string(v.data(), v.size()); }

void FromXiph(TagLib::Ogg::XiphComment* tag, std::vector<Candidate>& out) {
  if (!tag) return;
  for (TagLib::FLAC::Picture* p : tag->pictureList())
    out.push_back({Bytes(p->data()), p->type() == TagLib::FLAC::Picture::FrontCover});
}

}  // namespace

OSType PictureFormat(const std::string& b) {
  auto starts = [&](const char* magic, std::size_t n) { return b.size() >= n && b.compare(0, n, magic, n) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return FOUR_CHAR_CODE("JPEG");
  if (starts("\x89PNG\r\n\x1A\n", 8)) return FOUR_CHAR_CODE("PNGf");
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return FOUR_CHAR_CODE("GIFf");
  if (starts("BM", 2) && b.size() > 26) return FOUR_CHAR_CODE("BMPf");
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return FOUR_CHAR_CODE("TIFF");
  return 0;
}

std::string FolderArtworkPath(const std::string& trackPath) {
  static const char* const kNames[] = {"cover", "folder", "front", "album", "albumart"};
  static const char* const kTypes[] = {".jpg", ".jpeg", ".png", ".gif", ".bmp"};
  std::error_code ec;
  fs::path folder = fs::path(trackPath).parent_path();
  // Collect the candidates by lower-case name, then pick by the order of the lists above.
  std::vector<std::pair<std::string, std::string>> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    found.emplace_back(Lower(it->path().filename().string()), it->path().string());
  }
  for (const char* name : kNames)
    for (const char* type : kTypes)
      for (const auto& [lower, full] : found)
        if (lower == std::string(name) + type) return full;
  return {};
}

Artwork EmbeddedArtwork(TagLib::File* file, const std::string& path) {
  std::vector<Candidate> candidates;
  if (!file || !file->isValid()) return {};
  // Each format keeps its pictures its own way.
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    for (TagLib::FLAC::Picture* p : flac->pictureList())
      candidates.push_back({Bytes(p->data()), p->type() == TagLib::FLAC::Picture::FrontCover});
    if (candidates.empty() && flac->hasXiphComment()) FromXiph(flac->xiphComment(false), candidates);
  } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
    FromXiph(vorbis->tag(), candidates);
  } else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
    FromXiph(opus->tag(), candidates);
  } else if (auto* oggFlac = dynamic_cast<TagLib::Ogg::FLAC::File*>(file)) {
    FromXiph(oggFlac->tag(), candidates);
  } else if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    if (mpeg->hasID3v2Tag()) {
      for (TagLib::ID3v2::Frame* frame : mpeg->ID3v2Tag()->frameList("APIC")) {
        auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (pic)
          candidates.push_back({Bytes(pic->picture()), pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover});
      }
    }
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
    if (mp4->tag() && mp4->tag()->contains("covr"))
      for (const TagLib::MP4::CoverArt& art : mp4->tag()->item("covr").toCoverArtList())
        candidates.push_back({Bytes(art.data()), true});
  }
  return Choose(candidates, path);
}

Artwork ReadEmbeddedArtwork(const std::string& path) {
  // The file may have changed since the scan: it is read within the same bounds again.
  if (!LooksLikeAudio(path, nullptr)) return {};
  const ReadLimits limits;
  BoundedStream stream(path, limits.bytes, limits.reads, limits.milliseconds, nullptr);
  TagLib::FileRef ref(&stream, false);
  if (ref.isNull() || stream.stopped() != BoundedStream::Stop::None) return {};
  Artwork art = EmbeddedArtwork(ref.file(), path);
  if (stream.stopped() != BoundedStream::Stop::None) return {};
  return art;
}

Artwork LoadArtwork(const Track& track) {
  if (track.artwork == ArtworkSource::Embedded) return ReadEmbeddedArtwork(track.path);
  if (track.artwork != ArtworkSource::FolderFile) return {};
  std::ifstream in(track.artworkPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "marlivo-player: %s: cannot read the artwork file\n", track.artworkPath.c_str());
    return {};
  }
  Artwork art;
  art.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  art.format = PictureFormat(art.bytes);
  if (art.format == 0) {
    std::fprintf(stderr, "marlivo-player: %s: not an image we can read; no artwork\n", track.artworkPath.c_str());
    return {};
  }
  return art;
}

}  // namespace player
