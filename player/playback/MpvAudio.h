// The player's sound through libmpv: audio only, gapless between files of the same format, the
// position taken from the audio clock (what is heard now), and a null output when no sound
// device works.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/playback/AudioOutput.h"

struct mpv_handle;

namespace player {

class MpvAudio final : public AudioOutput {
 public:
  // `output` is libmpv's audio output ("pulse", "pipewire", "alsa", "null"; empty: the first that
  // works, trying the desktop's sound server first).  `extraOptions` are further libmpv options
  // as "name=value,name=value" (for tests and debugging; bad ones are said and left out).
  MpvAudio(const std::string& output, const std::string& extraOptions);
  ~MpvAudio() override;
  MpvAudio(const MpvAudio&) = delete;
  MpvAudio& operator=(const MpvAudio&) = delete;

  // Starts libmpv; false with the reason in error() when it cannot.
  bool Start();
  const std::string& error() const { return m_Error; }

  std::uint64_t Open(const std::string& path, std::uint32_t start_ms, bool paused) override;
  std::uint64_t Queue(const std::string& path) override;
  void ClearQueue() override;
  void Pause(bool paused) override;
  void Seek(std::uint32_t position_ms) override;
  void Stop() override;
  void SetVolume(int percent, bool muted) override;
  bool Position(std::int64_t* position_ms) override;
  std::vector<Event> Poll() override;

  // Which output libmpv uses ("pulse", "null", ...); empty before the first file is heard.
  std::string currentOutput() const;

  // Whether this machine has a sound server or a sound card to try: a PulseAudio or PipeWire
  // socket, or an ALSA playback device.  Without any the player does not let libmpv probe
  // (the sound libraries would fill standard error with their failures) and uses the null
  // output.
  static bool SoundDeviceLikely();

 private:
  std::uint64_t LoadFile(const std::string& path, const char* flags, const std::string& options);

  std::string m_Output;
  std::string m_ExtraOptions;
  std::string m_Error;
  mpv_handle* m_Mpv = nullptr;
  // The file being heard (or loading), the one queued behind it, and whether the change to the
  // queued file has happened but its first sample is not heard yet.
  std::uint64_t m_Current = 0;
  std::uint64_t m_Queued = 0;
  bool m_Advancing = false;
  bool m_AdvanceRestarted = false;
  // Restarted (opened or sought) and waiting for its first sample to be heard.
  bool m_StartPending = false;
  // The last error libmpv logged, for the line that names a file that failed.
  std::string m_LastError;
  bool m_OutputChecked = false;
  std::vector<Event> m_Pending;
};

}  // namespace player
