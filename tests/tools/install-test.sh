#!/usr/bin/env bash
# `cmake --install` into a fresh prefix gives a game that runs from another folder, with a desktop
# entry that validates and an icon where the desktop looks for it.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix with space"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; echo "FAIL: install"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/bin/shiftbot" ] || fail "no bin/shiftbot"
desktop="$prefix/share/applications/shiftbot.desktop"
[ -f "$desktop" ] || fail "no share/applications/shiftbot.desktop"
grep -qx 'Exec=shiftbot' "$desktop" || fail "the entry does not start shiftbot"
grep -qx 'Icon=shiftbot' "$desktop" || fail "the entry names no shiftbot icon"
for size in 48 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/shiftbot.png"
  [ -f "$icon" ] || fail "no icon at $icon"
  # A PNG of that size: the signature, then the IHDR width and height.
  sig=$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')
  [ "$sig" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$dims" = "$size $size" ] || fail "$icon is $dims, not ${size}x${size}"
done

# From another working folder, far from the build and the sources.
mkdir "$tmp/elsewhere"
(cd "$tmp/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/shiftbot" --headless \
   --scene Gameplay --seconds 2 --seed 1 --store "$tmp/p.sqlite3") >"$tmp/run.log" 2>&1 ||
  { cat "$tmp/run.log"; fail "the installed game did not run"; }
grep -q 'starting at scene 3 "Gameplay"' "$tmp/run.log" || { cat "$tmp/run.log"; fail "the installed game did not start the level"; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refused the entry"
else
  echo "note: desktop-file-validate is not installed (desktop-file-utils); the entry was not validated"
fi
echo "ok"
