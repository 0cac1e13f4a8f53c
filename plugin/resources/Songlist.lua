-- Songlist.scpt: the current album's song list and compilation flag, asked of the player.
-- Compiled by marlivo-scptc into the bundle; each global function is a handler called by name.

-- The reader of the answer takes a double quote followed by a comma or a brace as the end of a
-- name, keeps every other character it is given (backslashes too), reads one entry per line
-- of the back cover, holds at most 999 names of at most 254 bytes and times of at most 31,
-- and ignores an answer of more than 249 999 bytes.  It counts bytes of the answer's UTF-8,
-- escapes included, which display.size measures: the answer is in normalisation form C with
-- U+FFFD for bytes that are not UTF-8, which can make a name longer (U+FB2C becomes three code
-- points) or shorter (a letter and its combining accent become one).  display.cut keeps whole
-- characters (a letter with its accents, an emoji with its modifiers).
local kMostTracks = 999
local kLongestName = 254
local kLongestTime = 31
local kLongestAnswer = 249999

-- Control characters (line breaks, tabs, NUL, which would end the answer early) become spaces;
-- straight double quotes become typographic ones, so that no quote inside a name can end it.
local function Plain(text)
  if not text:find('[%c"]') then return text end
  text = text:gsub("[\0-\31\127]", " ")
  return (text:gsub('()"', function(at)
    local before = text:sub(at - 1, at - 1)
    return (before == "" or before:match("[ %(%[{]")) and "\u{201C}" or "\u{201D}"
  end))
end

-- The longest leading part of a text that takes at most `bytes` between its quotes, and the
-- bytes it takes.
local function Cut(text, bytes)
  local cut, size = display.cut(text, bytes + 2)
  return cut, size - 2
end

-- A text made plain and cut.  Plain text never takes more room than before, and at least half
-- as much (a quote takes two bytes, escaped, and its typographic form one), so a very long text
-- is first cut to twice the room and only that much is made plain.
local function PlainCut(text, bytes)
  if #text > 16 * bytes then text = Cut(text, 2 * bytes) end
  return Cut(Plain(text), bytes)
end

-- The album of the current track as three lists in album order: names, numbers, times (m:ss).
function tracksforcurrent()
  local tracks = player.album_tracks()
  if tracks == nil then return nil end
  local names, numbers, times, lengths = {}, {}, {}, {}
  -- Everything but the names: "{{}, {}, {}}", the quotes around each name and time, the
  -- numbers, the times and ", " between the elements of each list.
  local rest = 12
  for i, track in ipairs(tracks) do
    if i > kMostTracks then break end
    names[i], lengths[i] = PlainCut(track.name or "", kLongestName)
    numbers[i] = math.tointeger(track.number) or 0
    local time, timeBytes = PlainCut(track.time or "", kLongestTime)
    times[i] = time
    rest = rest + 4 + #tostring(numbers[i]) + timeBytes + (i > 1 and 6 or 0)
  end
  -- When the names do not all fit whole, each is cut to one common length, the longest for
  -- which the answer fits, so that the long names share the room and every track stays.
  local function Total(cap)
    local total = rest
    for i = 1, #names do total = total + math.min(lengths[i], cap) end
    return total
  end
  if Total(kLongestName) > kLongestAnswer then
    local low, high = 0, kLongestName
    while low < high do
      local middle = (low + high + 1) // 2
      if Total(middle) <= kLongestAnswer then low = middle else high = middle - 1 end
    end
    for i = 1, #names do
      if lengths[i] > low then names[i] = Cut(names[i], low) end
    end
  end
  return {names, numbers, times}
end

-- Whether the current track's album is a compilation.
function compilationflag()
  return player.is_compilation() == true
end
