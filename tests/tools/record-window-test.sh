#!/usr/bin/env bash
# A session played in the window, with keys and clicks sent to it from outside as a person's
# would be, is recorded; the recording replays headless to the same score and the same store.
# Needs a display (the suite runs under Xvfb) and xdotool; skips without them.
set -euo pipefail
bin=$1
[ -n "${DISPLAY:-}" ] || { echo "skip: no display"; exit 77; }
command -v xdotool >/dev/null || { echo "skip: xdotool is not installed"; exit 77; }
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for kv in "TutorialDone int 1" "FirstTime int 1" "Mode int 0" "SelectedLevelCarrerMode int 0"; do
  # shellcheck disable=SC2086
  "$bin" progress set $kv --store "$tmp/played.sqlite3" >/dev/null
done

# The OpenGL driver and D-Bus keep a few hundred bytes to the end, which a sanitizer build reports
# as leaks: the leak check is off for the window run only.
LSAN_OPTIONS=detect_leaks=0 SHIFTBOT_AUDIO=none "$bin" --scene Gameplay --seed 5 --seconds 9 --store "$tmp/played.sqlite3" \
  --record "$tmp/session.txt" 2>"$tmp/window.log" &
pid=$!
# A busy machine builds the scene slowly: input is sent once the game says its window is up.
timeout 30 sh -c "until grep -q 'Window open' '$tmp/window.log'; do sleep 0.1; done" ||
  fail "the game never said its window was open"
# Looked for only then, and by this game's process: a window seen earlier may be one the video
# driver makes and drops while it starts, and other tests may have theirs on the same display.
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Shiftbot$' | head -1) ||
  fail "the window did not appear"
sleep 2
xdotool mousemove --window "$wid" 640 495 click 1     # the objective panel's OK
sleep 0.5
xdotool keydown --window "$wid" w
sleep 1
xdotool mousemove --window "$wid" 500 300             # into the view, away from the buttons
xdotool mousedown --window "$wid" 1                   # hold fire
sleep 2
xdotool mouseup --window "$wid" 1
xdotool keyup --window "$wid" w
xdotool keydown --window "$wid" 2 && sleep 0.1 && xdotool keyup --window "$wid" 2   # the car
wait "$pid" || { cat "$tmp/window.log"; fail "the window run failed"; }
pid=

grep -q '^pointer down 0 ' "$tmp/session.txt" || fail "the click was not recorded: $(cat "$tmp/session.txt")"
grep -q '^key down 323' "$tmp/session.txt" || fail "the held mouse button was not recorded"
grep -q '^key down 50' "$tmp/session.txt" || fail "the form key was not recorded"
# The axis eases in; on a busy machine the held key may not last the frames it takes to reach 1.
grep -Eq '^axis Vertical (1|0?\.[0-9]*[1-9])' "$tmp/session.txt" || fail "walking was not recorded"

# The recording checks its own end (score and store); the dumps are compared besides.
"$bin" --headless --script "$tmp/session.txt" --store "$tmp/replayed.sqlite3" 2>"$tmp/replay.log" ||
  { cat "$tmp/replay.log"; fail "the replay did not end where the session did"; }
"$bin" progress dump --store "$tmp/played.sqlite3" >"$tmp/played.json"
"$bin" progress dump --store "$tmp/replayed.sqlite3" >"$tmp/replayed.json"
cmp -s "$tmp/played.json" "$tmp/replayed.json" ||
  fail "the stores differ: $(cat "$tmp/played.json") vs $(cat "$tmp/replayed.json")"
# The same log, but for what only the window says.
grep -v -e 'Window open' -e 'Session recorded' -e 'Gamepad' -e '^info: audio: ' "$tmp/window.log" | sed 's/^[a-z]*: //' >"$tmp/a"
sed 's/^[a-z]*: //' "$tmp/replay.log" >"$tmp/b"
diff "$tmp/a" "$tmp/b" >/dev/null || fail "the logs differ: $(diff "$tmp/a" "$tmp/b" | head -20)"
cp "$tmp/session.txt" "${SHIFTBOT_KEEP_SESSION:-/dev/null}"
echo "ok: $(grep -c . "$tmp/session.txt") lines, $(grep '^expect score' "$tmp/session.txt")"
