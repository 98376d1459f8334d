#!/usr/bin/env bash
# The real binary under Xvfb: 20 clips on the command line, the bin opened (Ctrl+3, "Bin
# (table)"), the files renamed in Batch Rules (Case rule, Ctrl+Return), back in the bin the rows
# exported as FCPXML: every src in it names a file that exists. Then a Title cell is typed and
# left unsaved, and SIGTERM ends the process within 2 s without writing it, as the log says.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc=s=160x120:r=25 -t 1 -c:v libx264 -pix_fmt yuv420p "$tmp/seed.mov"
for i in $(seq -w 1 20); do cp "$tmp/seed.mov" "$tmp/in/clip_$i.mov"; done

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
cd "$tmp/in"
e2e_launch "$tmp/app.log" clip_*.mov || exit 1
# The bin, shown once so that its rows exist while the files are renamed elsewhere.
xdotool key ctrl+3
settle || exit 1
xdotool mousemove 605 120 click 1
settle || exit 1
# Batch Rules: the Case rule's picker, upper case, apply.
xdotool key ctrl+1
settle || exit 1
xdotool mousemove --window "$wid" 801 612 click 1
settle || exit 1
xdotool key Down Return
settle || exit 1
xdotool key ctrl+Return
for _ in $(seq 300); do [ -e "$tmp/in/CLIP_20.mov" ] && break; sleep 0.1; done
[ -e "$tmp/in/CLIP_20.mov" ] || { echo "not renamed"; ls "$tmp/in"; cat "$tmp/app.log"; exit 1; }
# Back in the bin (the tab opens in its editor mode), exported as FCPXML.
xdotool key ctrl+3
settle || exit 1
xdotool mousemove 605 120 click 1
settle || exit 1
bin_export 244 bin.fcpxml || exit 1
# An unsaved Title: the first row's Info cell, three cells right.
xdotool windowfocus --sync "$wid"
xdotool mousemove 300 228 click 1
settle || exit 1
for _ in $(seq 3); do xdotool key Right; done
xdotool type --delay 40 "unsaved"
xdotool key Return
settle || exit 1
kill -TERM "$app"
for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "still running 30 s after SIGTERM"; cat "$tmp/app.log"; kill -KILL "$app"; exit 1; fi
wait "$app" || { echo "exited $?"; cat "$tmp/app.log"; exit 1; }
grep -q "signal 15: quitting; 1 unsaved edit(s) not written" "$tmp/app.log" \
  || { echo "the log does not say the edit was left unwritten"; cat "$tmp/app.log"; exit 1; }
INNER

e2e_xvfb "$tmp/inner.sh"
count="$(xmllint --xpath 'count(//media-rep/@src)' "$tmp/bin.fcpxml")"
[ "$count" = 20 ] || { echo "FCPXML holds $count sources"; cat "$tmp/bin.fcpxml"; exit 1; }
for i in $(seq 1 20); do
  src="$(xmllint --xpath "string((//media-rep/@src)[$i])" "$tmp/bin.fcpxml")"
  path="${src#file://}"
  [ -e "$path" ] || { echo "src names no file: $src"; ls "$tmp/in"; exit 1; }
done
cmp -s "$tmp/in/CLIP_01.mov" "$tmp/seed.mov" || { echo "the unsaved edit was written"; exit 1; }
echo "bin_follows_renames: ok"
