#!/bin/sh
# Builds the player's demo library: seven short albums of silent tracks with our own titles,
# lyrics and artwork (drawn here by ffmpeg's pattern generators), tagged by demo-tagger.
#
#   tools/demo-library/generate.sh [OUTPUT_DIR]     (default: demo/ in the repository)
#
# Needs ffmpeg (with libmp3lame, libvorbis, libopus), g++ and TagLib's headers (libtag1-dev).
# Every track has a different length: the visualizer treats two tracks of equal length as the
# same track.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../demo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++17 -O1 -o "$work/demo-tagger" "$here/demo-tagger.cpp" $(pkg-config --cflags --libs taglib)
tag="$work/demo-tagger"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# silence FILE SECONDS: a mono track of silence in the format the extension names.
silence() {
  case "$1" in
    *.flac) codec="-c:a flac -compression_level 8" ;;
    *.mp3) codec="-c:a libmp3lame -b:a 32k" ;;
    *.ogg) codec="-c:a libvorbis -q:a 0" ;;
    *.opus) codec="-c:a libopus -b:a 12k" ;;
    *.m4a) codec="-c:a aac -b:a 24k" ;;
  esac
  # shellcheck disable=SC2086
  ff -f lavfi -i "anullsrc=r=22050:cl=mono" -t "$2" -map_metadata -1 $codec "$1"
}

# picture FILE SOURCE: a 300 x 300 picture from one of ffmpeg's generators.
picture() { ff -f lavfi -i "$2" -frames:v 1 -update 1 "$1"; }

rm -rf "$out"
mkdir -p "$out"

# 1. The Quiet Tides - Harbour Lights (FLAC, artwork embedded, lyrics, accents).
d="$out/The Quiet Tides/Harbour Lights"; mkdir -p "$d"
picture "$work/harbour.png" "gradients=s=300x300:c0=0x10305a:c1=0xf2a65a:c2=0x1c6e8c:n=3:x0=0:y0=0:x1=300:y1=300:seed=7"
printf '%s\n' "Lanterns on the water" "count the boats that did not come home" \
  "and the gulls write their names" "on the slate of the evening" > "$work/lyrics1.txt"
n=0
for t in "Low Tide Overture:31" "École du Soir:34" "Rope and Salt:37" "The Last Ferry:40"; do
  n=$((n + 1)); title=${t%:*}; len=${t##*:}
  f="$d/0$n $(echo "$title" | tr -d "'").flac"
  silence "$f" "$len"
  set -- TITLE="$title" ARTIST="The Quiet Tides" ALBUM="Harbour Lights" DATE=2021 GENRE=Ambient \
    TRACKNUMBER="$n/4"
  [ $n -eq 2 ] && set -- "$@" LYRICS=@"$work/lyrics1.txt"
  "$tag" "$f" --picture "$work/harbour.png" "$@"
done

# 2. Mira Holm - Paper Satellites (MP3, folder image cover.jpg, a lyric longer than the screen).
d="$out/Mira Holm/Paper Satellites"; mkdir -p "$d"
picture "$d/cover.jpg" "mandelbrot=s=300x300:start_scale=1.2:end_scale=1.2:outer=normalized_iteration_count"
: > "$work/lyrics2.txt"
for verse in 1 2 3 4 5 6 7 8; do
  printf '%s\n' "Verse $verse: I folded the map into a paper moon," \
    "sent it up above the rooftops of the town," "where the wires hum a tune that no one wrote," \
    "and the satellites are counting every note." "" >> "$work/lyrics2.txt"
done
n=0
for t in "Paper Satellites:33" "Orbit of a Teacup:36" "Señor Static:39"; do
  n=$((n + 1)); title=${t%:*}; len=${t##*:}
  f="$d/0$n $title.mp3"
  silence "$f" "$len"
  set -- TITLE="$title" ARTIST="Mira Holm" ALBUM="Paper Satellites" DATE=2019 GENRE=Pop TRACKNUMBER="$n/3"
  [ $n -eq 1 ] && set -- "$@" LYRICS=@"$work/lyrics2.txt"
  "$tag" "$f" "$@"
done

# 3. Orla Finch - Untitled Sketches (Ogg Vorbis, no artwork, number and total kept apart).
d="$out/Orla Finch/Untitled Sketches"; mkdir -p "$d"
n=0
for t in "Sketch in Grey:32" "Sketch in Ochre:35" "Sketch in Blue, with Birds:38"; do
  n=$((n + 1)); title=${t%:*}; len=${t##*:}
  f="$d/0$n $title.ogg"
  silence "$f" "$len"
  "$tag" "$f" TITLE="$title" ARTIST="Orla Finch" ALBUM="Untitled Sketches" DATE=2018 GENRE=Folk \
    TRACKNUMBER="$n" TRACKTOTAL=3
done

# 4. Jonas Brandt - Night Trains (Opus, two discs each starting at track 1, artwork embedded).
d="$out/Jonas Brandt/Night Trains"; mkdir -p "$d"
picture "$work/trains.jpg" "gradients=s=300x300:c0=0x0b0b23:c1=0x5b2a86:c2=0xe0e070:n=3:x0=150:y0=0:x1=150:y1=300:seed=3"
for t in "1:1:Departure Board:41" "1:2:Sleeper Car:44" "2:1:Border Crossing at Dawn:47" "2:2:Arrival:50"; do
  disc=${t%%:*}; rest=${t#*:}; n=${rest%%:*}; rest=${rest#*:}; title=${rest%:*}; len=${rest##*:}
  f="$d/$disc-0$n $title.opus"
  silence "$f" "$len"
  "$tag" "$f" --picture "$work/trains.jpg" TITLE="$title" ARTIST="Jonas Brandt" ALBUM="Night Trains" \
    DATE=2020 GENRE=Electronic TRACKNUMBER="$n/2" DISCNUMBER="$disc/2"
done

# 5. Summer Sampler (M4A, a compilation of several artists, artwork embedded).
d="$out/Compilations/Summer Sampler"; mkdir -p "$d"
picture "$work/sampler.png" "gradients=s=300x300:c0=0xffd23f:c1=0xee4266:c2=0x3bceac:c3=0x540d6e:n=4:seed=11"
n=0
for t in "Lemonade Stand|The Porch Lights:29" "Kite Weather|Ana Ferreira:42" "Sunburn Waltz|Tom Okafor:45" \
         "Ice Cream Van Blues|The Porch Lights:48"; do
  n=$((n + 1)); title=${t%%|*}; rest=${t#*|}; artist=${rest%:*}; len=${rest##*:}
  f="$d/0$n $title.m4a"
  silence "$f" "$len"
  "$tag" "$f" --picture "$work/sampler.png" TITLE="$title" ARTIST="$artist" ALBUMARTIST="Various Artists" \
    ALBUM="Summer Sampler" DATE=2022 GENRE=Pop TRACKNUMBER="$n/4" COMPILATION=1
done

# 6. Kestrel Quartet - Études pour Cordes (FLAC, classical with a composer, folder image front.png).
d="$out/Kestrel Quartet/Études pour Cordes"; mkdir -p "$d"
picture "$d/front.png" "gradients=s=300x300:c0=0x2e1f0f:c1=0xc9a227:n=2:x0=0:y0=300:x1=300:y1=0:seed=5"
n=0
for t in "Étude No. 1 in D: Allegro:43" "Étude No. 2 in A minor: Lento:46"; do
  n=$((n + 1)); title=${t%:*}; len=${t##*:}
  f="$d/0$n Etude $n.flac"
  silence "$f" "$len"
  "$tag" "$f" TITLE="$title" ARTIST="Kestrel Quartet" ALBUM="Études pour Cordes" COMPOSER="Anselm Vidal" \
    DATE=2017 GENRE=Classical TRACKNUMBER="$n/2"
done

# 7. 水野あおい - Νυχτερινό Ταξίδι (FLAC, no artwork: the front is composed; titles in Japanese,
# Greek and Hebrew, right to left, and an emoji; Japanese lyrics, which have no spaces to break at).
d="$out/水野あおい/Νυχτερινό Ταξίδι"; mkdir -p "$d"
printf '%s\n' "東京の夜に星がひとつ、窓の外で静かに光っている。眠れない街のどこかで誰かが同じ空を見上げている。" \
  "" "Νύχτα, πες μου πού πηγαίνουν τα τρένα όταν σβήνουν τα φώτα." > "$work/lyrics7.txt"
n=0
for t in "東京の夜 · Νύχτα 🌙:30" "Ξημέρωμα στη θάλασσα:49" "שיר לילה:51" "Дорога домой:53"; do
  n=$((n + 1)); title=${t%:*}; len=${t##*:}
  f="$d/0$n Track $n.flac"
  silence "$f" "$len"
  set -- TITLE="$title" ARTIST="水野あおい" ALBUM="Νυχτερινό Ταξίδι" DATE=2023 GENRE=Ambient TRACKNUMBER="$n/4"
  [ $n -eq 1 ] && set -- "$@" LYRICS=@"$work/lyrics7.txt"
  "$tag" "$f" "$@"
done

echo "demo library written to $out"
