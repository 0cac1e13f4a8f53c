// Writes tags and one front-cover picture into an audio file, the way each format keeps them:
// FLAC picture blocks, Xiph picture comments (Ogg Vorbis and Opus), ID3v2 APIC frames (MP3)
// and MP4 'covr' items (M4A).  Used by generate.sh for the demo library.
//
//   demo-tagger FILE [--picture IMAGE] KEY=VALUE ...
//
// KEY is a tag property name (TITLE, ARTIST, ALBUM, ALBUMARTIST, DATE, GENRE, COMPOSER,
// TRACKNUMBER, TRACKTOTAL, DISCNUMBER, COMPILATION, LYRICS); VALUE is UTF-8.  A VALUE of
// @PATH reads the text from a file.
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TagLib::FLAC::Picture* XiphPicture(const TagLib::ByteVector& data, const std::string& mime) {
  auto* picture = new TagLib::FLAC::Picture;
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setMimeType(mime);
  picture->setDescription("Front");
  picture->setData(data);
  return picture;
}

bool AddPicture(const std::string& path, const std::string& image) {
  std::string bytes = ReadFile(image);
  if (bytes.empty()) return false;
  TagLib::ByteVector data(bytes.data(), unsigned(bytes.size()));
  bool png = EndsWith(image, ".png");
  std::string mime = png ? "image/png" : "image/jpeg";
  if (EndsWith(path, ".flac")) {
    TagLib::FLAC::File f(path.c_str());
    f.addPicture(XiphPicture(data, mime));
    return f.save();
  }
  if (EndsWith(path, ".ogg")) {
    TagLib::Ogg::Vorbis::File f(path.c_str());
    f.tag()->addPicture(XiphPicture(data, mime));
    return f.save();
  }
  if (EndsWith(path, ".opus")) {
    TagLib::Ogg::Opus::File f(path.c_str());
    f.tag()->addPicture(XiphPicture(data, mime));
    return f.save();
  }
  if (EndsWith(path, ".mp3")) {
    TagLib::MPEG::File f(path.c_str());
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setMimeType(mime);
    frame->setPicture(data);
    f.ID3v2Tag(true)->addFrame(frame);
    return f.save(TagLib::MPEG::File::ID3v2);
  }
  if (EndsWith(path, ".m4a")) {
    TagLib::MP4::File f(path.c_str());
    TagLib::MP4::CoverArtList list;
    list.append(TagLib::MP4::CoverArt(png ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG, data));
    f.tag()->setItem("covr", TagLib::MP4::Item(list));
    return f.save();
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: demo-tagger FILE [--picture IMAGE] KEY=VALUE ...\n");
    return 2;
  }
  std::string path = argv[1];
  std::string picture;
  TagLib::PropertyMap properties;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--picture" && i + 1 < argc) {
      picture = argv[++i];
      continue;
    }
    std::size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "demo-tagger: %s: not KEY=VALUE\n", arg.c_str());
      return 2;
    }
    std::string value = arg.substr(eq + 1);
    if (!value.empty() && value[0] == '@') value = ReadFile(value.substr(1));
    properties[arg.substr(0, eq)].append(TagLib::String(value, TagLib::String::UTF8));
  }
  {
    TagLib::FileRef ref(path.c_str());
    if (ref.isNull()) {
      std::fprintf(stderr, "demo-tagger: %s: cannot open\n", path.c_str());
      return 1;
    }
    TagLib::PropertyMap rejected = ref.file()->setProperties(properties);
    if (!rejected.isEmpty())
      std::fprintf(stderr, "demo-tagger: %s: not stored: %s\n", path.c_str(), rejected.toString().toCString(true));
    if (!ref.save()) {
      std::fprintf(stderr, "demo-tagger: %s: cannot save\n", path.c_str());
      return 1;
    }
  }
  if (!picture.empty() && !AddPicture(path, picture)) {
    std::fprintf(stderr, "demo-tagger: %s: cannot add the picture %s\n", path.c_str(), picture.c_str());
    return 1;
  }
  return 0;
}
