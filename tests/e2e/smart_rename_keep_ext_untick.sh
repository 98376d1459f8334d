#!/usr/bin/env bash
# The real binary under Xvfb: a file with an extension, one without and one ending in ".mov.bak";
# in Smart Rename (Ctrl+4) "Keep file extension" is ticked, the rows are built with "Use Loaded
# Files", the box is unticked and Apply Rename clicked, twice. Each file keeps exactly its one
# real extension (none stays none), and the second Apply Rename renames nothing.
# Screenshots are left in $E2E_SHOTS when it is set.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
printf a > "$tmp/in/abc_darkwaters_trailer_30_v1.mov"
printf b > "$tmp/in/abc_spot_v2"
printf c > "$tmp/in/abc_promo_15_v1.mov.bak"

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
e2e_launch "$tmp/app.log" abc_darkwaters_trailer_30_v1.mov abc_spot_v2 abc_promo_15_v1.mov.bak || exit 1
smart_rename_rows || exit 1
shot rows
# Untick "Keep file extension", Apply Rename.
xdotool mousemove 1038 215 click 1
settle || exit 1
xdotool mousemove 395 449 click 1
has ABC_DarkWaters_Trlr_30_V1.mov || exit 1
settle || exit 1
shot applied
ls "$tmp/in" > "$tmp/applied.txt"
xdotool mousemove 395 449 click 1
settle || exit 1
ls "$tmp/in" > "$tmp/again.txt"
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER

e2e_xvfb "$tmp/inner.sh"
names="$(cat "$tmp/applied.txt")"
show() { echo "$1"; echo "$names"; exit 1; }
[ "$(echo "$names" | wc -l)" = 3 ] || show "on disk:"
echo "$names" | grep -Eiq '\.mov\.mov|\.bak\.bak|\.bak\.mov|\.mov\.bak\.' && show "an extension twice:"
[ "$(echo "$names" | grep -c '\.mov$')" = 1 ] || show "not one .mov:"
[ "$(echo "$names" | grep -c '\.bak$')" = 1 ] || show "not one .bak:"
[ "$(echo "$names" | grep -c '\.')" = 2 ] || show "the file without an extension got one:"
cmp -s "$tmp/applied.txt" "$tmp/again.txt" || { echo "the second Apply Rename renamed:"; cat "$tmp/again.txt"; exit 1; }
echo "smart_rename_keep_ext_untick: ok"
