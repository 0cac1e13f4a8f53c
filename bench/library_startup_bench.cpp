// The player's start-up on a large library and on a hostile one: how long until the first frame
// (the visualizer shown and drawn), until the first album is played to the plug-in (in a window
// that is when its sound starts; its case swings in from there), how long the scan takes, and
// the run's peak resident memory.  The libraries are made once into a folder of their own (kept for
// later runs): 50 000 tiny tagged MP3 tracks in albums of ten, and 5 000 hostile files (text,
// random bytes and empty files named as audio, tracks with oversized tags and pictures, sparse
// files of 256 MB and 4 GB).  The player runs in a window, so run it under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/library_startup_bench [--tracks N]
//       [--hostile N] [--large 0] [--folder DIR] [--player PATH]
// --large 0 leaves the sparse files out of the hostile library (a player that reads them whole
// takes most of an hour over the 4 GB one); --player runs another build of the player.
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The MPEG frames of the tests' untagged three-second track, without its small ID3v2 tag.
std::string TemplateAudio() {
  std::string bytes = ReadAll(MARLIVO_SOURCE_DIR "/tests/data/library/damaged/untagged.mp3");
  if (bytes.size() > 10 && bytes.compare(0, 3, "ID3") == 0) {
    const std::size_t size = (std::size_t(bytes[6] & 0x7F) << 21) | (std::size_t(bytes[7] & 0x7F) << 14) |
                             (std::size_t(bytes[8] & 0x7F) << 7) | std::size_t(bytes[9] & 0x7F);
    bytes.erase(0, 10 + size);
  }
  return bytes;
}

void AddText(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id, 4), TagLib::String::UTF8);
  frame->setText(TagLib::String(text, TagLib::String::UTF8));
  tag.addFrame(frame);
}

std::string Render(TagLib::ID3v2::Tag& tag) {
  const TagLib::ByteVector v = tag.render();
  return std::string(v.data(), v.size());
}

// A tagged track; `cut` bytes less of audio give the tracks lengths of their own.
std::string Track(const std::string& audio, const std::string& title, const std::string& artist,
                  const std::string& album, int number, std::size_t cut) {
  TagLib::ID3v2::Tag tag;
  AddText(tag, "TIT2", title);
  AddText(tag, "TPE1", artist);
  AddText(tag, "TALB", album);
  AddText(tag, "TRCK", std::to_string(number) + "/10");
  AddText(tag, "TDRC", "2020");
  return Render(tag) + audio.substr(0, audio.size() - std::min(cut, audio.size() / 2));
}

void MakeTracks(const fs::path& dir, int count, const std::string& audio) {
  for (int i = 0; i < count; ++i) {
    const int album = i / 10, number = i % 10 + 1;
    char folder[64], file[64];
    std::snprintf(folder, sizeof folder, "Artist %04d/Album %05d", album / 10, album);
    std::snprintf(file, sizeof file, "%02d Track %d.mp3", number, i);
    WriteAll(dir / folder / file, Track(audio, "Track " + std::to_string(i), "Artist " + std::to_string(album / 10),
                                        "Album " + std::to_string(album), number, std::size_t(i % 40) * 20));
  }
}

bool g_Large = true;

void MakeHostile(const fs::path& dir, int count, const std::string& audio) {
  std::mt19937 random(7u);
  auto randomBytes = [&](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
  };
  for (int i = 0; i < count; ++i) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "Folder %03d", i / 50);
    const std::string stem = std::to_string(i);
    switch (i % 8) {
      case 0: WriteAll(dir / folder / (stem + " text.mp3"), "This is a text file, not audio at all.\n"); break;
      case 1: WriteAll(dir / folder / (stem + " random.mp3"), randomBytes(64 * 1024)); break;
      case 2: WriteAll(dir / folder / (stem + " empty.mp3"), ""); break;
      case 3: {
        // Lyrics of 256 KB.
        TagLib::ID3v2::Tag tag;
        AddText(tag, "TIT2", "Long Lyrics " + stem);
        AddText(tag, "TALB", "Hostile Album " + std::to_string(i / 50));
        auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        lyrics->setText(TagLib::String(std::string(256 * 1024, 'l'), TagLib::String::UTF8));
        tag.addFrame(lyrics);
        WriteAll(dir / folder / (stem + " lyrics.mp3"), Render(tag) + audio);
        break;
      }
      case 4: {
        // Titles, artists and albums of 64 KB each.
        TagLib::ID3v2::Tag tag;
        AddText(tag, "TIT2", std::string(64 * 1024, 't'));
        AddText(tag, "TPE1", std::string(64 * 1024, 'a'));
        AddText(tag, "TALB", std::string(64 * 1024, 'b') + stem);
        WriteAll(dir / folder / (stem + " long tags.mp3"), Render(tag) + audio);
        break;
      }
      case 5: {
        static const char* const kTypes[] = {".flac", ".m4a", ".ogg", ".opus"};
        WriteAll(dir / folder / (stem + " random" + kTypes[(i / 8) % 4]), randomBytes(16 * 1024));
        break;
      }
      case 6: {
        // A picture of 512 KB that is no image.
        TagLib::ID3v2::Tag tag;
        AddText(tag, "TIT2", "Bad Picture " + stem);
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setPicture(TagLib::ByteVector(512 * 1024, 'p'));
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        tag.addFrame(picture);
        WriteAll(dir / folder / (stem + " picture.mp3"), Render(tag) + audio);
        break;
      }
      default:
        WriteAll(dir / folder / (stem + " fine.mp3"),
                 Track(audio, "Fine " + stem, "Hostile Artist", "Hostile Album " + std::to_string(i / 50), i % 10 + 1,
                       std::size_t(i % 40) * 20));
    }
  }
  // Large files that are not audio, sparse: they cost no disk.
  if (!g_Large) return;
  for (const auto& [name, size] : {std::pair<const char*, off_t>{"huge 4G.mp3", off_t(4) << 30},
                                   {"big 256M a.mp3", off_t(256) << 20},
                                   {"big 256M b.mp3", off_t(256) << 20}}) {
    const fs::path path = dir / "Large" / name;
    fs::create_directories(path.parent_path());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, size) != 0) std::perror(path.c_str());
    if (fd >= 0) close(fd);
  }
}

// Makes the library once; a stamp file says it is complete.
fs::path Library(const fs::path& base, const std::string& name, int count,
                 void (*make)(const fs::path&, int, const std::string&), const std::string& audio) {
  const fs::path dir = base / (name + "-" + std::to_string(count));
  if (fs::exists(dir / ".complete")) return dir;
  std::printf("making %s ...\n", dir.c_str());
  std::fflush(stdout);
  fs::remove_all(dir);
  make(dir, count, audio);
  WriteAll(dir / ".complete", "");
  return dir;
}

// The peak resident memory of a running process, in MiB.
double PeakMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return -1;
}

struct Figures {
  double firstFrame_s = -1, firstAlbum_s = -1, scanned_s = -1, peak_MiB = -1;
  std::string scanLine;
};

// Runs the player in a window on `library` until the first album was played and the scan has
// ended (or 10 minutes), then asks it to quit.
Figures Run(const std::string& player, const fs::path& library, const fs::path& home) {
  fs::remove_all(home);
  fs::create_directories(home / "config");
  fs::create_directories(home / "data");
  fs::create_directories(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    execl(player.c_str(), player.c_str(), "--library", library.c_str(), "--size", "640x480", "--trace",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Figures f;
  std::string outText, errText;
  std::size_t errScanned = 0;
  bool quitting = false;
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, 200) < 0) break;
    for (pollfd& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      const ssize_t n = read(p.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(p.fd);
        p.fd = -1;
        --open;
        continue;
      }
      (&p == &fds[0] ? outText : errText).append(buffer, std::size_t(n));
    }
    if (f.firstAlbum_s < 0 && errText.find("trace: vply", errScanned) != std::string::npos) f.firstAlbum_s = seconds();
    if (f.firstFrame_s < 0 && errText.find("trace: show", errScanned) != std::string::npos) f.firstFrame_s = seconds();
    if (errText.size() > 64) errScanned = errText.size() - 64;
    const std::size_t line = outText.find("scanned in");
    if (f.scanned_s < 0 && line != std::string::npos) {
      f.scanned_s = seconds();
      const std::size_t from = outText.rfind('\n', line), to = outText.find('\n', line);
      f.scanLine =
          outText.substr(from == std::string::npos ? 0 : from + 1, to - (from == std::string::npos ? 0 : from + 1));
    }
    if (!quitting && ((f.firstAlbum_s >= 0 && f.scanned_s >= 0) || seconds() > 600)) {
      usleep(500000);
      f.peak_MiB = PeakMiB(pid);
      kill(pid, SIGTERM);
      quitting = true;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (errText.find("marlivo-player: ") != std::string::npos && f.firstAlbum_s < 0)
    std::fprintf(stderr, "%s\n", errText.substr(0, 2000).c_str());
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int tracks = 50000, hostile = 5000;
  std::string folder = (fs::temp_directory_path() / "marlivo-library-bench").string();
  std::string player = MARLIVO_BUILD_DIR "/marlivo-player";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--tracks")
      tracks = std::atoi(argv[i + 1]);
    else if (option == "--hostile")
      hostile = std::atoi(argv[i + 1]);
    else if (option == "--folder")
      folder = argv[i + 1];
    else if (option == "--player")
      player = argv[i + 1];
    else if (option == "--large")
      g_Large = std::atoi(argv[i + 1]) != 0;
  }
  const std::string audio = TemplateAudio();
  const fs::path base(folder);
  std::vector<std::pair<std::string, fs::path>> libraries;
  // The demo library's first album shows what the player and the plug-in take to start.
  libraries.emplace_back("demo (20 tracks)", fs::path(MARLIVO_SOURCE_DIR "/demo"));
  if (tracks > 0)
    libraries.emplace_back(std::to_string(tracks) + " tiny tracks", Library(base, "tracks", tracks, MakeTracks, audio));
  if (hostile > 0)
    libraries.emplace_back(std::to_string(hostile) + " hostile files",
                           Library(base, g_Large ? "hostile" : "hostile-small", hostile, MakeHostile, audio));
  std::printf("%-22s %12s %14s %12s %10s\n", "library", "first frame", "first sound", "scan ended", "peak RSS");
  for (const auto& [name, dir] : libraries) {
    const Figures f = Run(player, dir, base / "home");
    std::printf("%-22s %10.2f s %12.2f s %10.2f s %6.0f MiB\n", name.c_str(), f.firstFrame_s, f.firstAlbum_s,
                f.scanned_s, f.peak_MiB);
    std::printf("  %s\n", f.scanLine.c_str());
    std::fflush(stdout);
  }
  return 0;
}
