#!/bin/sh
# Makes the damaged and odd files of the library tests (committed; rerun to rebuild them).
# Needs ffmpeg, g++ and libtag1-dev, like tools/demo-library/generate.sh.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/damaged"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 -o "$work/tagger" "$here/../../../tools/demo-library/demo-tagger.cpp" $(pkg-config --cflags --libs taglib)
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
rm -rf "$out"; mkdir -p "$out/Odd Album"

: > "$out/empty.mp3"
printf 'this is not audio at all, only text pretending to be FLAC\n' > "$out/text.flac"
ff -f lavfi -i anullsrc=r=8000:cl=mono -t 3 -map_metadata -1 -write_id3v2 0 -write_xing 0 -c:a libmp3lame -b:a 8k "$out/untagged.mp3"
ff -f lavfi -i anullsrc=r=8000:cl=mono -t 4 -map_metadata -1 -c:a flac "$work/full.flac"
head -c 60 "$work/full.flac" > "$out/truncated.flac"

# A picture tag holding garbage, with a usable folder image beside it.
printf 'garbage, not a picture' > "$work/bad.png"
ff -f lavfi -i anullsrc=r=8000:cl=mono -t 5 -map_metadata -1 -c:a flac "$out/Odd Album/01 bad picture.flac"
"$work/tagger" "$out/Odd Album/01 bad picture.flac" --picture "$work/bad.png" TITLE="Bad Picture" \
  ARTIST="Test Artist" ALBUM="Odd Album" TRACKNUMBER=1/2
ff -f lavfi -i color=c=red:s=16x16 -frames:v 1 -update 1 "$out/Odd Album/Folder.JPG"

# A title of 300 characters and characters outside Mac OS Roman.
long=$(printf 'x%.0s' $(seq 1 300))
ff -f lavfi -i anullsrc=r=8000:cl=mono -t 6 -map_metadata -1 -c:a libvorbis "$out/Odd Album/02 long.ogg"
"$work/tagger" "$out/Odd Album/02 long.ogg" TITLE="$long" ARTIST="日本のバンド ü" ALBUMARTIST="Test Artist" ALBUM="Odd Album" \
  TRACKNUMBER=" 02 / 02 "
