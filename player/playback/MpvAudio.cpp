#include "player/playback/MpvAudio.h"

#include <mpv/client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace player {
namespace {

// A line of libmpv's log without its line break.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

MpvAudio::MpvAudio(const std::string& output, const std::string& extraOptions)
    : m_Output(output), m_ExtraOptions(extraOptions) {}

MpvAudio::~MpvAudio() {
  if (m_Mpv) mpv_terminate_destroy(m_Mpv);
}

bool MpvAudio::SoundDeviceLikely() {
  if (std::getenv("PULSE_SERVER") || std::getenv("PIPEWIRE_REMOTE")) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    const std::string dir = runtime;
    if (Exists(dir + "/pulse/native") || Exists(dir + "/pipewire-0")) return true;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;
  }
  return false;
}

bool MpvAudio::Start() {
  m_Mpv = mpv_create();
  if (!m_Mpv) {
    m_Error = "libmpv could not be started";
    return false;
  }
  // Audio only: no window, no cover shown as video, none of the user's mpv configuration or
  // scripts (they could change what plays or print on the terminal), no keys of its own.
  // clang-format off
  const char* const options[][2] = {
      {"vid", "no"}, {"vo", "null"}, {"audio-display", "no"}, {"terminal", "no"}, {"config", "no"},
      {"load-scripts", "no"}, {"ytdl", "no"}, {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"},
      {"idle", "yes"}, {"keep-open", "no"}, {"resume-playback", "no"}, {"save-position-on-quit", "no"},
      // Gapless where the formats allow it; the next file is opened before this one ends.
      {"gapless-audio", "weak"}, {"prefetch-playlist", "yes"},
      // A device that fails is replaced by the null output, which keeps the clock running.
      {"audio-fallback-to-null", "yes"}, {"audio-client-name", "Marlivo Player"}, {"volume-max", "100"},
      // A music file is played as itself: files it names (MP4 references, playlists) are not
      // followed, and no network protocol is opened for it.
      {"access-references", "no"}, {"load-unsafe-playlists", "no"},
      {"demuxer-lavf-o", "protocol_whitelist=file"},
  };
  // clang-format on
  for (const auto& option : options) mpv_set_option_string(m_Mpv, option[0], option[1]);
  if (!m_Output.empty() && mpv_set_option_string(m_Mpv, "ao", m_Output.c_str()) < 0) {
    m_Error = "libmpv has no audio output \"" + m_Output + "\"";
    return false;
  }
  std::stringstream extra(m_ExtraOptions);
  for (std::string pair; std::getline(extra, pair, ',');) {
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string name = pair.substr(0, eq), value = eq == std::string::npos ? "yes" : pair.substr(eq + 1);
    const int status = mpv_set_option_string(m_Mpv, name.c_str(), value.c_str());
    if (status < 0)
      std::fprintf(stderr, "marlivo-player: audio option \"%s\" left out: %s\n", pair.c_str(),
                   mpv_error_string(status));
  }
  mpv_request_log_messages(m_Mpv, "error");
  const int status = mpv_initialize(m_Mpv);
  if (status < 0) {
    m_Error = std::string("libmpv could not be started: ") + mpv_error_string(status);
    return false;
  }
  return true;
}

std::uint64_t MpvAudio::LoadFile(const std::string& path, const char* flags, const std::string& options) {
  mpv_node args[4];
  char* keys[4] = {const_cast<char*>("name"), const_cast<char*>("url"), const_cast<char*>("flags"),
                   const_cast<char*>("options")};
  args[0].format = MPV_FORMAT_STRING;
  args[0].u.string = const_cast<char*>("loadfile");
  // A path, never an address or an option: "./" keeps a file named like "-x" or "http:..."
  // from being read as anything but a file.
  const std::string url = path.empty() || path[0] == '/' ? path : "./" + path;
  args[1].format = MPV_FORMAT_STRING;
  args[1].u.string = const_cast<char*>(url.c_str());
  args[2].format = MPV_FORMAT_STRING;
  args[2].u.string = const_cast<char*>(flags);
  args[3].format = MPV_FORMAT_STRING;
  args[3].u.string = const_cast<char*>(options.c_str());
  mpv_node_list list{options.empty() ? 3 : 4, args, keys};
  mpv_node command;
  command.format = MPV_FORMAT_NODE_MAP;
  command.u.list = &list;
  mpv_node result;
  if (mpv_command_node(m_Mpv, &command, &result) < 0) return 0;
  std::uint64_t id = 0;
  if (result.format == MPV_FORMAT_NODE_MAP)
    for (int i = 0; i < result.u.list->num; ++i)
      if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
          result.u.list->values[i].format == MPV_FORMAT_INT64)
        id = std::uint64_t(result.u.list->values[i].u.int64);
  mpv_free_node_contents(&result);
  return id;
}

std::uint64_t MpvAudio::Open(const std::string& path, std::uint32_t start_ms, bool paused) {
  if (!m_Mpv) return 0;
  int flag = paused ? 1 : 0;
  mpv_set_property(m_Mpv, "pause", MPV_FORMAT_FLAG, &flag);
  m_Queued = 0;
  m_Advancing = false;
  m_StartPending = false;
  m_LastError.clear();
  char start[32];
  std::snprintf(start, sizeof start, "start=%u.%03u", start_ms / 1000, start_ms % 1000);
  m_Current = LoadFile(path, "replace", start_ms ? start : "");
  if (!m_Current) {
    // Not even taken as a file: said as a failure of a file of its own.
    static std::uint64_t s_Refused = std::uint64_t(1) << 62;
    const std::uint64_t serial = ++s_Refused;
    m_Pending.push_back({Event::Kind::Failed, serial, "the audio library refused it"});
    return serial;
  }
  return m_Current;
}

std::uint64_t MpvAudio::Queue(const std::string& path) {
  if (!m_Mpv) return 0;
  ClearQueue();
  m_Queued = LoadFile(path, "append", "");
  return m_Queued;
}

void MpvAudio::ClearQueue() {
  if (!m_Mpv || !m_Queued) return;
  // Everything but the file heard now.
  const char* command[] = {"playlist-clear", nullptr};
  mpv_command(m_Mpv, command);
  m_Queued = 0;
}

void MpvAudio::Pause(bool paused) {
  if (!m_Mpv) return;
  int flag = paused ? 1 : 0;
  mpv_set_property(m_Mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvAudio::Seek(std::uint32_t position_ms) {
  if (!m_Mpv || !m_Current) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%u.%03u", position_ms / 1000, position_ms % 1000);
  const char* command[] = {"seek", seconds, "absolute+exact", nullptr};
  mpv_command(m_Mpv, command);
}

void MpvAudio::Stop() {
  if (!m_Mpv) return;
  const char* command[] = {"stop", nullptr};
  mpv_command(m_Mpv, command);
  m_Current = m_Queued = 0;
  m_Advancing = false;
  m_StartPending = false;
}

void MpvAudio::SetVolume(int percent, bool muted) {
  if (!m_Mpv) return;
  double volume = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  mpv_set_property(m_Mpv, "volume", MPV_FORMAT_DOUBLE, &volume);
  int flag = muted ? 1 : 0;
  mpv_set_property(m_Mpv, "mute", MPV_FORMAT_FLAG, &flag);
}

bool MpvAudio::Position(std::int64_t* position_ms) {
  if (!m_Mpv || !m_Current) return false;
  // The audio clock: the time of the sample heard now (the output's delay taken off), which
  // moves evenly; the playback time jumps a little as the decoder works ahead.
  double seconds = 0;
  if (mpv_get_property(m_Mpv, "audio-pts", MPV_FORMAT_DOUBLE, &seconds) < 0 &&
      mpv_get_property(m_Mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
    return false;
  *position_ms = std::int64_t(seconds * 1000.0 + (seconds < 0 ? -0.5 : 0.5));
  return true;
}

std::string MpvAudio::currentOutput() const {
  if (!m_Mpv) return {};
  char* name = mpv_get_property_string(m_Mpv, "current-ao");
  std::string out = name ? name : "";
  mpv_free(name);
  return out;
}

std::vector<AudioOutput::Event> MpvAudio::Poll() {
  std::vector<Event> events;
  events.swap(m_Pending);
  if (!m_Mpv) return events;
  while (true) {
    mpv_event* event = mpv_wait_event(m_Mpv, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_LOG_MESSAGE: {
        const auto* log = static_cast<const mpv_event_log_message*>(event->data);
        m_LastError = Trimmed(log->text);
        break;
      }
      case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event->data);
        const std::uint64_t id = std::uint64_t(start->playlist_entry_id);
        m_LastError.clear();
        if (id == m_Queued && m_Queued) {
          m_Current = id;
          m_Queued = 0;
          m_Advancing = true;
          m_AdvanceRestarted = false;
        }
        break;
      }
      case MPV_EVENT_PLAYBACK_RESTART:
        if (m_Advancing)
          m_AdvanceRestarted = true;
        else if (m_Current)
          m_StartPending = true;
        if (!m_OutputChecked && m_Output != "null") {
          m_OutputChecked = true;
          if (currentOutput() == "null")
            events.push_back({Event::Kind::NoDevice, m_Current, "no audio output could be opened"});
        }
        break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event->data);
        const std::uint64_t id = std::uint64_t(end->playlist_entry_id);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
          std::string why = mpv_error_string(end->error);
          if (!m_LastError.empty()) why += " (" + m_LastError + ")";
          if (id == m_Current) {
            m_Current = 0;
            m_Advancing = false;
            m_StartPending = false;
          }
          if (id == m_Queued) m_Queued = 0;
          events.push_back({Event::Kind::Failed, id, why});
        } else if (end->reason == MPV_END_FILE_REASON_REDIRECT && (id == m_Current || id == m_Queued)) {
          // A playlist in disguise: its entries are not played in its place.
          Stop();
          events.push_back({Event::Kind::Failed, id, "it is a playlist, not audio"});
        } else if (end->reason == MPV_END_FILE_REASON_EOF && id == m_Current) {
          // With a file queued the change to it follows (START_FILE); without, this is the end.
          if (!m_Queued) {
            m_Current = 0;
            m_Advancing = false;
            events.push_back({Event::Kind::Ended, id, {}});
          }
        }
        break;
      }
      default: break;
    }
  }
  // A file counts as started once there is a sample of it to hear: one that opens but yields
  // nothing to decode (damaged all through) fails without ever being announced.
  if (m_StartPending) {
    std::int64_t position = 0;
    if (Position(&position)) {
      m_StartPending = false;
      events.push_back({Event::Kind::Started, m_Current, {}});
    }
  }
  // The queued file has taken over once its own first sample is heard: until then the end of
  // the one before still plays from the output's buffer.
  if (m_Advancing && m_AdvanceRestarted) {
    std::int64_t position = 0;
    if (!Position(&position) || position >= 0) {
      m_Advancing = false;
      events.push_back({Event::Kind::Advanced, m_Current, {}});
    }
  }
  return events;
}

}  // namespace player
