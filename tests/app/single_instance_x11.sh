#!/usr/bin/env bash
# The real program on a virtual display, started twice on one data directory as a player
# double-clicking its launcher would: the second start ends with 0 and brings the first
# copy's window to the front, over another window.
#     single_instance_x11.sh <vexlo executable>
# Exits 77 (skipped) when the virtual display or the clicking tool is missing (scripts/deps).
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../fixtures/display.sh"

if [ "${1:-}" = "--inside" ]; then
  vexlo=$2 work=$3
  # The game window that is not the one given: the newest game's, once it shows (30 s at most).
  new_window() {
    for _ in $(seq 300); do
      for w in $(xdotool search --onlyvisible --name '^Vexlo$'); do
        [ "$w" != "$1" ] && { echo "$w"; return 0; }
      done
      sleep 0.1
    done
    return 1
  }
  # The window under the pointer, which stays at a point both windows cover.
  on_top() {
    eval "$(xdotool getmouselocation --shell)"
    echo "$WINDOW"
  }

  "$vexlo" --data-dir "$work/game" >"$work/game.log" 2>&1 &
  game=$!
  game_window=$(new_window "") || { echo "FAIL: the first game showed no window"; cat "$work/game.log"; exit 1; }
  # Another game on another data directory opens over it and takes the focus.
  "$vexlo" --data-dir "$work/other" >"$work/other.log" 2>&1 &
  other=$!
  other_window=$(new_window "$game_window") || { echo "FAIL: the other game showed no window"; cat "$work/other.log"; exit 1; }
  xdotool windowmove --sync "$game_window" 0 0 windowmove --sync "$other_window" 0 0
  xdotool windowraise "$other_window" windowfocus --sync "$other_window"
  xdotool mousemove --sync 100 100
  expect "the other game is on top before" "$(on_top)" "$other_window"

  status=0
  timeout 30 "$vexlo" --data-dir "$work/game" >"$work/second.log" 2>&1 || status=$?
  expect "the second start ends with" "$status" 0
  # The first copy answers on its event loop; give it a moment.
  for _ in $(seq 50); do
    [ "$(on_top)" = "$game_window" ] && break
    sleep 0.1
  done
  expect "the first game is on top" "$(on_top)" "$game_window"
  # Who gets the keyboard is the window manager's to say: the game asks it through
  # _NET_ACTIVE_WINDOW. On a bare X server Qt sets the focus with the time of the last event
  # the game saw, which X refuses as older than the last focus change, so it is not checked
  # here.
  expect "the second start opened no window" \
    "$(xdotool search --onlyvisible --name '^Vexlo$' | wc -l)" 2

  for pid in "$game" "$other"; do
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    expect "a game quits with" "$status" 0
  done
  if [ "$failed" -ne 0 ]; then
    for log in game other second; do echo "--- $log"; cat "$work/$log.log"; done
  fi
  exit "$failed"
fi

vexlo=$(realpath "$1")
need_tools xvfb-run xdotool
make_work
run_inside_display "$0" "$vexlo" "$work"
