#!/usr/bin/env bash
# Installs the Debian packages a task needs (only those missing) and builds.
# Usage: scripts/setup.sh [--tests] [build-dir [extra cmake args...]]
#   always:   what building and running the five programs needs
#   --tests:  the test tooling as well (GoogleTest, Google Benchmark, the X
#             server and tools of the real-window checks, ImageMagick for the
#             picture comparisons, groff and man for the man page checks)
# A build folder configured before (by hand, with any CMake generator) keeps
# its generator; a new one gets Ninja.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

case "${1:-}" in
  --help | -h)
    sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
    exit 0
    ;;
esac

tests=0
if [ "${1:-}" = "--tests" ]; then
  tests=1
  shift
fi

packages=(cmake g++ ninja-build libsdl2-dev libpng-dev)
if ((tests)); then
  packages+=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps imagemagick groff-base man-db)
fi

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
generator=(-G Ninja)
if [ -f "$build/CMakeCache.txt" ]; then generator=(); fi
cmake -S . -B "$build" "${generator[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
