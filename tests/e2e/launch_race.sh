#!/usr/bin/env bash
# The real binary: five launches at once on one support folder, ten times over. One window keeps
# the history (it holds the support folder); the files of every other launch reach that window,
# and no launch opens a second one.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/lib/session.sh"
e2e_begin "$1"
for f in A B C D E; do printf x > "$tmp/in/$f.mov"; done

cat > "$tmp/inner.sh" <<'INNER'
set -u
bin="$1"; tmp="$2"
source "$3"
e2e_env
cd "$tmp/in"
fail() { echo "round $round: $*"; for l in "$tmp"/r*.log; do echo "== $l"; cat "$l"; done; kill -TERM "${pids[@]}" 2>/dev/null; exit 1; }
for round in $(seq 10); do
  rm -f "$tmp"/r*.log
  pids=()
  for f in A B C D E; do
    "$bin" "$f.mov" > "$tmp/r$f.log" 2>&1 &
    pids+=($!)
  done
  keeper=""
  for i in 0 1 2 3 4; do
    f=$(echo A B C D E | cut -d' ' -f$((i + 1)))
    # A launch that hands its files over exits by itself; the one that keeps the history stays.
    for _ in $(seq 600); do
      kill -0 "${pids[$i]}" 2>/dev/null || break
      grep -q "ready" "$tmp/r$f.log" && break
      sleep 0.1
    done
    if kill -0 "${pids[$i]}" 2>/dev/null; then
      [ -z "$keeper" ] || fail "a second window opened (${keeper} and $f)"
      keeper=$f; keeperPid=${pids[$i]}
    else
      wait "${pids[$i]}" || fail "launch $f exited with $?"
    fi
  done
  [ -n "$keeper" ] || fail "no window stayed"
  grep -q "another instance holds" "$tmp/r$keeper.log" && fail "the window that stayed keeps no history"
  wait_for "items: 5" "$tmp/r$keeper.log" 60 || fail "the files did not all reach $keeper"
  kill -TERM "$keeperPid"
  wait_gone "$keeperPid" || fail "$keeper did not quit"
done
echo "launch_race: ok"
INNER

e2e_xvfb "$tmp/inner.sh"
