#!/usr/bin/env bash
# Installs the Debian packages the build needs, when some are missing (apt-get as root, else sudo).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libbullet-dev librecast-dev
  libsdl2-dev libstb-dev fonts-dejavu-core libgl1-mesa-dri espeak-ng
  desktop-file-utils xdotool
)
[ -n "${SHIFTBOT_EXTRA_PACKAGES:-}" ] && read -r -a extra <<<"$SHIFTBOT_EXTRA_PACKAGES" && packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  apt() { DEBIAN_FRONTEND=noninteractive apt-get "$@"; }
else
  apt() { sudo DEBIAN_FRONTEND=noninteractive apt-get "$@"; }
fi
apt update -qq
apt install -y -qq --no-install-recommends "${missing[@]}"
