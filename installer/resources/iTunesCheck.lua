-- iTunesCheck: whether the user's player is running.  The installer reads the first word the
-- script runner writes: true shows the sheet that offers to quit the player.
function run()
  return player.is_running()
end
