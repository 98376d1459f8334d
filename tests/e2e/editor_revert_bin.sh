#!/usr/bin/env bash
# The real binary under Xvfb: six JPEGs whose IPTC texts exiftool wrote. In the Metadata editor
# IMG_0001-IMG_0005 are selected by clicks, "(c) New" typed into Copyright, "Save to 5 selected"
# and then Revert pressed; the bin, opened only now, has nothing to save ("Saved 0 file(s).") and
# every file still holds its own caption, by-line, keywords, city and country.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
for i in 1 2 3 4 5 6; do
  f="$tmp/in/IMG_000$i.jpg"
  ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=64x48 -frames:v 1 -update 1 "$f"
  exiftool -q -overwrite_original -IPTC:Caption-Abstract="Caption $i" -IPTC:By-line="Byline $i" \
    -IPTC:CopyrightNotice="(c) $i" -IPTC:Keywords="kw$i" -IPTC:City="City $i" \
    -IPTC:Country-PrimaryLocationName="Country $i" "$f"
done

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
e2e_launch "$tmp/app.log" IMG_0001.jpg IMG_0002.jpg IMG_0003.jpg IMG_0004.jpg IMG_0005.jpg IMG_0006.jpg || exit 1
xdotool key ctrl+3
settle || exit 1
# The default 1200x760 window at 0,0 (no window manager): the first list row, Shift and the fifth.
xdotool mousemove 66 146 click 1
settle || exit 1
xdotool keydown shift mousemove 66 218 click 1 keyup shift
settle || exit 1
# Copyright under the multi-file header.
xdotool mousemove 714 379 click 1 key ctrl+a
xdotool type --delay 20 "(c) New"
settle || exit 1
# Down to the action bar: "Save to 5 selected", then Revert.
xdotool mousemove 714 500
for _ in $(seq 30); do xdotool click 5; done
settle || exit 1
xdotool mousemove 388 668 click 1
wait_for "status: Saved metadata to 5/5 selected file(s)." "$tmp/app.log" || exit 1
xdotool mousemove 647 668 click 1
settle || exit 1
# "Bin (table)", its rows read, then "Save all changes".
xdotool mousemove 605 120 click 1
settle || exit 1
xdotool mousemove 1114 156 click 1
wait_for "status: Saved 0 file(s)." "$tmp/app.log" || exit 1
xdotool key ctrl+q
wait_gone "$app" || exit 1
wait "$app" || { echo "exited $?"; cat "$tmp/app.log"; exit 1; }
INNER

e2e_xvfb "$tmp/inner.sh"
for i in 1 2 3 4 5 6; do
  f="$tmp/in/IMG_000$i.jpg"
  copyright="(c) $i"
  [ "$i" -le 5 ] && copyright="(c) New"
  want="Caption $i|Byline $i|$copyright|kw$i|City $i|Country $i"
  got="$(exiftool -s3 -IPTC:Caption-Abstract -IPTC:By-line -IPTC:CopyrightNotice -IPTC:Keywords -IPTC:City \
    -IPTC:Country-PrimaryLocationName "$f" | paste -sd'|')"
  [ "$got" = "$want" ] || { echo "IMG_000$i.jpg holds '$got', not '$want'"; exit 1; }
done
echo "editor_revert_bin: ok"
