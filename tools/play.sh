#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it. Arguments go to shiftbot.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target shiftbot
exec build/shiftbot "$@"
