#!/usr/bin/env bash
# The real binary under Xvfb: files VFX_0001… renumbered from 2 with "Sequential number",
# "Renumber existing", pad 4, a chain in which every file but the last is parked under a hidden
# name on its way. First 12 files: applied (Ctrl+Return), undone (Undo), applied, restored
# (Restore all); every status counts 12 files, and the rename log on disk names each file from
# its name before to its name after, never a hidden temporary name. Then 3,000 files: the
# application is killed part-way through the apply; the next launch's recovered count and the
# undo's count are the number of files whose name changed, and the undo brings every one back.
# Every file holds its first name. Screenshots are left in $E2E_SHOTS when it is set.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"

made() {  # count: VFX_0001.mov … each holding its own name; the name list in $tmp/names.txt
  rm -rf "$tmp/in" && mkdir "$tmp/in"
  for n in $(seq -f "%04g" 1 "$1"); do printf 'VFX_%s.mov' "$n" > "$tmp/in/VFX_$n.mov"; done
  (cd "$tmp/in" && ls) > "$tmp/names.txt"
}
fresh_support() {  # no history, no log; the large-batch question already answered
  rm -rf "$tmp/data" "$tmp/config" && mkdir -p "$tmp/data" "$tmp/config/Wendlethorpe"
  printf '{"skipLargeRenameConfirm": {"bool": true}}\n' > "$tmp/config/Wendlethorpe/settings.json"
}

cat > "$tmp/steps.sh" <<'STEPS'
# Batch Rules: the rules panel scrolled down to "Sequential number", switched on; its position
# "Renumber existing" (the fourth entry), start 2, pad 4. Each edit is taken as typed.
renumber_from_two() {
  xdotool mousemove 900 500
  for _ in $(seq 6); do xdotool click 5; done
  xdotool mousemove 693 541 click 1
  for _ in $(seq 4); do xdotool click 5; done
  xdotool mousemove 852 450 click 1
  xdotool key --delay 100 Down Down Down Return
  xdotool mousemove 743 421 click 1 key ctrl+a type 2
  xdotool mousemove 870 421 click 1 key ctrl+a type 4
  xdotool key Tab
  shot renumber
}
click_undo() { xdotool mousemove 1125 740 click 1; }
click_restore_all() { xdotool mousemove 1033 740 click 1; }
# Waits up to 60 s until the log holds a line `n` times.
wait_count() {  # text, n, log
  for _ in $(seq 600); do [ "$(grep -cF -- "$1" "$3")" -ge "$2" ] && return 0; sleep 0.1; done
  echo "timed out waiting for $2 × $1"; cat "$3"; return 1
}
STEPS

# Each file on disk against the name it holds: how many hold another file's first name; fails
# on a hidden file or a lost one.
renamed_on_disk() {
  python3 - "$tmp/in" "$tmp/names.txt" <<'PY'
import os, sys
folder, names = sys.argv[1], open(sys.argv[2]).read().split()
held = {n: open(os.path.join(folder, n)).read() for n in os.listdir(folder)}
hidden = [n for n in held if n.startswith(".")]
if hidden or sorted(held.values()) != sorted(names):
    sys.exit(f"files lost or hidden: {sorted(held)[:10]} {hidden[:5]}")
print(sum(1 for n, first in held.items() if n != first))
PY
}

# --- 12 files: every count says 12, the log names files.
made 12
fresh_support
cat > "$tmp/twelve.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
source "$tmp/steps.sh"
log="$tmp/twelve.log"
e2e_launch "$log" $(cat "$tmp/names.txt") || exit 1
renumber_from_two
xdotool key ctrl+Return
wait_for "status: Renamed 12." "$log" || exit 1
[ -e "$tmp/in/VFX_0013.mov" ] && [ ! -e "$tmp/in/VFX_0001.mov" ] || { echo "not renamed:"; ls -A "$tmp/in"; exit 1; }
click_undo
wait_for "status: Undid 12 rename(s)." "$log" || exit 1
[ -e "$tmp/in/VFX_0001.mov" ] || { echo "not undone:"; ls -A "$tmp/in"; exit 1; }
xdotool mousemove 300 500 click 1 key ctrl+Return  # the file list has the keyboard again
wait_count "status: Renamed 12." 2 "$log" || exit 1
click_restore_all
wait_for "status: Restored all 12 file(s) to their original names." "$log" || exit 1
shot twelve_restored
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER
e2e_xvfb "$tmp/twelve.sh"
grep -E "status: (Renamed|Undid|Restored)" "$tmp/twelve.log" | grep -vE " 12[. ]" \
  && { echo "a count that is not 12"; exit 1; }
[ "$(renamed_on_disk)" = 0 ] || { echo "not restored:"; ls -A "$tmp/in"; exit 1; }
python3 - "$tmp/data/Wendlethorpe/rename-log.json" <<'PY'
import json, os, sys
log = json.load(open(sys.argv[1]))
names = [(os.path.basename(e["from"]), os.path.basename(e["to"]), e["action"]) for e in log]
hidden = [n for n in names if n[0].startswith(".") or n[1].startswith(".")]
if hidden or len(log) != 48:
    sys.exit(f"{len(log)} log entries, hidden names: {hidden[:5]}")
for f, t, action in names:
    a, b = int(f[4:8]), int(t[4:8])
    if b - a != (1 if action == "rename" else -1):
        sys.exit(f"not a file's own rename: {f} -> {t} ({action})")
PY

# --- 3,000 files, killed part-way through the apply.
made 3000
fresh_support
cat > "$tmp/killed.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
source "$tmp/steps.sh"
e2e_launch "$tmp/killed.log" $(cat "$tmp/names.txt") || exit 1
renumber_from_two
xdotool key ctrl+Return
# Killed once the chain is under way: a file is parked and some have their new names.
for _ in $(seq 6000); do
  compgen -G "$tmp/in/.rntmp_*" > /dev/null && [ ! -e "$tmp/in/VFX_0001.mov" ] && break
done
kill -KILL "$app"
wait_gone "$app" || exit 1
grep -qF "status: Renamed 3000." "$tmp/killed.log" && { echo "the apply ended before the kill"; exit 1; }
exit 0
INNER
e2e_xvfb "$tmp/killed.sh"

cat > "$tmp/relaunch.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
source "$tmp/steps.sh"
log="$tmp/relaunch.log"
(cd "$tmp/in" && exec "$bin") > "$log" 2>&1 &
app=$!
wait_for "ready" "$log" || exit 1
wait_for "status: An apply was interrupted; " "$log" || exit 1
bash "$tmp/count.sh" > "$tmp/recovered_on_disk.txt" || exit 1
wid="$(window)"
xdotool windowfocus --sync "$wid"
click_undo
wait_for "status: Undid " "$log" || exit 1
shot killed_undone
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER
{ echo "tmp='$tmp'"; declare -f renamed_on_disk; echo renamed_on_disk; } > "$tmp/count.sh"
e2e_xvfb "$tmp/relaunch.sh"
moved="$(cat "$tmp/recovered_on_disk.txt")"
recovered="$(grep -oE "status: An apply was interrupted; [0-9]+ completed" "$tmp/relaunch.log" | grep -oE "[0-9]+")"
undid="$(grep -oE "status: Undid [0-9]+ rename\(s\)\.$" "$tmp/relaunch.log" | grep -oE "[0-9]+")"
echo "renamed when killed: $moved; recovered: $recovered; undone: $undid"
[ "$moved" -gt 0 ] && [ "$moved" -lt 3000 ] || { echo "the kill did not fall part-way"; exit 1; }
[ "$recovered" = "$moved" ] && [ "$undid" = "$moved" ] || { cat "$tmp/relaunch.log"; exit 1; }
[ "$(renamed_on_disk)" = 0 ] || { echo "not every file is back"; exit 1; }
echo "chain_counts_files: ok"
