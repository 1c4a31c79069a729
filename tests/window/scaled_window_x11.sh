#!/usr/bin/env bash
# The real program on virtual displays of laptop and television sizes, played with the
# mouse: the window must fit the screen, and PLAY, clicked where the scaled phone screen
# shows it, must start a game; again after the window is resized, and in fullscreen.
# In fullscreen the room's close-up is tried too: a drag in it and P for a punishment.
#     scaled_window_x11.sh <vexlo executable> [<folder for screenshots>]
# Exits 77 (skipped) when the virtual display or the clicking tool is missing (scripts/deps).
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../fixtures/display.sh"

# The default phone is 390 x 844 points; PLAY is centred 69 points above its bottom.
phone_w=390 phone_h=844 play_x=195 play_y=775

if [ "${1:-}" = "--inside" ]; then
  vexlo=$2 work=$3 mode=$4 screen_w=$5 screen_h=$6 shots=${7:-}
  geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
  click_point() { # x y (points)
    click_phone_point "$1" "$2"
    sleep 1
  }
  games() { sqlite3 -readonly "$work/data/SingleViewCoreData.sqlite" "SELECT sum(show_count) FROM Text"; }
  punishments() { sqlite3 -readonly "$work/data/SingleViewCoreData.sqlite" "SELECT sum(show_count) FROM Punish"; }
  shot() { if [ -n "$shots" ]; then import -window root "$shots-$1.png"; fi; }

  "$vexlo" --data-dir "$work/data" >"$work/vexlo.log" 2>&1 &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
  sleep 2
  geometry
  check "the window is inside the ${screen_w}x${screen_h} screen" \
    "[ $X -ge 0 ] && [ $Y -ge 0 ] && [ $((X + WIDTH)) -le $screen_w ] && [ $((Y + HEIGHT)) -le $screen_h ]"
  check "the window is no larger than the phone" "[ $WIDTH -le $phone_w ] && [ $HEIGHT -le $phone_h ]"
  # The first click makes the program active; a moment later it asks the tracking question
  # in its window, and Escape turns it down.
  click_point 195 60
  sleep 1
  xdotool key Escape
  sleep 1
  if [ "$mode" = fullscreen ]; then
    xdotool key F11
    sleep 2
    geometry
    check "fullscreen fills the screen" "[ $WIDTH -eq $screen_w ] && [ $HEIGHT -eq $screen_h ]"
  fi
  shot menu
  click_point $play_x $play_y
  sleep 2
  check "PLAY at its scaled place started a game" "[ \"$(games)\" = 1 ]"
  # The first game explains notifications over the whole screen; its close button sits at
  # the top right, 35 points in, below the status bar.
  click_point 355 71
  sleep 2
  shot card
  # A drag across the card, scaled like the rest, deals the next statement as a swipe does.
  # From the middle of the card 150 points to the left, within the swipe's 0.7 seconds.
  phone_point 195 400
  from_x=$((X + px)) from_y=$((Y + py))
  phone_point 45 400
  xdotool mousemove --sync $from_x $from_y mousedown 1 \
    mousemove --sync $(((3 * from_x + X + px) / 4)) $from_y \
    mousemove --sync $(((from_x + X + px) / 2)) $from_y \
    mousemove --sync $((X + px)) $((Y + py)) mouseup 1
  sleep 2
  check "a drag across the card dealt the next one" "[ \"$(games)\" = 2 ]"
  if [ "$mode" = fullscreen ]; then
    # The close-up for the room: the card alone, centred, as large as the screen's height
    # allows. A drag from its middle, as long as in the whole view, deals the next one; P
    # deals a punishment, whose button is out of sight; Ctrl+0 shows the whole screen again.
    xdotool key ctrl+plus
    sleep 2
    shot close-up
    geometry
    from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
    to_x=$((from_x - WIDTH / 4))
    xdotool mousemove --sync $from_x $from_y mousedown 1 \
      mousemove --sync $(((3 * from_x + to_x) / 4)) $from_y \
      mousemove --sync $(((from_x + to_x) / 2)) $from_y \
      mousemove --sync $to_x $from_y mouseup 1
    sleep 2
    check "a drag across the card in the close-up dealt the next one" "[ \"$(games)\" = 3 ]"
    xdotool key p
    sleep 2
    shot close-up-punishment
    check "P dealt a punishment" "[ \"$(punishments)\" = 1 ]"
    xdotool key ctrl+0
    sleep 1
  fi
  # Back to the menu, then a window of another shape and size, and PLAY again.
  xdotool key Escape
  sleep 1
  if [ "$mode" = fullscreen ]; then
    # Escape on the menu leaves fullscreen.
    xdotool key Escape
    sleep 2
    geometry
    check "Escape on the menu left fullscreen" "[ $WIDTH -lt $screen_w ]"
  else
    xdotool windowsize --sync "$window" 600 500
    sleep 2
    geometry
    check "the window took the new size" "[ $WIDTH -eq 600 ] && [ $HEIGHT -eq 500 ]"
    shot resized
    click_point $play_x $play_y
    sleep 2
    check "PLAY at its place in the resized window started a game" "[ \"$(games)\" = 3 ]"
    xdotool windowmove --sync "$window" 100 50
    sleep 1
  fi
  kill -TERM "$pid"
  wait "$pid" || failed=1
  if [ "$mode" != fullscreen ]; then
    # The next start opens the window where and as large as it was.
    "$vexlo" --data-dir "$work/data" >>"$work/vexlo.log" 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
    sleep 2
    geometry
    check "the next start restored the window's place and size" \
      "[ $X -eq 100 ] && [ $Y -eq 50 ] && [ $WIDTH -eq 600 ] && [ $HEIGHT -eq 500 ]"
    kill -TERM "$pid"
    wait "$pid" || failed=1
  else
    # --fullscreen opens fullscreen; quitting there, the next start is fullscreen again.
    "$vexlo" --data-dir "$work/data" --fullscreen >>"$work/vexlo.log" 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
    sleep 2
    geometry
    check "--fullscreen fills the screen" "[ $WIDTH -eq $screen_w ] && [ $HEIGHT -eq $screen_h ]"
    kill -TERM "$pid"
    wait "$pid" || failed=1
    "$vexlo" --data-dir "$work/data" >>"$work/vexlo.log" 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
    sleep 2
    geometry
    check "the next start is fullscreen again" "[ $WIDTH -eq $screen_w ] && [ $HEIGHT -eq $screen_h ]"
    kill -TERM "$pid"
    wait "$pid" || failed=1
  fi
  exit "$failed"
fi

vexlo=$(realpath "$1")
shots=${2:+$(realpath "$2")}
need_tools xvfb-run xdotool sqlite3
export LANG=en_US.UTF-8 LANGUAGE=en LC_ALL= QT_QPA_PLATFORM=xcb
failed=0
for run in "window 1366 768" "window 1280 720" "fullscreen 1920 1080"; do
  read -r mode w h <<<"$run"
  work=$(mktemp -d)
  mkdir -m 700 "$work/runtime" "$work/data"
  echo "--- $mode on ${w}x${h}"
  if ! XDG_RUNTIME_DIR="$work/runtime" xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$(realpath "$0")" --inside \
    "$vexlo" "$work" "$mode" "$w" "$h" ${shots:+"$shots/$mode-$w"}; then
    failed=1
    echo "--- program output"
    cat "$work/vexlo.log"
  fi
  rm -rf "$work"
done
exit "$failed"
