// The sound of the playing track: the audio library behind a small interface, so that playback
// can follow its clock and tests can give it one that they drive by hand.
//
// Every file opened or queued gets a serial number; events name the file by it.  The output
// keeps at most two files: the one heard now and, queued behind it, the one that follows, so
// that the library can go from one to the other without a gap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player {

class AudioOutput {
 public:
  struct Event {
    enum class Kind {
      // The file opened with Open is heard from its start (or the asked-for position), or it
      // plays on after a seek: the clock is settled again.
      Started,
      // The queued file has taken over from the one before and is heard now.
      Advanced,
      // The file could not be played (not found, not audio, damaged); `message` says why.
      Failed,
      // The file heard now came to its end and nothing was queued behind it.
      Ended,
      // No working audio output: the library plays on without sound (said once).
      NoDevice,
    };
    Kind kind = Kind::Started;
    std::uint64_t serial = 0;
    std::string message;
  };

  virtual ~AudioOutput() = default;

  // Opens `path` in place of whatever plays and starts it at `start_ms` (paused when asked);
  // the queued file is dropped.  The serial of the new file.
  virtual std::uint64_t Open(const std::string& path, std::uint32_t start_ms, bool paused) = 0;
  // Queues `path` behind the file heard now (in place of one queued before); its serial.
  virtual std::uint64_t Queue(const std::string& path) = 0;
  virtual void ClearQueue() = 0;
  virtual void Pause(bool paused) = 0;
  virtual void Seek(std::uint32_t position_ms) = 0;
  // Unloads everything: silence until the next Open.
  virtual void Stop() = 0;
  // 0 ... 100, and muted or not.
  virtual void SetVolume(int percent, bool muted) = 0;
  // The position heard now in the current file, in milliseconds; false while no file plays.
  // Just after a change to the queued file the end of the one before may still be heard: the
  // position is then below 0.
  virtual bool Position(std::int64_t* position_ms) = 0;
  // What happened since the last call, in order.
  virtual std::vector<Event> Poll() = 0;
};

}  // namespace player
