# Sourced by the end-to-end scripts. Outside Xvfb, `e2e_begin` makes a private home for one run
# (removed on exit) with an "in" folder for the files, and `e2e_xvfb` runs the script's inner
# part under Xvfb as `bash inner.sh <binary> <tmp> <this file>`. Inside, `e2e_env` points the
# application at that home and turns on the shell's log, which `wait_for` reads.
E2E_LIB="$(readlink -f "${BASH_SOURCE[0]}")"
# How long a wait for a condition may last before the run fails: each wait ends as soon as its
# condition holds, so a generous bound costs nothing when all is well and outlasts a machine
# whose load makes every step ten times slower.
E2E_PATIENCE="${E2E_PATIENCE:-180}"

e2e_begin() {  # binary
  bin="$(readlink -f "$1")"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/run" "$tmp/in"
  chmod 700 "$tmp/run"
}

e2e_xvfb() {  # inner script
  # The server picks a free display itself and names it once it takes connections: runs started
  # together never race for one display number, and nothing waits a fixed time for the server.
  local rc=0 xvfb display="" end=$((SECONDS + E2E_PATIENCE))
  : > "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3> "$tmp/display" > "$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  while [ -z "$display" ] && [ "$SECONDS" -lt "$end" ] && kill -0 "$xvfb" 2> /dev/null; do
    read -r display < "$tmp/display" || sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "Xvfb did not start"; cat "$tmp/xvfb.log"; kill "$xvfb" 2> /dev/null; return 1
  fi
  DISPLAY=":$display" E2E_XSERVER="$xvfb" bash "$1" "$bin" "$tmp" "$E2E_LIB" || rc=$?
  kill "$xvfb"
  wait "$xvfb" 2> /dev/null || :
  [ $rc -eq 0 ] || { echo "$(basename "$1") under Xvfb exited $rc"; cat "$tmp/app.log" 2> /dev/null; }
  return $rc
}

e2e_env() {
  export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
  export XDG_RUNTIME_DIR="$tmp/run" QT_LOGGING_RULES="brindlecove.shell.info=true"
}

wait_for() {  # text, log, seconds ($E2E_PATIENCE unless given)
  local end=$((SECONDS + ${3:-$E2E_PATIENCE}))
  until grep -qF -- "$1" "$2"; do
    [ "$SECONDS" -lt "$end" ] || { echo "timed out waiting for: $1"; cat "$2"; return 1; }
    sleep 0.1
  done
}

wait_gone() {  # pid: up to $E2E_PATIENCE s
  local end=$((SECONDS + E2E_PATIENCE))
  while kill -0 "$1" 2> /dev/null; do
    [ "$SECONDS" -lt "$end" ] || { echo "still running"; kill -KILL "$1"; return 1; }
    sleep 0.1
  done
}

run_time() {  # pids: sets `ran` to the CPU time of all their threads in ns; fails while one of
  # them is runnable (builtins only: a fork per thread would load the machine it measures)
  local p t s rest
  ran=0
  for p in "$@"; do
    for t in /proc/"$p"/task/*; do
      read -r s < "$t/stat" 2> /dev/null || continue
      rest="${s##*) }"
      case "${rest%% *}" in R | D) return 1 ;; esac
      read -r s rest < "$t/schedstat" 2> /dev/null || continue
      ran=$((ran + s))
    done
  done
}

quiet() {  # pids: none of their threads was runnable, and together they ran less than 10 ms, over
  # 0.15 s (a text cursor blinks on without an end, at a few ms a time)
  local before
  run_time "$@" || return 1
  before=$ran
  sleep 0.15
  run_time "$@" || return 1
  [ $((ran - before)) -lt 10000000 ]
}

settle() {  # [seconds, pid]: waits ($E2E_PATIENCE s unless told) until the application ($app
  # unless given) and the X server have had nothing to do for 0.6 s: every event sent to it is
  # handled, and the work and short timers it started are done
  local n=0 server="${E2E_XSERVER:-}" end=$((SECONDS + ${1:-$E2E_PATIENCE}))
  [ -n "$server" ] || server="$(tr -d ' ' < "/tmp/.X${DISPLAY#:}-lock" 2> /dev/null)"
  while [ "$SECONDS" -lt "$end" ]; do
    if quiet "${2:-$app}" $server; then
      n=$((n + 1))
      [ $n -ge 4 ] && return 0
    else
      n=0
      sleep 0.05
    fi
  done
  echo "the application never settled"; cat "$tmp/app.log" 2> /dev/null; return 1
}

shot() {  # name: a screenshot of the screen in $E2E_SHOTS, when it is set
  [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/$1.png"; return 0
}

has() {  # name: waits up to $E2E_PATIENCE s for a file of that name in $tmp/in; the log is
  # $tmp/app.log
  local end=$((SECONDS + E2E_PATIENCE))
  until [ -e "$tmp/in/$1" ]; do
    [ "$SECONDS" -lt "$end" ] || { echo "no $1"; ls "$tmp/in"; cat "$tmp/app.log"; return 1; }
    sleep 0.1
  done
}

smart_rename_rows() {  # Smart Rename (Ctrl+4) in the default window: "Keep file extension",
  # then "Use Loaded Files" makes the rows; waits until they are made
  xdotool key ctrl+4
  settle || return 1
  xdotool mousemove 1038 215 click 1
  settle || return 1
  xdotool mousemove 143 214 click 1
  settle || return 1
}

window() { xdotool search --sync --onlyvisible --name '^Brindlecove$' | head -1; }

e2e_launch() {  # log, files: starts the application in $tmp/in with the files, waits until it
  # lists them all and focuses its window; sets `app` (the pid) and `wid` (the window)
  local log="$1"
  shift
  (cd "$tmp/in" && exec "$bin" "$@") > "$log" 2>&1 &
  app=$!
  wait_for "ready" "$log" || return 1
  wait_for "items: $#" "$log" || return 1
  wid="$(window)"
  xdotool windowfocus --sync "$wid"
  settle
}

# The bin of the Metadata tab in the default 1200x760 window at 0,0 (no window manager).
bin_add_logging_columns() {  # "Bin (table)", Columns ▸ "Add logging columns (Scene/Take…)"
  xdotool mousemove 605 120 click 1
  settle || return 1
  xdotool mousemove 195 156 click 1
  settle || return 1
  xdotool mousemove 290 222 click 1
  wait_for "status: Added 15 columns." "$tmp/app.log"
}

bin_export() {  # y of the format in Import / Export ▸ Export (200 CSV, 222 ALE, 244 FCPXML), file
  xdotool mousemove 512 156 click 1
  settle || return 1
  xdotool mousemove 495 200 click 1
  settle || return 1
  xdotool mousemove 625 "$1" click 1
  settle || return 1
  xdotool type --delay 10 "$tmp/$2"
  xdotool key Return
  wait_for "status: Exported $2" "$tmp/app.log"
}
