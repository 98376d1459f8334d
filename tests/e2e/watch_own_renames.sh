#!/usr/bin/env bash
# The real binary under Xvfb: a folder watch on the folder of the loaded files, with a numbering
# rule. Smart Rename's Apply Rename and then a Batch apply (Ctrl+Return) rename the files: the
# watch leaves the names the application gave alone for 10 s, and Ctrl+Z twice brings every
# original name back. A file copied into the folder from outside is still auto-renamed, and the
# rename log holds it as "auto". Screenshots are left in $E2E_SHOTS when it is set.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
printf a > "$tmp/in/abc_darkwaters_trailer_30_v1.mov"
printf b > "$tmp/in/notes_misc.txt"

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
cd "$tmp/in"
e2e_launch "$tmp/app.log" abc_darkwaters_trailer_30_v1.mov notes_misc.txt || exit 1
# Batch Rules: the rules panel scrolled down to "Sequential number", switched on.
xdotool mousemove 900 500
for _ in $(seq 6); do xdotool click 5; done
settle || exit 1
xdotool mousemove 693 541 click 1
settle || exit 1
shot numbering
# Watch: the folder typed into the folder panel.
xdotool mousemove 1150 41 click 1
settle || exit 1
xdotool type --delay 10 "$tmp/in"
xdotool key Return
wait_for "status: Watching “in”" "$tmp/app.log" || exit 1
xdotool windowfocus --sync "$wid"
smart_rename_rows || exit 1
# Apply Rename.
xdotool mousemove 395 449 click 1
has ABC_DarkWaters_Trlr_30_V1.mov || exit 1
has NOTES_Misc.txt || exit 1
shot smart_applied
# Batch Rules: Ctrl+Return numbers them.
xdotool key ctrl+1
settle || exit 1
xdotool key ctrl+Return
has ABC_DarkWaters_Trlr_30_V1_01.mov || exit 1
has NOTES_Misc_02.txt || exit 1
# From outside: a copy arrives and is auto-renamed by the rules.
cp "$tmp/in/NOTES_Misc_02.txt" "$tmp/outside.tmp"
mv "$tmp/outside.tmp" "$tmp/in/arrived.txt"
wait_for "status: Auto-renamed arrived.txt → arrived_01.txt" "$tmp/app.log" 60 || exit 1
settle || exit 1
shot watched
grep -F "Auto-renamed" "$tmp/app.log" | grep -v "arrived.txt" && { echo "the watch renamed the application's own renames"; exit 1; }
names="$(LC_ALL=C ls "$tmp/in" | tr '\n' ' ')"
[ "$names" = "ABC_DarkWaters_Trlr_30_V1_01.mov NOTES_Misc_02.txt arrived_01.txt " ] || { echo "on disk: $names"; exit 1; }
# Ctrl+Z twice: the Batch apply, then Apply Rename.
xdotool key ctrl+z
has NOTES_Misc.txt || exit 1
settle || exit 1
xdotool key ctrl+z
has notes_misc.txt || exit 1
has abc_darkwaters_trailer_30_v1.mov || exit 1
settle || exit 1
shot undone
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER

e2e_xvfb "$tmp/inner.sh"
names="$(LC_ALL=C ls "$tmp/in" | tr '\n' ' ')"
[ "$names" = "abc_darkwaters_trailer_30_v1.mov arrived_01.txt notes_misc.txt " ] || { echo "on disk: $names"; exit 1; }
log="$tmp/data/Wendlethorpe/rename-log.json"
python3 - "$log" "$tmp/in" <<'PY' || exit 1
import json, sys
entries = json.load(open(sys.argv[1]))
auto = [(e["from"], e["to"]) for e in entries if e["action"] == "auto"]
folder = sys.argv[2]
want = [(folder + "/arrived.txt", folder + "/arrived_01.txt")]
if auto != want:
    sys.exit("auto entries in the log: %r" % auto)
PY
echo "watch_own_renames: ok"
