#!/usr/bin/env bash
# The real binary under Xvfb: two files on the command line, their rows made in Smart Rename
# (Ctrl+4) with "Keep file extension" on; One by One (Ctrl+2) gives the first file another
# extension; Apply Rename then names it once with the new extension, never with two. On the
# Email tab (Ctrl+5) Ctrl+Z undoes the rename and Generate names the files as they are on disk.
# Screenshots are left in $E2E_SHOTS when it is set.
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
smart_rename_rows || exit 1
# One by One: "Edit extension", the extension field, "mp4", Return renames.
xdotool key ctrl+2
settle || exit 1
xdotool mousemove 551 408 click 1
settle || exit 1
xdotool mousemove 816 382 click 1
xdotool key ctrl+a
xdotool type --delay 20 mp4
xdotool key Return
has abc_darkwaters_trailer_30_v1.mp4 || exit 1
# Smart Rename: Apply Rename.
xdotool key ctrl+4
settle || exit 1
xdotool mousemove 395 449 click 1
has ABC_DarkWaters_Trlr_30_V1.mp4 || exit 1
has NOTES_Misc.txt || exit 1
settle || exit 1
shot applied
# Email: Ctrl+Z undoes Apply Rename, then Generate.
xdotool key ctrl+5
settle || exit 1
xdotool key ctrl+z
has abc_darkwaters_trailer_30_v1.mp4 || exit 1
settle || exit 1
xdotool mousemove 57 266 click 1
settle || exit 1
shot email
import -window root "$tmp/email.png"
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER

e2e_xvfb "$tmp/inner.sh"
names="$(ls "$tmp/in")"
echo "$names" | grep -Eiq '\.(mov|txt|mp4)\.[a-z0-9]+$' && { echo "two extensions:"; echo "$names"; exit 1; }
[ "$names" = "$(printf 'abc_darkwaters_trailer_30_v1.mp4\nnotes_misc.txt')" ] || { echo "on disk:"; echo "$names"; exit 1; }
# What the screen shows: the e-mail's line names the file by its name on disk after the undo
# ("was abc_darkwaters_trailer…"), not by the name the undo took back. Read off the screenshot.
if command -v tesseract > /dev/null; then
  convert "$tmp/email.png" -crop 1150x200+16+325 -resize 200% "$tmp/result.png"
  text="$(tesseract "$tmp/result.png" - 2> /dev/null)"
  echo "$text" | grep -Eq 'was abc.?darkwaters.?trailer' || { echo "the e-mail says:"; echo "$text"; exit 1; }
else
  echo "tesseract missing: the e-mail text is not read back"
fi
echo "smart_rename_follows_moves: ok"
