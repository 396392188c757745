#!/usr/bin/env bash
# Installs what the suite needs from Debian's packages (only what is missing)
# and builds it. Usage: scripts/setup.sh [build-dir [extra cmake args...]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake g++ ninja-build pkg-config
  libgtest-dev libbenchmark-dev
  libsdl2-dev libpng-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-apps imagemagick
  groff-base man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "${missing[@]}" >/dev/null
fi

build=${1:-build}
shift || true
cd "$here"
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
