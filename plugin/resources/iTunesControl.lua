-- iTunesControl.scpt: what the visualizer asks of the player about the current track, and the
-- view, window and playback changes it asks the player to make.  Compiled by luac into the
-- bundle; each global function is a handler called by name.

local function current(field)
  local track = player.current_track()
  if track == nil then return "" end
  return track[field] or ""
end

-- The composer is read as one line between the answer's outer quotes, escapes and all:
-- control characters become spaces and straight double quotes typographic ones, so that it
-- shows as written.  (The lyrics' reader removes the escapes itself.)
local function Plain(text)
  text = text:gsub("[\0-\31\127]", " ")
  return (text:gsub('()"', function(at)
    local before = text:sub(at - 1, at - 1)
    return (before == "" or before:match("[ %(%[{]")) and "\u{201C}" or "\u{201D}"
  end))
end

-- The lyrics' reader ignores an answer of more than 99 999 bytes (and keeps the lyrics it had),
-- so very long lyrics are cut to fit: each character is one byte of the answer, a quote or a
-- backslash two (it arrives escaped), and the two outer quotes come on top.  Text that is not
-- UTF-8 is counted byte by byte.
local kLongestLyricsAnswer = 99999
local function Fitting(text)
  if 2 * #text + 2 <= kLongestLyricsAnswer then return text end
  local utf8Text = utf8.len(text) ~= nil
  local used, at = 2, 1
  while at <= #text do
    local byte = text:byte(at)
    local cost = (byte == 34 or byte == 92) and 2 or 1
    if used + cost > kLongestLyricsAnswer then return text:sub(1, at - 1) end
    used = used + cost
    at = utf8Text and utf8.offset(text, 2, at) or at + 1
  end
  return text
end

function lyrics() return Fitting(current("lyrics")) end
function composer() return Plain(current("composer")) end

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
