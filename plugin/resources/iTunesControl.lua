-- iTunesControl.scpt: what the visualizer asks of the player about the current track, and the
-- view, window and playback changes it asks the player to make.  Compiled by marlivo-scptc into
-- the bundle; each global function is a handler called by name.

local function current(field)
  local track = player.current_track()
  if track == nil then return "" end
  return track[field] or ""
end

-- The composer is read as one line between the answer's outer quotes, escapes and all, and
-- holds at most 255 bytes: control characters become spaces and straight double quotes
-- typographic ones, so that it shows as written, and it is cut to what the reader holds.
-- (The lyrics' reader removes the escapes itself.)
local kLongestComposer = 255
local function Plain(text)
  if not text:find('[%c"]') then return text end
  text = text:gsub("[\0-\31\127]", " ")
  return (text:gsub('()"', function(at)
    local before = text:sub(at - 1, at - 1)
    return (before == "" or before:match("[ %(%[{]")) and "\u{201C}" or "\u{201D}"
  end))
end

-- The lyrics' reader ignores an answer of more than 99 999 bytes (and keeps the lyrics it had),
-- so very long lyrics are cut to fit.  display.cut counts what the reader counts: the bytes of
-- the answer's UTF-8 (in normalisation form C, which can make them more or fewer than the
-- text's own), a quote or a backslash twice (it arrives escaped), and the two outer quotes; it
-- keeps whole characters.
local kLongestLyricsAnswer = 99999

function lyrics() return (display.cut(current("lyrics"), kLongestLyricsAnswer)) end
-- Plain text never takes more room than before and at least half as much, so only the part
-- that can be kept is made plain.
function composer()
  local leading = display.cut(current("composer"), 2 * kLongestComposer + 2)
  return (display.cut(Plain(leading), kLongestComposer + 2))
end

-- True when the player shows the visualizer full screen whenever it is switched on.
function fullscreentarget() return player.fullscreen_target() == true end

-- The small player form of the window, and back to the full window.
function minimize() player.set_small_window(true) end
function maximize() player.set_small_window(false) end

function showmarlivo() player.set_visualizer(true) end
function hidemarlivo() player.set_visualizer(false) end

function fullscreenon() player.set_fullscreen(true) end
function fullscreenoff() player.set_fullscreen(false) end

-- Puts the player into the view that is safe to switch the visualizer from: the full window,
-- not full screen, the first view button.
function cfsafe() player.safe_view() end

-- What the player itself does with the escape key.
function escapekey() player.escape_key() end

function nexttrack() player.next_track() end
