#!/usr/bin/env bash
# Long autopilot runs that go on from level to level, one per seed, each on a fresh store that
# has finished the tutorial, holds 1000 coins and starts the mode's first level. Checks that
# every seed clears at least the first MIN_LEVELS levels of the mode and that the stored level
# index never runs ahead of the levels won. Long: run it on demand, not in CI.
#
#   tools/autopilot-soak.sh [--bin PATH] [--mode CarrerMode|CarMode|DinoMode|BikeMode]
#                           [--seconds S] [--seeds "1 2 ..."] [--min-levels N]
#
# Prints one line per seed (levels won, final stored keys, wall time) and exits 1 if any seed
# falls short.
set -uo pipefail
cd "$(dirname "$0")/.."

bin=build/shiftbot
seconds=7200
seeds="1 2 3 4 5 6 7 8 9 10"
min_levels=3
mode=CarrerMode
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --min-levels) min_levels=$2; shift 2 ;;
    --mode) mode=$2; shift 2 ;;
    *) echo "usage: $0 [--bin PATH] [--mode NAME] [--seconds S] [--seeds \"1 2 ...\"] [--min-levels N]" >&2; exit 2 ;;
  esac
done
case "$mode" in
  CarrerMode) mode_index=0 ;;
  CarMode) mode_index=1 ;;
  DinoMode) mode_index=2 ;;
  BikeMode) mode_index=3 ;;
  *) echo "unknown mode '$mode' (CarrerMode, CarMode, DinoMode or BikeMode)" >&2; exit 2 ;;
esac
if [ ! -x "$bin" ]; then
  echo "no game binary at $bin (build it, or pass --bin)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

stored() {  # stored KEY STORE: the value, or "-" when the key is not there
  local v
  v=$("$bin" progress get "$1" --store "$2" 2>/dev/null) || v=-
  echo "${v:--}"
}

failed=0
for seed in $seeds; do
  store="$work/seed$seed.sqlite3"
  log="$work/seed$seed.log"
  for kv in "TutorialDone 1" "FirstTime 1" "Mode $mode_index" "SelectedLevel$mode 0" "TotalCoins 1000"; do
    set -- $kv
    "$bin" progress set "$1" int "$2" --store "$store" >/dev/null || { echo "seed $seed: cannot set up the store" >&2; exit 2; }
  done
  start=$(date +%s%N)
  "$bin" --headless --scene Gameplay --autopilot --autopilot-next --seconds "$seconds" \
    --store "$store" --seed "$seed" 2>"$log" >/dev/null
  rc=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  wall=$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))

  # Levels won, by the store: each first win of a level unlocks the next one.
  unlocked=$(stored "TotalLevelUnlocked$mode" "$store")
  won=0
  [ "$unlocked" = "-" ] || won=$((unlocked - 1))
  # Distinct levels the log says were won: after the last one the menu's Play replays it.
  logged=$(grep -o "Autopilot: level [0-9]* won" "$log" | sort -u | wc -l)
  last=$(grep -o "Autopilot: level [0-9]* won with score [0-9]* after [0-9.]* s" "$log" | tail -1 | grep -o "after [0-9.]* s")
  selected=$(stored "SelectedLevel$mode" "$store")
  coins=$(stored TotalCoins "$store")
  modes=$(stored TotalModesUnlocked "$store")
  problems=()
  [ "$rc" -eq 0 ] || problems+=("exit $rc")
  [ "$won" -ge "$min_levels" ] || problems+=("only $won levels won")
  if [ "$selected" != "-" ] && [ "$selected" -gt "$won" ]; then
    problems+=("SelectedLevel$mode $selected > $won won")
  fi
  [ "$logged" -eq "$won" ] || problems+=("$logged levels logged won, $won stored")
  verdict=ok
  [ ${#problems[@]} -eq 0 ] || verdict="FAIL: $(IFS=';'; echo "${problems[*]}")"
  printf '%s seed %-3s won %-2s  SelectedLevel %-3s TotalLevelUnlocked %-3s TotalCoins %-6s TotalModesUnlocked %-2s  last win %-14s wall %s s  %s\n' \
    "$mode" "$seed" "$won" "$selected" "$unlocked" "$coins" "$modes" "${last:-none}" "$wall" "$verdict"
  if [ "$verdict" != ok ]; then
    failed=1
    grep -E "error|Autopilot" "$log" | tail -5 | sed 's/^/    /'
  fi
done
exit $failed
