#!/usr/bin/env bash
# A friend's card file opened with the game on a virtual display, as a double click on it
# would: "vexlo FILE" while the game runs hands the file to it, whose window shows what the
# file would add; Add, clicked where the scaled phone screen shows it, puts the cards in the
# store. A refused file changes nothing. Then a first start with a file lands in the same
# confirmation.
#     card_import_x11.sh <vexlo executable>
# Exits 77 (skipped) when the virtual display or the clicking tool is missing (scripts/deps).
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../fixtures/display.sh"

# The default phone is 390 x 844 points. The confirmation is centred; its Add button, the
# right half of its action row, is centred 67 points right of the middle and 52 below it.
phone_w=390 phone_h=844 add_x=262 add_y=474

if [ "${1:-}" = "--inside" ]; then
  vexlo=$2 work=$3
  own_cards() { # data directory
    sqlite3 -readonly "$1/SingleViewCoreData.sqlite" \
      "SELECT (SELECT count(*) FROM OwnText) || ' ' || (SELECT count(*) FROM OwnPunish)" 2>/dev/null || echo "none"
  }
  # The tracking question, answered before, does not come over the window.
  prepare() { # data directory
    mkdir -p "$1"
    echo '{"key":"trackingAuthorizationStatus","type":"int","value":"2"}' >"$1/permissions.jsonl"
  }

  prepare "$work/data"
  "$vexlo" --data-dir "$work/data" >"$work/game.log" 2>&1 &
  game=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
  sleep 2
  # A relative path with a blank, from another folder: the running game gets it whole.
  status=0
  (cd "$work/files" && timeout 30 "$vexlo" --data-dir "$work/data" "a friend's cards.vexlo-cards") \
    >"$work/second.log" 2>&1 || status=$?
  check "the start with the file ends with 0" "[ $status = 0 ]"
  sleep 1.5
  check "nothing is added before Add" "[ \"$(own_cards "$work/data")\" = '0 0' ] || [ \"$(own_cards "$work/data")\" = none ]"
  click_phone_point $add_x $add_y
  check "Add at its scaled place added the file's cards" "wait_for '[ \"\$(own_cards \"$work/data\")\" = \"1 1\" ]' 10"
  check "their copy beside the store has them" "grep -q 'Never have I ever eaten snow' '$work/data/own_cards.json'"

  # A file that is not a card file: the game says so and nothing changes.
  status=0
  timeout 30 "$vexlo" --data-dir "$work/data" "$work/files/notes.vexlo-cards" >>"$work/second.log" 2>&1 || status=$?
  check "the start with a refused file ends with 0" "[ $status = 0 ]"
  check "the running game refused it" "wait_for 'grep -q \"notes.vexlo-cards.*refused\" \"$work/game.log\"' 10"
  sleep 1.5
  click_phone_point $add_x $add_y
  sleep 1
  check "the refused file added nothing" "[ \"$(own_cards "$work/data")\" = '1 1' ]"
  kill -TERM "$game"
  status=0
  wait "$game" || status=$?
  check "the game quits with 0" "[ $status = 0 ]"

  # A first start with the file: the confirmation once the menu shows.
  prepare "$work/other"
  "$vexlo" --data-dir "$work/other" "$work/files/a friend's cards.vexlo-cards" >"$work/other.log" 2>&1 &
  game=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vexlo$' | head -1)
  sleep 2
  click_phone_point $add_x $add_y
  check "a start with the file shows the confirmation, and Add adds" "wait_for '[ \"\$(own_cards \"$work/other\")\" = \"1 1\" ]' 10"
  kill -TERM "$game"
  wait "$game" || true

  if [ "$failed" -ne 0 ]; then
    for log in game second other; do echo "--- $log"; cat "$work/$log.log"; done
  fi
  exit "$failed"
fi

vexlo=$(realpath "$1")
need_tools xvfb-run xdotool sqlite3
make_work
mkdir "$work/files"
cat >"$work/files/a friend's cards.vexlo-cards" <<'EOF'
{"format": "vexlo-cards", "version": 1, "cards": [
  {"kind": "statement", "text": "Never have I ever eaten snow."},
  {"kind": "punishment", "text": "Hop <A> times, then point <X>.", "adult": true}
]}
EOF
echo '{"name": "not cards"}' >"$work/files/notes.vexlo-cards"
run_inside_display "$0" "$vexlo" "$work"
