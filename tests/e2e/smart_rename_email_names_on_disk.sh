#!/usr/bin/env bash
# The real binary under Xvfb, in two sessions. First: two delivery files on the command line and,
# not listed, an unrelated file that already bears the name the first one is to get. Then: 24
# delivery files and the saved variant "ProRes" (a suffix and the date) applied from the Variants
# menu. Each session: Smart Rename (Ctrl+4), "Keep file extension", "Use Loaded Files", Apply
# Rename, Copy All Results, Generate Email and the e-mail's Copy, then the Email tab afresh
# (Ctrl+4, Ctrl+5), its Generate and Copy. Every file holds its own first name, so each line is
# checked against the disk: a copied name is a listed file, an e-mail's "- <name> (was <before>)"
# is a file holding <before>. The file Apply Rename skipped is named by neither e-mail, and a
# second Apply Rename renames nothing. Screenshots are left in $E2E_SHOTS when it is set.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
made() { printf '%s' "$1" > "$tmp/in/$1"; }

# Copy All Results, Generate Email with its Copy, then the Email tab's own Generate and Copy; the
# texts go to results.txt, handed.txt and loaded.txt in the folder given.
cat > "$tmp/steps.sh" <<'STEPS'
clip() { settle || return 1; xclip -o -selection clipboard 2> /dev/null; }
copy_and_email() {  # folder
  xdotool mousemove 980 449 click 1
  clip > "$1/results.txt"
  xdotool mousemove 1108 449 click 1
  settle || exit 1
  shot "$(basename "$1")_handed"
  xdotool mousemove 1130 304 click 1
  clip > "$1/handed.txt"
  xdotool key ctrl+4
  settle || exit 1
  xdotool key ctrl+5
  settle || exit 1
  xdotool mousemove 58 266 click 1
  settle || exit 1
  shot "$(basename "$1")_loaded"
  xdotool mousemove 1130 304 click 1
  clip > "$1/loaded.txt"
}
STEPS

mkdir -p "$tmp/taken" "$tmp/variant"
made abc_darkwaters_trailer_30_v1.mov
made abc_darkwaters_teaser_15_v1.mov
printf unrelated > "$tmp/in/ABC_DarkWaters_Trlr_30_V1.mov"
cat > "$tmp/taken.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
source "$tmp/steps.sh"
e2e_launch "$tmp/taken/app.log" abc_darkwaters_trailer_30_v1.mov abc_darkwaters_teaser_15_v1.mov || exit 1
smart_rename_rows || exit 1
shot taken_rows
xdotool mousemove 395 449 click 1
has ABC_DarkWaters_Tsr_15_V1.mov || exit 1
settle || exit 1
shot taken_applied
ls "$tmp/in" > "$tmp/taken/delivered.txt"
copy_and_email "$tmp/taken"
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER
e2e_xvfb "$tmp/taken.sh"
fail() { echo "$1"; shift; for f in "$@"; do echo "--- $f"; cat "$tmp/$f"; done; exit 1; }
printf '%s\n' ABC_DarkWaters_Trlr_30_V1.mov ABC_DarkWaters_Tsr_15_V1.mov abc_darkwaters_trailer_30_v1.mov \
  > "$tmp/taken/expected.txt"
ls "$tmp/in" > "$tmp/taken/after.txt"
cmp -s "$tmp/taken/expected.txt" "$tmp/taken/after.txt" || fail "on disk after Apply Rename:" taken/after.txt
[ "$(cat "$tmp/in/ABC_DarkWaters_Trlr_30_V1.mov")" = unrelated ] || fail "the unrelated file changed"
grep -qF "status: 1 file(s) left out of the e-mail: Apply Rename did not rename them." "$tmp/taken/app.log" \
  || fail "no status for the file left out:" taken/app.log
mv "$tmp/in" "$tmp/taken/disk"
mkdir "$tmp/in"
rm -rf "$tmp/config" && mkdir -p "$tmp/config/Wendlethorpe"
for n in $(seq -w 1 24); do made "abc_darkwaters_clip_${n}_v2.mov"; done
ls "$tmp/in" > "$tmp/variant/before.txt"
# The variant as the variants manager stores it: a suffix and the file's date before the name.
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

cat > "$tmp/variant.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
source "$tmp/steps.sh"
renamed() { for _ in $(seq 300); do [ "$(ls "$tmp/in" | grep -c _PRORES)" = 24 ] && return 0; sleep 0.1; done
            echo "not renamed:"; ls "$tmp/in"; return 1; }
e2e_launch "$tmp/variant/app.log" $(cat "$tmp/variant/before.txt") || exit 1
# More than 20 files: the rows are built in steps.
smart_rename_rows || exit 1
# Variants ▸ ProRes, applied to every row.
xdotool mousemove 865 449 click 1
settle || exit 1
xdotool mousemove 869 494 click 1
settle || exit 1
shot variant
xdotool mousemove 395 449 click 1
renamed || exit 1
settle || exit 1
shot variant_applied
ls "$tmp/in" > "$tmp/variant/delivered.txt"
# The second Apply Rename.
xdotool mousemove 395 449 click 1
settle || exit 1
ls "$tmp/in" > "$tmp/variant/again.txt"
copy_and_email "$tmp/variant"
xdotool key ctrl+q
wait_gone "$app" || exit 1
INNER
e2e_xvfb "$tmp/variant.sh"
[ "$(wc -l < "$tmp/variant/delivered.txt")" = 24 ] || fail "on disk after Apply Rename:" variant/delivered.txt
cmp -s "$tmp/variant/delivered.txt" "$tmp/variant/again.txt" \
  || fail "the second Apply Rename renamed:" variant/delivered.txt variant/again.txt

# Each line against the disk: a copied name is a file holding a listed file's first name; an
# e-mail's file line names a file that holds the name after "(was"; the counts are the files
# delivered.
python3 - "$tmp" <<'PY'
import os, re, sys
tmp = sys.argv[1]
def fail(what, text):
    sys.exit(f"{what}:\n{text}")
def check(session, listed, delivered, skipped):
    d = os.path.join(tmp, session)
    folder = os.path.join(tmp, "in") if session == "variant" else d + "/disk"
    held = {n: open(os.path.join(folder, n)).read() for n in os.listdir(folder)}
    results = open(os.path.join(d, "results.txt")).read()
    names = results.split("\n") if results else []
    if sorted(names) != sorted(delivered) or any(held.get(n) not in listed for n in names):
        fail(f"{session}: Copy All Results", results)
    for kind in ("handed", "loaded"):
        text = open(os.path.join(d, kind + ".txt")).read()
        # A batch e-mail's lines, or the one file's own e-mail.
        found = re.findall(r"^- (.*) \(was (.*)\)$", text, re.M)
        found += re.findall(r'^"(.*)" is ready \(was (.*)\)\.$', text, re.M)
        if len(found) != len(delivered):
            fail(f"{session}: the {kind} e-mail's file lines", text)
        for name, before in found:
            if held.get(name) != before or before not in listed:
                fail(f"{session}: the {kind} e-mail names what is not on disk ({name})", text)
        for name in skipped:
            if name in text:
                fail(f"{session}: the {kind} e-mail names {name}", text)
check("taken", ["abc_darkwaters_trailer_30_v1.mov", "abc_darkwaters_teaser_15_v1.mov"],
      ["ABC_DarkWaters_Tsr_15_V1.mov"], ["ABC_DarkWaters_Trlr_30_V1.mov", "abc_darkwaters_trailer_30_v1.mov"])
listed = open(os.path.join(tmp, "variant", "before.txt")).read().split()
delivered = open(os.path.join(tmp, "variant", "delivered.txt")).read().split()
check("variant", listed, delivered, [])
PY
echo "smart_rename_email_names_on_disk: ok"
