#!/usr/bin/env bash
# Kills a game at every write step of a level win (SHIFTBOT_STORE_KILL_AFTER_WRITES) and checks
# that each crash leaves the store with the whole win or none of it, and that the store still
# opens and plays on. Uses the game built by tools/test.sh unless SHIFTBOT_BIN names another.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${SHIFTBOT_BIN:-build-asan/shiftbot}
[ -x "$bin" ] || { echo "crash-saves: no game at $bin; run tools/test.sh first" >&2; exit 1; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_store() {
  local key value
  while read -r key value; do
    "$bin" progress set "$key" int "$value" --store "$1" >/dev/null
  done <<'KEYS'
TutorialDone 1
FirstTime 1
Mode 0
SelectedLevelCarrerMode 0
TotalCoins 1000
KEYS
}

play() {  # play STORE [KILL-STEP]: the exit status of a game that wins level 1
  local status=0
  # In a subshell of its own, so the shell's note of the kill stays out of the output.
  (env ${2:+SHIFTBOT_STORE_KILL_AFTER_WRITES=$2} "$bin" --headless --scene Gameplay --autopilot \
    --seconds 60 --seed 7 --store "$1" >"$tmp/out" 2>"$tmp/err"; exit $?) 2>/dev/null || status=$?
  return $status
}

# The value of KEY in a dump, "-" when absent.
value() {
  local v
  v=$(grep -o "\"$2\":{\"type\":\"[a-z]*\",\"value\":[-0-9.e+]*}" <<<"$1" | sed 's/.*"value"://; s/}$//')
  echo "${v:--}"
}

# The keys a win writes, as one line: coins, unlocked, level 2, default, locks.
win_keys() {
  local win="$(value "$1" TotalCoins) $(value "$1" TotalLevelUnlockedCarrerMode)"
  win+=" $(value "$1" SelectedLvlCarrerMode1) $(value "$1" Default)"
  for i in 0 1 2; do win+=" $(value "$1" SliderLockedValue$i)"; done
  echo "$win"
}

# Prints "whole", "none" or what is wrong with the store.
classify() {
  local dump
  if ! dump=$("$bin" progress dump --store "$1" 2>&1); then
    echo "unreadable: $dump"
    return
  fi
  for k in "TutorialDone 1" "FirstTime 1" "Mode 0" "SelectedLevelCarrerMode 0"; do
    set -- $k
    [ "$(value "$dump" "$1")" = "$2" ] || { echo "lost $1: $dump"; return; }
  done
  local win
  win=$(win_keys "$dump")
  case "$win" in
    "$whole") echo whole ;;
    # Killed before the first start had saved its locks, or after that but before the win.
    "1000 - - - - - -" | "1000 - - 1 1.0 1.0 1.0") echo none ;;
    *) echo "torn (coins, unlocked, level 2, default, locks: $win): $dump" ;;
  esac
}

shopt -s nullglob
make_store "$tmp/start.sqlite3"
# The whole win, as a run that is not killed leaves it (the score depends on the seed's play).
mkdir -p "$tmp/reference"
cp "$tmp/start.sqlite3" "$tmp/reference/progress.sqlite3"
play "$tmp/reference/progress.sqlite3" || { echo "crash-saves: the reference run failed" >&2; cat "$tmp/err" >&2; exit 1; }
whole=$(win_keys "$("$bin" progress dump --store "$tmp/reference/progress.sqlite3")")
case "$whole" in
  "1"[0-9][0-9][0-9]" 2 1 1 0.5 0.5 0.5") ;;  # a win of level 1 paid over 1000 coins
  *) echo "crash-saves: the reference run did not win level 1: $whole" >&2; exit 1 ;;
esac
points=0 wholes=0 nones=0
for ((step = 1; step <= 200; ++step)); do
  store="$tmp/store-$step/progress.sqlite3"
  mkdir -p "$(dirname "$store")"
  cp "$tmp/start.sqlite3" "$store"
  status=0
  play "$store" "$step" || status=$?
  if [ "$status" -eq 0 ]; then break; fi  # the win took fewer write steps: every one was tried
  if [ "$status" -ne 137 ]; then
    echo "crash-saves: step $step: the game exited with $status, not killed" >&2
    cat "$tmp/err" >&2
    exit 1
  fi
  points=$((points + 1))
  moved=("$store".not-a-store*)
  if [ ${#moved[@]} -gt 0 ]; then
    echo "crash-saves: step $step: the store was set aside after the crash" >&2
    exit 1
  fi
  verdict=$(classify "$store")
  case "$verdict" in
    whole) wholes=$((wholes + 1)); continue ;;
    none) nones=$((nones + 1)) ;;
    *) echo "crash-saves: killed after write step $step: $verdict" >&2; exit 1 ;;
  esac
  # The store goes on working: the next run saves the whole win.
  play "$store" || { echo "crash-saves: step $step: the game after the crash failed" >&2; cat "$tmp/err" >&2; exit 1; }
  verdict=$(classify "$store")
  if [ "$verdict" != whole ]; then
    echo "crash-saves: step $step: the run after the crash left $verdict" >&2
    exit 1
  fi
done
if [ "$step" -gt 200 ]; then
  echo "crash-saves: the game was still being killed after 200 write steps" >&2
  exit 1
fi
# An uninterrupted run is the reference: it wins.
if [ "$(classify "$store")" != whole ]; then
  echo "crash-saves: an uninterrupted game did not save the win: $(classify "$store")" >&2
  exit 1
fi
if [ "$points" -eq 0 ] || [ "$nones" -eq 0 ] || [ "$wholes" -eq 0 ]; then
  echo "crash-saves: expected crashes both before and after the win was saved" \
    "($points points, $nones none, $wholes whole)" >&2
  exit 1
fi
echo "crash-saves: killed a level win at each of its $points write steps; each left none of" \
  "the win ($nones) or all of it ($wholes)"
