-- Demo: starts the player with its defaults, the installed Marlivo on the demo library.
function run()
  return player.launch()
end
