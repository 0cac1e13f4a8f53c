-- Songlist.scpt: the current album's song list and compilation flag, asked of the player.
-- Compiled by luac into the bundle; each global function is a handler called by name.

-- The reader of the answer takes a double quote followed by a comma or a brace as the end of a
-- name, keeps every other character it is given (backslashes too), reads one entry per line
-- of the back cover, and holds at most 999 names of at most 254 characters.
local kMostTracks = 999
local kLongestName = 254

-- Control characters (line breaks, tabs, NUL, which would end the answer early) become spaces;
-- straight double quotes become typographic ones, so that no quote inside a name can end it.
local function Plain(text)
  text = text:gsub("[\0-\31\127]", " ")
  return (text:gsub('()"', function(at)
    local before = text:sub(at - 1, at - 1)
    return (before == "" or before:match("[ %(%[{]")) and "\u{201C}" or "\u{201D}"
  end))
end

-- At most kLongestName characters as the reader counts them: a backslash arrives escaped, as
-- two.  Text that is not UTF-8 is counted byte by byte.
local function Cut(text)
  local utf8Text = utf8.len(text) ~= nil
  local used, at = 0, 1
  while at <= #text do
    local cost = text:byte(at) == 92 and 2 or 1
    if used + cost > kLongestName then return text:sub(1, at - 1) end
    used = used + cost
    at = utf8Text and utf8.offset(text, 2, at) or at + 1
  end
  return text
end

-- The album of the current track as three lists in album order: names, numbers, times (m:ss).
function tracksforcurrent()
  local tracks = player.album_tracks()
  if tracks == nil then return nil end
  local names, numbers, times = {}, {}, {}
  for i, track in ipairs(tracks) do
    if i > kMostTracks then break end
    names[i] = Cut(Plain(track.name or ""))
    numbers[i] = math.tointeger(track.number) or 0
    times[i] = track.time or ""
  end
  return {names, numbers, times}
end

-- Whether the current track's album is a compilation.
function compilationflag()
  return player.is_compilation() == true
end
