-- iTunesQuit: asks the user's player to quit, so that it loads the new Marlivo when it starts
-- again; true once it has gone, false when none was running.
function run()
  return player.quit()
end
