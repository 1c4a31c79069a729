#!/usr/bin/env bash
# The real program on a virtual display, played with the mouse and the keyboard as a person
# would: turn down the tracking question that the game asks in its own window, untick a
# statement pack, switch to the punishments and untick one there, play, deal a few
# statements, go back, quit. Then the store file must hold those ticks and the raised show
# counts, and the data directory the refusal.
#     end_to_end.sh <vexlo executable>
# Exits 77 (skipped) when the virtual display or the clicking tool is missing (scripts/deps).
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../fixtures/display.sh"

if [ "${1:-}" = "--inside" ]; then
  vexlo=$2 data=$3
  "$vexlo" --data-dir "$data" --device "iPhone 11" >"$data/../vexlo.log" 2>&1 &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
  echo "$window" >"$data/../window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; sleep 1; }
  key() { xdotool key "$1"; sleep 1; }
  sleep 2
  # The first click makes the program active, and a moment later the game asks the tracking
  # question in an alert over the menu, inside its window; the alert takes the keys once it
  # is on, and Escape asks the game not to track. No other window may have come up for it.
  click 207 80
  sleep 1
  xdotool getwindowfocus >"$data/../focus_at_question"
  key Escape
  # The menu on a 414 x 896 phone with the tall bar: the bar is 116 points high, the switch
  # below it from 136 to 176, the rows 55 points high from 188, their ticks 39 points from
  # the right edge, the play button centred 69 points above the bottom.
  click 375 $((188 + 2 * 55 + 27)) # untick the third statement pack
  click 310 156                    # the punishments
  click 375 $((188 + 0 * 55 + 27)) # untick the first punishment pack
  click 207 827                    # play
  sleep 1
  # At its first appearance the game explains notifications over the whole screen; its
  # close button sits at the top right, 12 points in, below the status bar.
  click 379 71
  for _ in 1 2 3; do key Right; done # three more statements after the first
  key Escape                         # back to the menu
  kill -TERM "$pid"
  wait "$pid"
  exit $?
fi

vexlo=$(realpath "$1")
need_tools xvfb-run xdotool sqlite3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
# An English-speaking player, on the virtual display rather than offscreen.
export LANG=en_US.UTF-8 LANGUAGE=en LC_ALL= QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 600x1000x24" "$(realpath "$0")" --inside "$vexlo" "$work/data"

store="$work/data/SingleViewCoreData.sqlite"
query() { sqlite3 -readonly "$store" "$1"; }
expect "statement pack ticks, in id order" \
  "$(query "SELECT group_concat(is_select, '') FROM (SELECT is_select FROM Pack_text WHERE locale = 'en' ORDER BY pack_text_id)")" "1101111"
expect "punishment pack ticks, in id order" \
  "$(query "SELECT group_concat(is_select, '') FROM (SELECT is_select FROM Pack_punish WHERE locale = 'en' ORDER BY pack_punish_id)")" "01111"
expect "statements dealt" "$(query "SELECT sum(show_count) FROM Text")" "4"
expect "each dealt once" "$(query "SELECT count(*) FROM Text WHERE show_count = 1")" "4"
expect "all from ticked English packs or their shared pool" \
  "$(query "SELECT count(*) FROM Text WHERE show_count > 0 AND locale = 'en' AND pack_id IN
      (SELECT pack_text_id FROM Pack_text WHERE locale = 'en' AND is_select = 1 UNION SELECT -1)")" "4"
expect "the other languages untouched" \
  "$(query "SELECT count(*) FROM Pack_text WHERE locale <> 'en' AND is_select = 0")" "0"
expect "the question asked inside the game's window" "$(cat "$work/focus_at_question")" "$(cat "$work/window")"
# 2 is the denied status, as the platform keeps it.
expect "the tracking question turned down in the window" \
  "$(sed -n 's/.*"key":"trackingAuthorizationStatus".*"value":"\([0-9]*\)".*/\1/p' "$work/data/permissions.jsonl")" "2"
if [ "$failed" -ne 0 ]; then
  echo "--- program output"
  cat "$work/vexlo.log"
fi
exit "$failed"
