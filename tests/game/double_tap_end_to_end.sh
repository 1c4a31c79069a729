#!/usr/bin/env bash
# The real program on a virtual display, pressed twice in a hurry: a double click on a card's
# next button must deal one statement and count it once; the right arrow pressed twice within
# the rules' page scroll, or held down, must turn exactly one page.
#     double_tap_end_to_end.sh <vexlo executable>
# Exits 77 (skipped) when the virtual display or the clicking tool is missing (scripts/deps).
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../fixtures/display.sh"

if [ "${1:-}" = "--inside" ]; then
  vexlo=$2 data=$3 shots=$4 screen=$5
  "$vexlo" --data-dir "$data" --device "iPhone 11" >"$data/../vexlo.log" 2>&1 &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  at() { xdotool mousemove --sync $((X + $1)) $((Y + $2)); }
  click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; sleep 1; }
  # The pointer is drawn into the screen: it goes to the same empty corner before each picture.
  corner() { xdotool mousemove 590 990; }
  snapshot() { corner; sleep 1; cp "$screen" "$shots/$1"; }
  # The walkthrough opens from the menu bar's right button, 12 points in on a 116-point bar.
  open_rules() { click 377 80; sleep 1; corner; }
  sleep 2
  click 207 80 # the first click makes the program active
  # The game on a 414 x 896 phone with the tall bar: the card from 146 to 572 points down,
  # tilted a few degrees about its centre; its next button 50 high, 20 above its bottom edge.
  click 207 827 # play
  sleep 2       # the first card has come in
  at 207 527
  xdotool click --repeat 2 --delay 90 1 # a double click on next
  sleep 2
  xdotool key Escape # back to the menu
  sleep 1

  open_rules
  snapshot page0
  xdotool key Right
  snapshot page1
  xdotool key Right
  snapshot page2
  xdotool key Escape
  sleep 1

  open_rules
  xdotool key --delay 100 Right Right # the second while the pages still move
  snapshot twice
  xdotool key Escape
  sleep 1

  open_rules
  xdotool keydown Right # held down long enough for the system to repeat it
  sleep 1.5
  xdotool keyup Right
  snapshot held
  xdotool key Escape
  sleep 1
  kill -TERM "$pid"
  wait "$pid"
  exit $?
fi

vexlo=$(realpath "$1")
need_tools xvfb-run xdotool sqlite3
work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir "$work/data" "$work/shots" "$work/screen"
# The tracking question answered ("Allow": the events go to the log) and notifications registered, so
# that neither question nor the notification explanation comes between the clicks.
printf '%s\n' '{"key":"trackingAuthorizationStatus","type":"int","value":"3"}' >"$work/data/permissions.jsonl"
printf '%s\n' '{"key":"registeredForRemoteNotifications","type":"bool","value":true}' \
  >"$work/data/notification_permissions.jsonl"
# An English-speaking player, on the virtual display rather than offscreen. The display's
# memory is a file (-fbdir), from which the pictures are taken.
export LANG=en_US.UTF-8 LANGUAGE=en LC_ALL= QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 600x1000x24 -fbdir $work/screen" "$(realpath "$0")" --inside "$vexlo" \
  "$work/data" "$work/shots" "$work/screen/Xvfb_screen0"

store="$work/data/SingleViewCoreData.sqlite"
query() { sqlite3 -readonly "$store" "$1"; }
same() { cmp -s "$work/shots/$1" "$work/shots/$2" && echo same || echo different; }
expect "statements dealt: the first and one after the double click" \
  "$(query "SELECT sum(show_count) FROM Text")" "2"
expect "statements counted by the next button" \
  "$(grep -c '"nextTaskIOSAppEvent"' "$work/data/analytics.jsonl" || true)" "1"
expect "the pictures show the pages (page 0 and 1 differ)" "$(same page0 page1)" "different"
expect "the pictures show the pages (page 1 and 2 differ)" "$(same page1 page2)" "different"
expect "right twice within the scroll: on page 1" "$(same twice page1)" "same"
expect "right held down: on page 1" "$(same held page1)" "same"
if [ "$failed" -ne 0 ]; then
  echo "--- program output"
  cat "$work/vexlo.log"
fi
exit "$failed"
