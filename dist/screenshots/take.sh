#!/usr/bin/env bash
# Takes the screenshots the software centre's entry shows (dist/org.marlivo.player.metainfo.xml.in):
# the installed player's window on the demo library, under Xvfb with Mesa's software renderer.
#   dist/screenshots/take.sh PREFIX [NAME...]
# PREFIX is where `cmake --install build --prefix PREFIX` put the player; NAMEs pick some of the
# shots (window, song-list, composed-cover).  The case moves on the wall clock in a window: look
# at each picture, a slow machine may need longer waits.
# Needs, besides the build's packages: xdotool and imagemagick (`import`), which the build and
# the tests do not.  The window is 1280 x 800: the menu bar, the 76-pixel top bar and the area.
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$self")"
prefix="$(cd "${1:?usage: take.sh PREFIX [NAME...]}" && pwd)"
if [ -z "${INSIDE_XVFB:-}" ]; then
  export INSIDE_XVFB=1 LIBGL_ALWAYS_SOFTWARE=1
  shift
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" "$self" "$prefix" "$@"
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config"
unset XDG_DATA_HOME DBUS_SESSION_BUS_ADDRESS LD_LIBRARY_PATH
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

shift
wanted="$*"
# shot NAME SECONDS SCENARIO-LINES...: starts the player on the scenario, waits, saves the window.
shot() {
  local name="$1" seconds="$2"
  shift 2
  [ -z "$wanted" ] || [[ " $wanted " == *" $name "* ]] || return 0
  printf '%s\n' "$@" >"$scratch/$name.txt"
  rm -rf "$XDG_CONFIG_HOME"
  "$prefix/bin/marlivo-player" --size 1280x705 --scenario "$scratch/$name.txt" >"$scratch/$name.log" 2>&1 &
  local pid=$!
  local window
  window="$(xdotool search --sync --pid "$pid" --name '^Marlivo Player$' | head -1)"
  sleep "$seconds"
  import -window "$window" "$name.png"
  kill "$pid"
  wait "$pid" || true
  echo "$name.png: $(identify -format '%wx%h' "$name.png")"
}

# A double-click on the case turns it to its back and holds it there, a second one brings it round
# to its front: the shots wait for the case to rest (the first run's intro and exchange come first).
# An album with artwork, at its front, the track beside it.
shot window 24 "play album 3 track 2" "wait 700" "double-click 630 350" "wait 240" "double-click 630 350" "wait 400" "drag 630 350 760 350 120"
# The back of a case: the song list over the blurred cover.
shot song-list 18 "play album 5 track 3" "wait 700" "double-click 880 350"
# An album without artwork: the front composed from artist and album.
shot composed-cover 22 "play album 4 track 1" "wait 700" "double-click 880 350" "wait 240" "double-click 880 350"
