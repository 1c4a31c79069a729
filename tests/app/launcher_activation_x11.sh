#!/usr/bin/env bash
# The launcher's startup ID on a virtual display, as a desktop launcher gives it in
# DESKTOP_STARTUP_ID. The first start's window ends its launch (Qt does). A second start on
# the same data directory shows no window: the running copy ends the second launch for it
# (startup notification "remove") and asks the window manager for its window with the time
# of the launcher's click, so that the launcher's busy cursor stops and a window manager that
# keeps focus from being stolen lets the window forward. A listener on the root window shows
# what reaches the desktop; for the request for the window it takes the window manager's
# place, which a bare virtual display leaves empty.
#     launcher_activation_x11.sh <vexlo executable> <root_window_listener executable>
# Exits 77 (skipped) when the virtual display or the window tool is missing (scripts/deps).
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../fixtures/display.sh"

if [ "${1:-}" = "--inside" ]; then
  vexlo=$2 listener=$3 work=$4
  listen() { # output file, listener options
    local out=$1
    shift
    "$listener" "$@" >"$out" 2>&1 &
    listener_pid=$!
    wait_for "grep -q '^ready$' '$out'" 10 || { echo "FAIL: the listener did not start"; cat "$out"; exit 1; }
  }
  stop_listening() {
    kill -TERM "$listener_pid"
    wait "$listener_pid" || true
  }

  run_id=$RANDOM$RANDOM
  first_id="vexlo-test-$run_id-first_TIME1000"
  listen "$work/first.txt"
  DESKTOP_STARTUP_ID=$first_id "$vexlo" --data-dir "$work/game" >"$work/game.log" 2>&1 &
  game=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
  check "the first game shows its window" "[ -n '$window' ]"
  wait_for "grep -qF 'startup remove: ID=$first_id' '$work/first.txt'" 10 || true
  check "the first window ends its own launch" "grep -qxF 'startup remove: ID=$first_id' '$work/first.txt'"
  stop_listening

  # Any time will do: no window manager here compares it with others.
  click_time=$((2000000 + RANDOM))
  second_id="vexlo-test-$run_id-second_TIME$click_time"
  listen "$work/second.txt" --as-window-manager
  status=0
  DESKTOP_STARTUP_ID=$second_id timeout 30 "$vexlo" --data-dir "$work/game" >"$work/second.log" 2>&1 || status=$?
  expect "the second start ends with" "$status" 0
  wait_for "grep -q '^active-window $window ' '$work/second.txt'" 10 || true
  check "the running copy ends the second launch" \
    "grep -qxF 'startup remove: ID=$second_id' '$work/second.txt'"
  # Source 1 (an application), the click's time, and the window's last user time the same.
  check "the window manager is asked for the game's window with the click's time" \
    "grep -qxF 'active-window $window 1 $click_time $click_time' '$work/second.txt'"
  stop_listening
  expect "the second start opened no window" \
    "$(xdotool search --onlyvisible --name '^Vexlo$' | wc -l)" 1

  kill -TERM "$game"
  status=0
  wait "$game" || status=$?
  expect "the game quits with" "$status" 0
  if [ "$failed" -ne 0 ]; then
    for log in first.txt second.txt game.log second.log; do echo "--- $log"; cat "$work/$log"; done
  fi
  exit "$failed"
fi

vexlo=$(realpath "$1")
listener=$(realpath "$2")
need_tools xvfb-run xdotool
make_work
unset DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
run_inside_display "$0" "$vexlo" "$listener" "$work"
