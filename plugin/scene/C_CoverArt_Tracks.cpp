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
#include "toolbox/Strings.h"
#include "toolbox/TextEncoding.h"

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

// Copies what of `in` ends within capacity - 1 bytes, cut where a character ends, and always
// terminates.
void CopyBounded(char* out, const char* in, std::size_t capacity) { CopyCStringBounded(in, out, capacity); }

// Characters of Chinese and Japanese writing, which has no spaces: a line of them may be broken
// before any of them (not before their punctuation, which stays with the line it ends).
bool BreaksBefore(char32_t c) {
  return (c >= 0x3041 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters of East Asian writing take the width of two Latin ones: they count twice towards a
// line's length, so that a line of them is about as wide as a line of Latin text.
bool IsWide(char32_t c) {
  return BreaksBefore(c) || (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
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

bool C_CoverArt::AlbumSongList(C_SongList* list) {
  if (!list || !m_Track.Album()[0]) return false;
  AnswerBuffer answer(kSongListAnswerCapacity);
  long length = 0;
  if (!RunTrackScript("Songlist.scpt", "tracksforcurrent", answer.data(), answer.capacity(), &length)) return false;
  list->TotalAlbumTracks(int(m_Track.TotalTracks()));
  list->ParseSongList(answer.data());
  return true;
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
  // Lines are counted in characters (a letter with its accents is one, whatever the bytes of its
  // UTF-8; a Chinese, Japanese or Korean character two), and broken at the last space of the line, which becomes a line
  // feed, or, in text without spaces between its words (Chinese, Japanese), before the last character where a line may
  // break, a line feed put in before it.  Positions are kept as characters (for the count) and as bytes (for the
  // change).
  struct Place {
    int character = 0;
    std::size_t byte = 0;
    bool space = false;
  };
  Place lastBreak, lineStart;
  std::size_t length = std::strlen(m_Lyrics);
  int character = -1;
  bool wideBefore = false;
  for (std::size_t i = 0; i < length;) {
    char32_t c = 0;
    const std::size_t step = toolbox::Utf8Decode(m_Lyrics, length, i, &c);
    // A character's place is where it starts: a wide one moves the next one on by two.
    if (character < 0)
      character = 0;
    else if (!toolbox::ExtendsCharacter(c))
      character += wideBefore ? 2 : 1;
    if (!toolbox::ExtendsCharacter(c)) wideBefore = IsWide(c);
    if (c == ' ')
      lastBreak = Place{character, i, true};
    else if (BreaksBefore(c) && character > lineStart.character + 1)
      lastBreak = Place{character, i, false};
    if (c == '\n' || c == '\r') lineStart = Place{character, i, true};
    // Only a break of this line may end it: the last one seen may lie in a line already finished
    // (a word longer than the limit follows it), and that line must stay as it is.
    if (character >= max + lineStart.character && lastBreak.character > lineStart.character) {
      if (lastBreak.space) {
        m_Lyrics[lastBreak.byte] = '\n';
        lineStart = lastBreak;
      } else {
        // A line feed before the character; when the text is full, its last character goes.
        if (length + 1 >= std::size_t(kLyricsCapacity)) {
          length = toolbox::TextCutPlace(m_Lyrics, length, std::size_t(kLyricsCapacity) - 2);
          m_Lyrics[length] = 0;
          if (lastBreak.byte >= length) break;
        }
        std::memmove(m_Lyrics + lastBreak.byte + 1, m_Lyrics + lastBreak.byte, length - lastBreak.byte + 1);
        m_Lyrics[lastBreak.byte] = '\n';
        ++length;
        // The line feed takes the place the character had; it and what follows move on by one.
        lineStart = Place{lastBreak.character, lastBreak.byte, true};
        ++character;
        i += 1;
      }
    }
    i += step;
  }
}
