function h()
  local s = ("Harbour Lights, \"Low Tide\""):rep(3, "; ")
  local out = {}
  for word in s:gmatch("%a+") do out[#out + 1] = word:upper() end
  return {table.concat(out, " "), s:gsub("%w+", "<%0>"), s:find("Tide", 1, true), s:match("(%b\"\")"),
          utf8.len(s), utf8.char(233, 0x201C), string.format("%5.2f %q", 3.14159, s), s:byte(1, 3), ("x"):rep(0)}
end
function g() local n = 0 for i = 1, 1000 do n = n + i end return n end
