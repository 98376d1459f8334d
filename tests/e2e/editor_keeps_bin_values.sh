#!/usr/bin/env bash
# The real binary under Xvfb: three JPEGs in the bin with the logging columns added; Tape "T01"
# and Reel "卷A" typed for IMG_0001, Tape "T02" for IMG_0002. In the Metadata editor IMG_0001 to
# IMG_0003 are selected by clicks and "Save to 3 selected" pressed with nothing changed: nothing is
# written, and the bin exported as CSV still gives each file only its own Tape and Reel.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
for i in 1 2 3; do
  ffmpeg -nostdin -v error -y -f lavfi -i color=c=blue:s=64x48 -frames:v 1 -update 1 "$tmp/in/IMG_000$i.jpg"
done

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
# "卷" is on no key: it gets a key of its own before the application reads the keymap, so that
# typing it never remaps a key while the application runs.
xmodmap -e "keycode 255 = U5377 U5377" || exit 1
e2e_launch "$tmp/app.log" IMG_0001.jpg IMG_0002.jpg IMG_0003.jpg || exit 1
xdotool key ctrl+3
settle || exit 1
bin_add_logging_columns || exit 1
# The first row's Info cell, then right to Tape.
xdotool mousemove 300 228 click 1
settle || exit 1
for _ in $(seq 7); do xdotool key Right; done
xdotool type --delay 40 "T01"
xdotool key Tab
xdotool type --delay 40 "卷A"
xdotool key Return
settle || exit 1
# The second row's Tape cell, where the table now stands.
xdotool mousemove 973 252 click 1
settle || exit 1
xdotool type --delay 40 "T02"
xdotool key Return
settle || exit 1
# The default 1200x760 window at 0,0 (no window manager). Editor: the first list row, Shift and the third, then down to "Save to 3 selected".
xdotool mousemove 541 120 click 1
settle || exit 1
xdotool mousemove 66 146 click 1
settle || exit 1
xdotool keydown shift mousemove 66 182 click 1 keyup shift
settle || exit 1
xdotool mousemove 714 500
for _ in $(seq 30); do xdotool click 5; done
settle || exit 1
xdotool mousemove 388 668 click 1
wait_for "status: Nothing to write: no field these files hold was changed." "$tmp/app.log" || exit 1
# Back in the bin, exported as CSV.
xdotool mousemove 605 120 click 1
settle || exit 1
bin_export 200 clips.csv || exit 1
# The logging values live only in the bin, so quitting would ask: the session just ends.
kill "$app"
wait_gone "$app" || exit 1
INNER

e2e_xvfb "$tmp/inner.sh"
# Each clip's Tape and Reel in the exported bin.
cells="$(python3 - "$tmp/clips.csv" <<'PY'
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.DictReader(f))
name = next(k for k in rows[0] if k in ("File Name", "Name"))
print(" ".join(f"{r[name]}={r.get('Tape', '')}/{r.get('Reel', '')}" for r in rows))
PY
)"
want="IMG_0001.jpg=T01/卷A IMG_0002.jpg=T02/ IMG_0003.jpg=/"
[ "$cells" = "$want" ] || { echo "Tape/Reel in the exported bin: '$cells', not '$want'"; cat "$tmp/clips.csv"; exit 1; }
echo "editor_keeps_bin_values: ok"
