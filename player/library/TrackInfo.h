// Tracks as the plug-in interface carries them: Pascal strings of UTF-8.
#pragma once

#include <string>

#include "player/library/Track.h"
#include "toolbox/VisualPlugin.h"

namespace player {

// UTF-8 text as a Pascal string of at most 255 bytes: in normalisation form C (so that a letter
// written with a separate accent is the accented letter, as the plug-in has always had it),
// bytes that are not UTF-8 as U+FFFD (one for each ill-formed part), cut where a character
// ends.
void PascalFromUtf8(const std::string& utf8, unsigned char* pascal /* Str255 */);

// A zero-filled track record with every field the track has.
void FillTrackInfo(const Track& track, ITTrackInfo* info);

// A playing time as the player shows it: "m:ss", or "h:mm:ss" from an hour on.
std::string TimeText(unsigned duration_ms);

}  // namespace player
