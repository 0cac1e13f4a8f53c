// Frame times of the real player, headless at 1280 x 720, over a tour of every album of a
// library: the logo's intro and the first exchange, a track change within the first album,
// every later album's exchange, then layout and font changes from the plug-in's menu and the
// per-album layout with two more exchanges.  It prints the median, the 99th percentile and the
// longest frame, the longest frame of each part of the tour, and names the step that took
// longest (from the plug-in's frame-time trace, MARLIVO_FRAME_TRACE; see docs/scene.md).
//
// Two libraries: the demo library, and one made at the start into a temporary folder: 20
// albums of 12 to 40 tracks with long titles, large artwork (3000 px JPEG covers, 2000 px PNG
// fronts, 1500 px pictures in the tracks' tags, some albums with none) and lyrics of up to 99
// lines.  Held to two cores of the software renderer:
//
//   LIBGL_ALWAYS_SOFTWARE=1 taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24"
//       build/bench/frame_time_bench [--library demo|generated|both|DIR] [--runs N]
//       [--size WxH] [--player PATH] [--plugin PATH] [--verbose]
//   build/bench/frame_time_bench --make-library DIR
//
// --runs repeats each library's tour and prints the spread; --verbose prints every frame over
// 12 ms with its steps; --make-library only writes the generated library into DIR, where it
// stays (for a profiler, or the player's --library).
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "player/library/LibraryScanner.h"

namespace {

// ---- the generated library ----

constexpr int kGeneratedAlbums = 20;

// Silent MPEG-2 layer III frames, 8 kbit/s mono at 16 kHz: 36 bytes and 36 ms each, so a
// track of half a minute takes 30 KB.  TagLib takes the length from the size and the bit rate.
std::string SilentAudio(int frames) {
  std::string frame(36, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xF3);
  frame[2] = char(0x18);
  frame[3] = char(0xC0);
  std::string audio;
  audio.reserve(std::size_t(frames) * frame.size());
  for (int i = 0; i < frames; ++i) audio += frame;
  return audio;
}

void AddText(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id, 4), TagLib::String::UTF8);
  frame->setText(TagLib::String(text, TagLib::String::UTF8));
  tag.addFrame(frame);
}

// A picture with detail everywhere (gradients, discs and grain), so that it encodes large and
// decodes as slowly as a photograph would.
QImage Artwork(int width, int height, unsigned seed) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(seed);
  const int r0 = int(random() % 200), g0 = int(random() % 200), b0 = int(random() % 200);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int grain = int(random() % 48);
      const int r = (r0 + x * 55 / width + grain) & 0xFF, g = (g0 + y * 55 / height + grain) & 0xFF;
      const int b = (b0 + (x + y) * 40 / (width + height) + grain) & 0xFF;
      row[x] = qRgb(r, g, b);
    }
  }
  for (int disc = 0; disc < 40; ++disc) {
    const int cx = int(random() % unsigned(width)), cy = int(random() % unsigned(height));
    const int radius = int(random() % unsigned(width / 6 + 1)) + 10;
    const QRgb colour = qRgb(int(random() % 256), int(random() % 256), int(random() % 256));
    for (int y = std::max(0, cy - radius); y < std::min(height, cy + radius); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = std::max(0, cx - radius); x < std::min(width, cx + radius); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius) row[x] = colour;
    }
  }
  return image;
}

QByteArray Encoded(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

std::string Lyrics(int lines, unsigned seed) {
  static const char* const kWords[] = {"harbour", "lights",     "over", "the",  "water",   "slow",  "trains", "night",
                                       "paper",   "satellites", "we",   "were", "singing", "along", "a",      "river",
                                       "of",      "silver",     "and",  "cold", "morning", "tide",  "coming", "home"};
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    // Verses of four lines with an empty line between them, as lyrics are written.
    if (i % 5 == 4) {
      text += "\n";
      continue;
    }
    const int words = 4 + int(random() % 8);
    for (int w = 0; w < words; ++w) {
      std::string word = kWords[random() % (sizeof kWords / sizeof kWords[0])];
      if (w == 0) word[0] = char(std::toupper(word[0]));
      text += (w ? " " : "") + word;
    }
    text += "\n";
  }
  return text;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Album a (from 0) of the generated library: how many tracks, what artwork, which lyrics.
struct AlbumPlan {
  int tracks;
  enum Art { kCoverJpeg, kFrontPng, kEmbedded, kNone } art;
  bool lyrics;
};

AlbumPlan PlanFor(int a) {
  AlbumPlan plan{12 + (a * 7) % 29, AlbumPlan::kCoverJpeg, a % 4 != 3};
  switch (a % 5) {
    case 2: plan.art = AlbumPlan::kFrontPng; break;
    case 3:
      plan.art = AlbumPlan::kEmbedded;
      plan.tracks = 12;  // every track carries the picture
      break;
    case 4: plan.art = AlbumPlan::kNone; break;
    default: break;
  }
  return plan;
}

bool MakeLibrary(const QString& root) {
  static const char* const kTitleWords[] = {"Departure", "Board",    "Northern", "Line",   "Quiet",   "Harbour",
                                            "Ferry",     "Crossing", "Lantern",  "Signal", "Evening", "Platform",
                                            "Distant",   "Shore",    "Weather",  "Report", "Glass",   "Orchard"};
  std::mt19937 random(24u);
  auto title = [&](int words) {
    std::string s;
    for (int w = 0; w < words; ++w) s += (w ? " " : "") + std::string(kTitleWords[random() % 18]);
    return s;
  };
  for (int a = 0; a < kGeneratedAlbums; ++a) {
    const AlbumPlan plan = PlanFor(a);
    char artist[64], album[96];
    std::snprintf(artist, sizeof artist, "Artist %02d %s", a + 1, title(1).c_str());
    std::snprintf(album, sizeof album, "Album %02d: %s", a + 1, title(4).c_str());
    const QString folder = root + QString::asprintf("/Artist %02d/Album %02d", a + 1, a + 1);
    if (!QDir().mkpath(folder)) return false;

    QByteArray embedded;
    if (plan.art == AlbumPlan::kCoverJpeg) {
      if (!WriteFile(folder + "/cover.jpg", Encoded(Artwork(3000, 3000, unsigned(a)), "JPEG", 92))) return false;
    } else if (plan.art == AlbumPlan::kFrontPng) {
      if (!WriteFile(folder + "/front.png", Encoded(Artwork(2000, 2000, unsigned(a)), "PNG", -1))) return false;
    } else if (plan.art == AlbumPlan::kEmbedded) {
      embedded = Encoded(Artwork(1500, 1500, unsigned(a)), "JPEG", 90);
    }

    for (int t = 0; t < plan.tracks; ++t) {
      TagLib::ID3v2::Tag tag;
      const std::string song = title(3 + t % 5) + " (Part " + std::to_string(t + 1) + ", Extended Version)";
      AddText(tag, "TIT2", song);
      AddText(tag, "TPE1", artist);
      AddText(tag, "TALB", album);
      AddText(tag, "TRCK", std::to_string(t + 1) + "/" + std::to_string(plan.tracks));
      AddText(tag, "TDRC", std::to_string(1990 + a));
      // The first two tracks have lyrics, some longer than the screen.
      if (plan.lyrics && t < 2) {
        auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        lyrics->setText(
            TagLib::String(Lyrics(30 + (a * 13 + t * 29) % 70, unsigned(a * 100 + t)), TagLib::String::UTF8));
        tag.addFrame(lyrics);
      }
      if (!embedded.isEmpty()) {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setMimeType("image/jpeg");
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setPicture(TagLib::ByteVector(embedded.constData(), unsigned(embedded.size())));
        tag.addFrame(picture);
      }
      const TagLib::ByteVector rendered = tag.render();
      // Every track a length of its own (the plug-in tells tracks apart by length): 30 s and more.
      const std::string audio = SilentAudio(840 + 7 * t + a);
      QByteArray bytes(rendered.data(), qsizetype(rendered.size()));
      bytes.append(audio.data(), qsizetype(audio.size()));
      if (!WriteFile(folder + QString::asprintf("/%02d %s.mp3", t + 1, song.substr(0, 40).c_str()), bytes))
        return false;
    }
  }
  return true;
}

// ---- the tour ----

struct Part {
  std::string name;
  int firstFrame = 0, lastFrame = 0;
};

// The scenario's text and the parts of the tour by frame.
std::string Tour(int albums, std::vector<Part>* parts) {
  std::string text;
  int frame = 0;
  auto step = [&](const std::string& lines, int wait, const std::string& name) {
    text += lines + "wait " + std::to_string(wait) + "\n";
    parts->push_back(Part{name, frame + 1, frame + wait});
    frame += wait;
  };
  step("play album 1 track 1\n", 840, "logo intro, album 1 arrives");
  step("play album 1 track 2\n", 480, "album 1, track change");
  for (int a = 2; a <= albums; ++a)
    step("play album " + std::to_string(a) + " track 1\n", 300, "album " + std::to_string(a) + " arrives");
  step("plugin-menu \"Screen Layout>Text Left of the Case\"\n", 120, "layout change");
  step("plugin-menu \"Screen Font>Futura\"\n", 120, "screen font change");
  step("plugin-menu \"Back Font>Times\"\n", 120, "back font change");
  step("plugin-menu \"Spine Font>Impact\"\n", 120, "spine font change");
  step("plugin-menu \"Screen Layout>Chosen for Each Album\"\n", 120, "per-album layout chosen");
  step("play album 1 track 1\n", 300, "album 1 arrives (per-album layout)");
  step("play album 2 track 1\n", 300, "album 2 arrives (per-album layout)");
  return text;
}

// ---- one run ----

struct Frame {
  int number = 0;
  double wall_ms = 0, cpu_ms = 0;
  std::vector<std::pair<std::string, double>> steps;
};

std::string StepsText(const Frame& f, std::size_t most = 6) {
  std::vector<std::pair<std::string, double>> steps = f.steps;
  std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (std::size_t i = 0; i < steps.size() && i < most; ++i) {
    char item[96];
    std::snprintf(item, sizeof item, "%s%s %.1f", i ? ", " : "", steps[i].first.c_str(), steps[i].second);
    text += item;
  }
  return text.empty() ? "no step of the plug-in" : text;
}

// Parses the player's frame-steps and frame-time lines: steps before a frame-time line are
// that frame's.
std::vector<Frame> ParseTrace(const QByteArray& trace) {
  std::vector<Frame> frames;
  Frame pending;
  for (const QByteArray& line : trace.split('\n')) {
    if (line.startsWith("frame-steps:")) {
      // "name with spaces 1.23 other 4.56": a number ends each name.
      const QList<QByteArray> words = line.mid(12).simplified().split(' ');
      std::string name;
      for (const QByteArray& word : words) {
        bool number = false;
        const double ms = word.toDouble(&number);
        if (number && !name.empty()) {
          auto found =
              std::find_if(pending.steps.begin(), pending.steps.end(), [&](const auto& s) { return s.first == name; });
          if (found != pending.steps.end())
            found->second += ms;
          else
            pending.steps.emplace_back(name, ms);
          name.clear();
        } else {
          name += (name.empty() ? "" : " ") + word.toStdString();
        }
      }
    } else if (line.startsWith("frame-time:")) {
      const QList<QByteArray> words = line.mid(11).simplified().split(' ');
      if (words.size() < 3) continue;
      pending.number = words[0].toInt();
      pending.wall_ms = words[1].toDouble();
      pending.cpu_ms = words[2].toDouble();
      frames.push_back(pending);
      pending = Frame{};
    }
  }
  return frames;
}

struct Figures {
  double median_ms = 0, p99_ms = 0, longest_ms = 0, medianCpu_ms = 0;
  int frames = 0;
};

// The nearest-rank percentile.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t rank = std::size_t(std::ceil(p / 100.0 * double(values.size())));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

const Part* PartOf(const std::vector<Part>& parts, int frame) {
  for (const Part& p : parts)
    if (frame >= p.firstFrame && frame <= p.lastFrame) return &p;
  return nullptr;
}

struct Settings {
  std::string player = MARLIVO_BUILD_DIR "/marlivo-player";
  std::string plugin = MARLIVO_BUILD_DIR "/Marlivo.bundle";
  std::string size = "1280x720";
  int runs = 1;
  bool verbose = false;
};

bool RunTour(const Settings& settings, const QString& library, int albums, const QString& work, Figures* figures) {
  std::vector<Part> parts;
  const std::string scenario = Tour(albums, &parts);
  const QString scenarioPath = work + "/tour.txt";
  if (!WriteFile(scenarioPath, QByteArray::fromStdString(scenario))) return false;

  // A home of the run's own: the plug-in saves its settings, and every run starts from none.
  const QString home = work + "/home";
  QDir(home).removeRecursively();
  for (const char* sub : {"/config", "/data", "/runtime"}) QDir().mkpath(home + sub);
  QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home);
  environment.insert("XDG_CONFIG_HOME", home + "/config");
  environment.insert("XDG_DATA_HOME", home + "/data");
  environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
  environment.insert("MARLIVO_FRAME_TRACE", "1");

  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(settings.player),
                {"--headless", "--library", library, "--plugin", QString::fromStdString(settings.plugin), "--size",
                 QString::fromStdString(settings.size), "--scenario", scenarioPath});
  if (!process.waitForStarted(10000)) {
    std::fprintf(stderr, "frame_time_bench: cannot start %s\n", settings.player.c_str());
    return false;
  }
  QByteArray trace;
  while (process.state() != QProcess::NotRunning) {
    process.waitForReadyRead(1000);
    trace += process.readAllStandardError();
    process.readAllStandardOutput();
  }
  trace += process.readAllStandardError();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "frame_time_bench: the player failed (exit %d):\n%s\n", process.exitCode(),
                 trace.right(2000).constData());
    return false;
  }

  std::vector<Frame> frames = ParseTrace(trace);
  // Frame 0 is the show (the plug-in's late set-up and its logo case), before the first frame.
  Frame start;
  if (!frames.empty() && frames.front().number == 0) {
    start = frames.front();
    frames.erase(frames.begin());
  }
  if (frames.empty()) {
    std::fprintf(stderr, "frame_time_bench: the player printed no frame times; is MARLIVO_FRAME_TRACE known to it?\n");
    return false;
  }
  std::vector<double> wall, cpu;
  const Frame* longest = &frames.front();
  const Frame* longestStepFrame = nullptr;
  std::pair<std::string, double> longestStep{"", 0};
  std::map<const Part*, const Frame*> longestInPart;
  for (const Frame& f : frames) {
    wall.push_back(f.wall_ms);
    cpu.push_back(f.cpu_ms);
    if (f.wall_ms > longest->wall_ms) longest = &f;
    for (const auto& s : f.steps)
      if (s.second > longestStep.second) {
        longestStep = s;
        longestStepFrame = &f;
      }
    const Part* part = PartOf(parts, f.number);
    const Frame*& worst = longestInPart[part];
    if (!worst || f.wall_ms > worst->wall_ms) worst = &f;
  }
  figures->frames = int(frames.size());
  figures->median_ms = Percentile(wall, 50);
  figures->p99_ms = Percentile(wall, 99);
  figures->longest_ms = longest->wall_ms;
  figures->medianCpu_ms = Percentile(cpu, 50);

  auto partName = [&](int frame) {
    const Part* p = PartOf(parts, frame);
    return p ? p->name : std::string("after the tour");
  };
  std::printf("  %d frames: median %.2f ms (CPU %.2f ms), 99th percentile %.2f ms, longest %.1f ms\n", figures->frames,
              figures->median_ms, figures->medianCpu_ms, figures->p99_ms, figures->longest_ms);
  std::printf("  start (shown, set up, the logo case built): %.1f ms: %s\n", start.wall_ms, StepsText(start).c_str());
  std::printf("  longest frame: %d (%s), CPU %.1f ms: %s\n", longest->number, partName(longest->number).c_str(),
              longest->cpu_ms, StepsText(*longest).c_str());
  if (longestStepFrame)
    std::printf("  longest step: %s, %.1f ms in frame %d (%s)\n", longestStep.first.c_str(), longestStep.second,
                longestStepFrame->number, partName(longestStepFrame->number).c_str());
  std::printf("  longest frame of each part:\n");
  for (const Part& p : parts) {
    const auto found = longestInPart.find(&p);
    if (found == longestInPart.end()) continue;
    const Frame& f = *found->second;
    std::printf("    %-36s %7.1f ms  frame %5d: %s\n", p.name.c_str(), f.wall_ms, f.number, StepsText(f, 4).c_str());
  }
  if (settings.verbose) {
    std::printf("  frames over 12 ms:\n");
    for (const Frame& f : frames)
      if (f.wall_ms > 12)
        std::printf("    %5d %7.1f ms (CPU %6.1f) %-36s %s\n", f.number, f.wall_ms, f.cpu_ms,
                    partName(f.number).c_str(), StepsText(f, 8).c_str());
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Settings settings;
  std::string which = "both";
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--library" && hasValue)
      which = argv[++i];
    else if (option == "--runs" && hasValue)
      settings.runs = std::max(1, std::atoi(argv[++i]));
    else if (option == "--size" && hasValue)
      settings.size = argv[++i];
    else if (option == "--player" && hasValue)
      settings.player = argv[++i];
    else if (option == "--plugin" && hasValue)
      settings.plugin = argv[++i];
    else if (option == "--verbose")
      settings.verbose = true;
    else if (option == "--make-library" && hasValue) {
      // Only the generated library, into a folder that stays (for a profiler, or the player).
      const QString root = QString::fromLocal8Bit(argv[++i]);
      if (!MakeLibrary(root)) {
        std::fprintf(stderr, "frame_time_bench: cannot write the library into %s\n", argv[i]);
        return 1;
      }
      std::printf("frame_time_bench: made a library of %d albums in %s\n", kGeneratedAlbums, argv[i]);
      return 0;
    } else {
      std::fprintf(stderr,
                   "usage: frame_time_bench [--library demo|generated|both|DIR] [--runs N] [--size WxH] "
                   "[--player PATH] [--plugin PATH] [--verbose]\n"
                   "       frame_time_bench --make-library DIR\n");
      return 2;
    }
  }

  QTemporaryDir work;
  if (!work.isValid()) {
    std::fprintf(stderr, "frame_time_bench: cannot make a temporary folder\n");
    return 1;
  }
  struct Library {
    std::string name;
    QString path;
    int albums;
  };
  std::vector<Library> libraries;
  if (which == "demo" || which == "both")
    libraries.push_back({"the demo library", QString::fromStdString(MARLIVO_SOURCE_DIR "/demo"), 0});
  if (which == "generated" || which == "both") {
    const QString root = work.filePath("library");
    std::printf("frame_time_bench: making a library of %d albums in %s ...\n", kGeneratedAlbums,
                root.toLocal8Bit().constData());
    std::fflush(stdout);
    if (!MakeLibrary(root)) {
      std::fprintf(stderr, "frame_time_bench: cannot write the generated library\n");
      return 1;
    }
    libraries.push_back({"the generated library", root, 0});
  }
  if (libraries.empty()) {
    // A music folder of the user's own.
    const QString dir = QString::fromStdString(which);
    if (!QDir(dir).exists()) {
      std::fprintf(stderr, "frame_time_bench: no library %s\n", which.c_str());
      return 2;
    }
    libraries.push_back({which, dir, 0});
  }

  for (Library& library : libraries) {
    library.albums = int(player::ScanLibrary(library.path.toStdString()).albums.size());
    if (library.albums < 1) {
      std::fprintf(stderr, "frame_time_bench: no albums found in %s\n", library.name.c_str());
      return 1;
    }
    std::vector<Figures> all;
    for (int run = 1; run <= settings.runs; ++run) {
      std::printf("frame_time_bench: %s (%d albums), %s, run %d of %d\n", library.name.c_str(), library.albums,
                  settings.size.c_str(), run, settings.runs);
      std::fflush(stdout);
      Figures figures;
      if (!RunTour(settings, library.path, library.albums, work.path(), &figures)) return 1;
      all.push_back(figures);
    }
    if (all.size() > 1) {
      auto spread = [&](double Figures::*member) {
        double lo = all.front().*member, hi = lo;
        for (const Figures& f : all) {
          lo = std::min(lo, f.*member);
          hi = std::max(hi, f.*member);
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.2f to %.2f ms", lo, hi);
        return std::string(text);
      };
      std::printf("  over %zu runs: median %s, 99th percentile %s, longest %s\n", all.size(),
                  spread(&Figures::median_ms).c_str(), spread(&Figures::p99_ms).c_str(),
                  spread(&Figures::longest_ms).c_str());
    }
  }
  return 0;
}
