#!/usr/bin/env bash
# The layer check on small trees of src/core's shape, each with one include of its own, and on the
# real tree. $1: the check (scripts/check-layers).
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A tree whose rooms hold one file each, every include in order.
make_tree() {
  rm -rf "$work/core"
  local rooms=(root preview email bin smartrename app files dates ai interchange metadata presets model platform)
  mkdir -p "${rooms[@]/#/$work/core/}"
  for room in "${rooms[@]}"; do
    printf '#pragma once\n' >"$work/core/$room/$room.h"
  done
  printf '#include "files/files.h"\n#include "bin/bin.h"\n' >"$work/core/preview/preview.cpp"
  printf '#include "smartrename/smartrename.h"\n' >"$work/core/email/email.cpp"
  printf '#include "media_module.h"\n#include "metadata.h"\n' >"$work/core/metadata/media_bridge.cpp"
  printf '#include "platform/platform.h"\n' >"$work/core/model/model.cpp"
}

# $1: what the case is; $2: "pass" or "fail"; $3: the file written; $4: its include; $5: how the
# check names the break, its file unless given.
expect() {
  make_tree
  mkdir -p "$(dirname "$work/core/$3")"
  printf '#include "%s"\n' "$4" >>"$work/core/$3"
  out="$("$check" "$work/core" 2>&1)"
  rc=$?
  if { [ "$2" = pass ] && [ $rc -ne 0 ]; } || { [ "$2" = fail ] && [ $rc -ne 1 ]; }; then
    echo "FAIL: $1: expected to $2, exit $rc: $out"
    failures=$((failures + 1))
  elif [ "$2" = fail ] && ! grep -qF "${5:-$3:}" <<<"$out"; then
    echo "FAIL: $1: the break is not named as ${5:-$3:}: $out"
    failures=$((failures + 1))
  fi
}

expect 'a room includes one below it' pass files/renamer.cpp dates/dates.h
expect 'the composition includes a subsystem' pass root/store.cpp preview/preview.h
expect 'metadata reaches the function table' pass metadata/media_bridge.cpp media_module.h
expect 'a file includes its neighbour' pass ai/ai.cpp ai.h
expect 'a room includes one above it' fail files/renamer.cpp preview/preview.h
expect 'a room includes one on its floor' fail bin/bin.cpp smartrename/smartrename.h
expect 'a subsystem includes the composition' fail bin/bin.cpp root/root.h
expect 'the vocabulary includes a subsystem' fail model/model.h files/files.h
expect 'platform includes the vocabulary' fail platform/platform.h model/model.h
expect 'another room reaches the function table' fail files/renamer.cpp media_module.h
expect 'a header of another room named without its folder' fail bin/bin.cpp files.h
expect 'a room on no floor' fail newroom/new.cpp model/model.h 'newroom/ stands on no floor'

if ! out="$("$check" 2>&1)"; then
  echo "FAIL: the real tree breaks the order: $out"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "check-layers test: all cases hold"
exit $((failures > 0))
