#!/usr/bin/env bash
# The include check passes on the tree as it is and fails on each kind of planted wrong include.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/tools/check-includes.py"
python3 "$check" "$root" >/dev/null || { echo "FAIL: the tree itself breaks the include rules"; python3 "$check" "$root"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
plant() {  # FILE LINE: a copy of src with LINE added to FILE must be refused
  rm -rf "$tmp/src" && cp -r "$root/src" "$tmp/src"
  echo "$2" >>"$tmp/src/$1"
  if python3 "$check" "$tmp" >/dev/null; then echo "FAIL: '$2' in $1 was not caught"; exit 1; fi
}
plant platform/core/Math.h '#include "platform/render/Renderer.h"'
plant platform/audio/AudioSource.h '#include "platform/drivers/SdlAudioOutput.h"'
plant kits/HitBox.h '#include "player/Kavrex_GameManger.h"'
plant combat/Kavrex_SimplePool.h '#include "player/Kavrex_GameManger.h"'
plant player/Kavrex_GameManger.cpp '#include "gameplay/Toolkit_GameplayManager.h"'
plant player/Kavrex_GameManger.h '#include "world/Kavrex_BuldingConfig.h"'
plant progress/ProgressStore.cpp '#include "app/Cli.h"'
plant platform/ui/Button.cpp '#include <SDL.h>'
plant platform/render/Renderer.cpp '#include <sqlite3.h>'
plant platform/render/SceneDrawing.cpp '#include "platform/fx/ParticleSystem.h"'
plant platform/fx/ParticleSystem.h '#include "platform/render/Renderer.h"'
plant gameplay/Toolkit_GameplayManager.cpp '#include <btBulletDynamicsCommon.h>'
echo "check-includes-test: the tree passes and every planted include is caught"
