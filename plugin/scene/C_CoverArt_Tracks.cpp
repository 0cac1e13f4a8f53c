// The track data the host's track record lacks, from handlers of the bundle's compiled scripts:
// the album's song list, the composer, the lyrics, the compilation flag and the full-screen
// target.  Every answer is AppleScript source text; a failed or nonsensical one changes nothing
// it should not (see each call).
#include "plugin/scene/C_CoverArt.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "plugin/platform/AppleScript.h"
#include "plugin/platform/C_FrameTrace.h"
#include "toolbox/Files.h"

namespace {

// Answer buffers, each of its own: the song list, the lyrics, and every other answer.
constexpr long kSongListAnswerCapacity = 250000;
constexpr long kLyricsAnswerCapacity = 100000;
constexpr long kShortAnswerCapacity = 10000;
constexpr int kComposerCapacity = 256;

// A zero-filled buffer from the non-throwing allocator; empty (null) when memory is short.
class AnswerBuffer {
 public:
  explicit AnswerBuffer(long capacity)
      : m_Data(new (std::nothrow) char[std::size_t(capacity)]()), m_Capacity(capacity) {}
  ~AnswerBuffer() { delete[] m_Data; }
  AnswerBuffer(const AnswerBuffer&) = delete;
  AnswerBuffer& operator=(const AnswerBuffer&) = delete;
  char* data() { return m_Data; }
  long capacity() const { return m_Data ? m_Capacity : 0; }

 private:
  char* m_Data;
  long m_Capacity;
};

// Copies at most capacity - 1 bytes and always terminates.
void CopyBounded(char* out, const char* in, std::size_t capacity) {
  std::size_t n = std::strlen(in);
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(out, in, n);
  out[n] = 0;
}

// An answer in AppleScript's string form: at least the two enclosing quotes.
bool IsQuotedString(const char* text, long length) { return length >= 2 && text[0] == '"' && text[length - 1] == '"'; }

}  // namespace

bool C_CoverArt::RunTrackScript(const char* scriptFile, const char* handler, char* buffer, long capacity,
                                long* length) {
  C_FrameTrace::Step step("scripts");
  *length = 0;
  if (!buffer || capacity <= 0 || !m_Bundle) return false;
  CFStringRef name = CFStringForCString(scriptFile);
  CFURLRef url = CFBundleCopyResourceURL(m_Bundle, name, nullptr, nullptr);
  CFRelease(name);
  if (!url) return false;
  FSRef ref;
  const bool found = CFURLGetFSRef(url, &ref);
  CFRelease(url);
  if (!found) return false;

  AEDesc result;
  AEInitializeDesc(&result);
  char handlerName[64];
  CopyBounded(handlerName, handler, sizeof handlerName);
  const OSErr err = RunAppleScript(&ref, &result, handlerName);
  const Size size = AEGetDescDataSize(&result);
  // A script error comes back as its message, which is no answer; an answer larger than the
  // buffer is ignored whole rather than cut.
  const bool ok = err == noErr && size >= 0 && size <= capacity - 1;
  if (ok && size > 0) AEGetDescData(&result, buffer, size);
  AEDisposeDesc(&result);
  if (ok) *length = long(size);
  return ok;
}

void C_CoverArt::ComposerScript() {
  AnswerBuffer answer(kShortAnswerCapacity);
  long length = 0;
  // A failed call, or an answer that is not a string, leaves the composer as the track record
  // has it (empty for a new track).
  if (!RunTrackScript("iTunesControl.scpt", "composer", answer.data(), answer.capacity(), &length)) return;
  if (!IsQuotedString(answer.data(), length)) return;
  char* text = answer.data();
  text[length - 1] = 0;
  CopyBounded(m_Track.Composer(), text + 1, kComposerCapacity);
}

void C_CoverArt::LyricsScript() {
  AnswerBuffer answer(kLyricsAnswerCapacity);
  long length = 0;
  const bool ok = RunTrackScript("iTunesControl.scpt", "lyrics", answer.data(), answer.capacity(), &length);
  char* text = answer.data();
  if (ok && length == 0) return;  // the handler answered nothing: the lyrics stay as they are
  if (!ok || !IsQuotedString(text, length) || length <= 2) {
    // No lyrics for this track, or none that can be known: the previous track's lyrics must not
    // stay on screen for this one.
    m_Lyrics[0] = 0;
    m_LyricsAvailable = 0;
    return;
  }
  text[length - 1] = 0;
  std::snprintf(m_Lyrics, sizeof m_Lyrics, "\n%s\n", text + 1);
  FixQuote();
  LineLengthMax(50);
  m_LyricsAvailable = 1;
}

void C_CoverArt::CompilationFlag() {
  AnswerBuffer answer(kShortAnswerCapacity);
  long length = 0;
  const bool ok = RunTrackScript("Songlist.scpt", "compilationflag", answer.data(), answer.capacity(), &length);
  m_Compilation = ok && std::strcmp(answer.data(), "true") == 0 ? 1 : 0;
}

bool C_CoverArt::FullScreenTargetScript() {
  AnswerBuffer answer(kShortAnswerCapacity);
  long length = 0;
  const bool ok = RunTrackScript("iTunesControl.scpt", "fullscreentarget", answer.data(), answer.capacity(), &length);
  return ok && std::strcmp(answer.data(), "true") == 0;
}

void C_CoverArt::CheckSameAlbum() {
  CompilationFlag();
  if (m_Compilation) {
    // A compilation's tracks have artists of their own; the album alone decides.
    m_SameAlbum = IsEqual(m_IncomingTrack.Album(), m_Track.Album()) && m_IncomingTrack.Album()[0] != 0;
  } else {
    C_VisualPlugin::CheckSameAlbum();
  }
}

void C_CoverArt::FindSongList() {
  C_FrameTrace::Step step("song list");
  const bool albumKnown = m_Track.Album()[0] != 0;
  if (m_SongListMode == 3) {
    CopyBounded(m_SongListText, "\n", sizeof m_SongListText);
    return;
  }
  if (m_SongListMode == 2 || !albumKnown) {
    const int number = int(m_Track.Number());
    const char* song = m_Track.Song();
    if (m_SongList.TrackNumberOn()) {
      if (m_SongList.TrackTimeOn()) {
        char time[64];
        TimeForMilliSecs(m_Track.TotalTime(), time);
        if (number)
          std::snprintf(m_SongListText, sizeof m_SongListText, "%d.  %s  %s\n", number, song, time);
        else
          std::snprintf(m_SongListText, sizeof m_SongListText, "%s  %s\n", song, time);
      } else {
        if (number)
          std::snprintf(m_SongListText, sizeof m_SongListText, "%d.  %s\n", number, song);
        else
          std::snprintf(m_SongListText, sizeof m_SongListText, "%s\n", song);
      }
    } else {
      std::snprintf(m_SongListText, sizeof m_SongListText, "%s\n", song);
    }
    return;
  }

  AnswerBuffer answer(kSongListAnswerCapacity);
  long length = 0;
  if (!RunTrackScript("Songlist.scpt", "tracksforcurrent", answer.data(), answer.capacity(), &length)) {
    // The previous list belongs to another album or is stale: the back shows no list.
    m_SongListText[0] = 0;
    return;
  }
  m_SongList.CurrentTrackNumber(int(m_Track.Number()));
  m_SongList.CurrentTrackName(m_Track.Song());
  m_SongList.TotalAlbumTracks(int(m_Track.TotalTracks()));
  m_SongList.ParseSongList(answer.data());
  CopyBounded(m_SongListText, m_SongList.SongList(), sizeof m_SongListText);
}

void C_CoverArt::FixQuote() {
  // The answer escapes quotes and backslashes alike: a backslash stands for the character after
  // it, so an escaped backslash shows once, as the song-list reader shows it on the back.
  char* out = m_Lyrics;
  for (const char* in = m_Lyrics; *in; ++in) {
    if (*in == '\\' && in[1]) ++in;
    *out++ = *in;
  }
  *out = 0;
}

void C_CoverArt::LineLengthMax(int max) {
  int lastSpace = 0;
  int lineStart = 0;
  for (int i = 0; i < kLyricsCapacity && m_Lyrics[i]; ++i) {
    const char c = m_Lyrics[i];
    if (c == ' ') lastSpace = i;
    if (c == '\n' || c == '\r') lineStart = i;
    // Only a space of this line may break it: the last space seen may lie in a line already
    // finished (a word longer than the limit follows it), and that line must stay as it is.
    if (i >= max + lineStart && lastSpace > lineStart) {
      m_Lyrics[lastSpace] = '\n';
      lineStart = lastSpace;
    }
  }
}
