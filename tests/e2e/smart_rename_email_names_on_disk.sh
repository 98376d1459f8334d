#!/usr/bin/env bash
# The real binary under Xvfb: 24 delivery files on the command line; in Smart Rename (Ctrl+4)
# "Keep file extension", "Use Loaded Files", the saved variant "ProRes" (a suffix and the date)
# from the Variants menu, Apply Rename, Copy All Results, then Generate Email and the e-mail's
# Copy. Every name in the copied results and every delivery name in the e-mail is a file on
# disk, the e-mail's "(was …)" names are the names before; a second Apply Rename renames nothing.
# Screenshots are left in $E2E_SHOTS when it is set.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
files=()
for n in $(seq -w 1 24); do
  printf x > "$tmp/in/abc_darkwaters_clip_${n}_v2.mov"
  files+=("abc_darkwaters_clip_${n}_v2.mov")
done
ls "$tmp/in" > "$tmp/before.txt"

# The variant as the variants manager stores it: a suffix and the file's date before the name.
mkdir -p "$tmp/config/Wendlethorpe"
python3 - "$tmp/config/Wendlethorpe/settings.json" <<'PY'
import base64, json, sys
rules = {"findEnabled": False, "find": "", "replace": "", "useRegex": False,
         "delBeforeEnabled": False, "delBefore": "", "delAfterEnabled": False, "delAfter": "",
         "removeEnabled": False, "removeStr": "", "caseMode": "none", "truncEnabled": False,
         "keepSide": "first", "keepN": 5, "spaceMode": "none", "prefixEnabled": False,
         "prefixText": "", "suffixEnabled": True, "suffixText": "_PRORES", "numberEnabled": False,
         "numStart": 1, "numPad": 2, "numSep": "_", "numPos": "suffix", "dateEnabled": True,
         "dateSource": "modified", "dateFormat": "yyyy-MM-dd", "datePos": "prefix", "dateSep": "_"}
variants = [{"id": "5B0C2A1E-6F4D-4C4B-9A57-2F1D3E6A7B80", "name": "ProRes", "rules": rules}]
data = base64.b64encode(json.dumps(variants).encode()).decode()
json.dump({"smartVariants": {"data": data}}, open(sys.argv[1], "w"))
PY

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
shift 3
renamed() { for _ in $(seq 100); do [ "$(ls "$tmp/in" | grep -c _PRORES)" = 24 ] && return 0; sleep 0.1; done
            echo "not renamed:"; ls "$tmp/in"; return 1; }
clip() { xclip -o -selection clipboard 2> /dev/null; }
e2e_launch "$tmp/app.log" $(cat "$tmp/before.txt") || exit 1
# More than 20 files: the rows are built in steps.
smart_rename_rows 2
# Variants ▸ ProRes, applied to every row.
xdotool mousemove 865 449 click 1
sleep 0.5
xdotool mousemove 869 494 click 1
sleep 0.5
shot variant
xdotool mousemove 395 449 click 1
renamed || exit 1
sleep 1
shot applied
ls "$tmp/in" > "$tmp/delivered.txt"
xdotool mousemove 980 449 click 1
sleep 0.5
clip > "$tmp/results.txt"
# The second Apply Rename.
xdotool mousemove 395 449 click 1
sleep 1
ls "$tmp/in" > "$tmp/again.txt"
# Generate Email, then the e-mail's Copy.
xdotool mousemove 1108 449 click 1
sleep 1.5
shot email
xdotool mousemove 1130 304 click 1
sleep 0.5
clip > "$tmp/email.txt"
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER

e2e_xvfb "$tmp/inner.sh"
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; cat "$tmp/$f"; done; exit 1; }
[ "$(wc -l < "$tmp/delivered.txt")" = 24 ] || fail "on disk after Apply Rename:" delivered.txt
cmp -s "$tmp/delivered.txt" "$tmp/again.txt" || fail "the second Apply Rename renamed:" delivered.txt again.txt
[ "$(sort "$tmp/results.txt")" = "$(cat "$tmp/delivered.txt")" ] || fail "Copy All Results:" results.txt delivered.txt
# The e-mail's file lines: "- <delivery name> (was <name before>)".
grep -E '^- ' "$tmp/email.txt" > "$tmp/lines.txt" || fail "no file lines in the e-mail:" email.txt
[ "$(wc -l < "$tmp/lines.txt")" = 24 ] || fail "the e-mail's lines:" lines.txt
sed -E 's/^- (.*) \(was .*\)$/\1/' "$tmp/lines.txt" | sort > "$tmp/named.txt"
[ "$(cat "$tmp/named.txt")" = "$(cat "$tmp/delivered.txt")" ] || fail "the e-mail names:" named.txt delivered.txt
sed -E 's/^.* \(was (.*)\)$/\1/' "$tmp/lines.txt" | sort > "$tmp/was.txt"
cmp -s "$tmp/was.txt" "$tmp/before.txt" || fail "the e-mail's (was …):" was.txt before.txt
echo "smart_rename_email_names_on_disk: ok"
