function h() return {1, -2, 2.5, 1e300, 0/0, "a \"b\" \\ c", true, false, {k = "v", n = 1}, {{{}}}} end
function g() local t = {} t[1] = t return t end
