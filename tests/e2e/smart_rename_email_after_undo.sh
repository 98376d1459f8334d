#!/usr/bin/env bash
# The real binary under Xvfb: four delivery files in Smart Rename (Ctrl+4) with "Keep file
# extension" and "Use Loaded Files", Apply Rename, Generate Email and the e-mail's Copy: each line
# "- <name> (was <before>)" is a file on disk named <name> that holds <before>, its first name.
# Then Undo (the disk back as before; Batch Rules' Undo button), Generate Email, Copy All Results, and the Email tab opened
# directly (Ctrl+5) with its own Generate and Copy: no line names a file that is not on disk under
# that name, and the status says how many were left out and why. Screenshots are left in
# $E2E_SHOTS when it is set.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
files=(abc_darkwaters_trailer_30_v1.mov abc_darkwaters_teaser_15_v1.mov xyz_spot_60_v2.mov xyz_promo_15_v3.mov)
for f in "${files[@]}"; do printf '%s' "$f" > "$tmp/in/$f"; done
printf '%s\n' "${files[@]}" > "$tmp/first.txt"

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
log="$tmp/app.log"
# Clicks a Copy button until the clipboard no longer holds the marker (up to 10 s), then keeps
# what was copied: a click may come before the screen that holds the button is shown.
marker="-- nothing copied yet --"
copy_at() {  # x, y, file, [tries, 50 unless given]
  printf '%s' "$marker" | xclip -selection clipboard
  for _ in $(seq "${4:-50}"); do
    xdotool mousemove "$1" "$2" click 1
    sleep 0.2
    text="$(xclip -o -selection clipboard 2> /dev/null || true)"
    [ "$text" != "$marker" ] && { printf '%s' "$text" > "$3"; return 0; }
  done
  echo "nothing was copied"; return 1
}
wait_count() {  # text, n, [tenths of a second, 200 unless given]: the log holds the line n times
  for _ in $(seq "${3:-200}"); do [ "$(grep -cF -- "$1" "$log")" -ge "$2" ] && return 0; sleep 0.1; done
  [ -z "${3:-}" ] && { echo "timed out waiting for $2 × $1"; cat "$log"; }
  return 1
}
e2e_launch "$log" $(cat "$tmp/first.txt") || exit 1
smart_rename_rows
xdotool mousemove 395 449 click 1  # Apply Rename
wait_for "status: Renamed 4." "$log" || exit 1
for f in "$tmp"/in/*; do printf '%s=%s\n' "$(basename "$f")" "$(cat "$f")"; done > "$tmp/delivered.txt"
xdotool mousemove 1108 449 click 1  # Generate Email: the Email tab shows the e-mail
copy_at 1130 304 "$tmp/delivered_email.txt" || exit 1  # its Copy
shot delivered_email

# Undo, from the bottom bar of Batch Rules (Ctrl+1), then back to Smart Rename.
xdotool key ctrl+1
for _ in $(seq 50); do
  xdotool mousemove 1125 740 click 1
  wait_count "status: Undid 4 rename(s)." 1 2 && break
done
wait_for "status: Undid 4 rename(s)." "$log" || exit 1
xdotool key ctrl+4
ls "$tmp/in" > "$tmp/undone.txt"
xdotool mousemove 1108 449 click 1  # Generate Email
wait_for "status: 4 file(s) left out of the e-mail: not on disk under the name listed." "$log" || exit 1
copy_at 980 449 "$tmp/results.txt" || exit 1  # Copy All Results
wait_for "status: 4 name(s) left out: their files are not on disk under those names." "$log" || exit 1
shot undone_results
xdotool key ctrl+5
# The Email tab's Generate, over the loaded files; the status is logged once, however often clicked.
for _ in $(seq 50); do
  xdotool mousemove 58 266 click 1
  wait_count "status: 4 file(s) left out of the e-mail: not on disk under the name listed." 2 2 && break
done
wait_count "status: 4 file(s) left out of the e-mail: not on disk under the name listed." 2 || exit 1
# An e-mail with no file to name has no result, and no Copy beside it.
copy_at 1130 304 "$tmp/loaded_email.txt" 5 || : > "$tmp/loaded_email.txt"
shot undone_loaded
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER
e2e_xvfb "$tmp/inner.sh"

# Each "- <name> (was <before>)" line against the disk when it was made.
python3 - "$tmp" <<'PY'
import os, re, sys
tmp = sys.argv[1]
first = open(os.path.join(tmp, "first.txt")).read().split()
def lines(name):
    text = open(os.path.join(tmp, name)).read()
    return text, re.findall(r"^- (.*) \(was (.*)\)$", text, re.M)
held = dict(line.split("=", 1) for line in open(os.path.join(tmp, "delivered.txt")).read().splitlines())
delivered = sorted(held)
undone = open(os.path.join(tmp, "undone.txt")).read().split()
if sorted(undone) != sorted(first) or set(delivered) & set(first):
    sys.exit(f"on disk: {delivered} then {undone}")
text, found = lines("delivered_email.txt")
# After Apply Rename: every file, each line true of the disk (the file's content is its first name).
if len(found) != 4 or sorted(n for n, _ in found) != sorted(delivered):
    sys.exit(f"the delivered e-mail:\n{text}")
for name, before in found:
    if held.get(name) != before or before not in first:
        sys.exit(f"the delivered e-mail names {name} as having been {before}:\n{text}")
# After Undo: nothing offered as delivered.
for name in ("results.txt", "loaded_email.txt"):
    text, found = lines(name)
    if found or any(n in text for n in delivered):
        sys.exit(f"{name} after the undo names files not on disk:\n{text}")
PY
for f in "${files[@]}"; do [ "$(cat "$tmp/in/$f")" = "$f" ] || { echo "$f changed"; exit 1; }; done
echo "smart_rename_email_after_undo: ok"
