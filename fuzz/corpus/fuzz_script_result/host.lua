function h()
  local r = player.echo(1, "two", {3, {four = 4}}, true)
  return {r.count, r.args, player.name(), display.size(player.name()), display.cut(player.name(), 9)}
end
function g() player.fail() end
