# Shared by the checks that run a program in a real SDL window: skip and
# fail results, the tool check, and a private Xvfb server that is started,
# waited for (bounded) and stopped with the program at exit. Sourced by the
# checks; they set $work, and $program while a program of theirs runs.
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $* (files in $work)"; exit 1; }

# Skips unless Xvfb, xdotool and the given programs (full paths) are there.
xvfb_need_tools() {
  local tool
  for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || skip "$tool not installed"; done
  for tool in "$@"; do
    [ -x "$tool" ] || skip "$tool not installed"
  done
}

xvfb_cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}

# Starts Xvfb with its files in the current folder (display.txt, xvfb.log),
# exports its DISPLAY for SDL, and waits until it answers; skips if not.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
  xvfb=$!
  program=
  trap xvfb_cleanup EXIT
  for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
  [ -s display.txt ] || skip "Xvfb did not start: $(head -c 300 xvfb.log)"
  export DISPLAY=:$(head -1 display.txt)
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || skip "Xvfb does not answer"
}
