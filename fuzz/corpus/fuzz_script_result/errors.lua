function h() error({}) end
function g() local t = setmetatable({}, {}) return t end
