-- Songlist.scpt: the current album's song list and compilation flag, asked of the player.
-- Compiled by luac into the bundle; each global function is a handler called by name.

-- The album of the current track as three lists in album order: names, numbers, times (m:ss).
function tracksforcurrent()
  local tracks = player.album_tracks()
  if tracks == nil then return nil end
  local names, numbers, times = {}, {}, {}
  for i, track in ipairs(tracks) do
    names[i] = track.name or ""
    numbers[i] = math.tointeger(track.number) or 0
    times[i] = track.time or ""
  end
  return {names, numbers, times}
end

-- Whether the current track's album is a compilation.
function compilationflag()
  return player.is_compilation() == true
end
