# Shared by the checks that run a program in a real SDL window: skip and
# fail results, the tool check, a private Xvfb server that is started,
# waited for (bounded) and stopped with the program at exit, and for the
# viewer's checks its start in a window, the wait for that window to show a
# picture and the wait for its end. Sourced by the checks; they set $work,
# and $program while a program of theirs runs.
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

# Captures the viewer's window $wid (bounded polling, while the cursor mark
# blinks) until it shows the picture $1; the window is shown at 2x or 1x.
# Fails when the viewer $program ends first (its standard error in err.txt).
xvfb_wait_for_picture() {
  local diff=unknown
  for _ in $(seq 300); do
    kill -0 "$program" 2>/dev/null || fail "Glarion ended early; stderr: $(cat err.txt)"
    if /usr/bin/import -window "$wid" window.png 2>/dev/null; then
      case $(/usr/bin/identify -format '%wx%h' window.png) in
        1280x960) /usr/bin/convert window.png -sample 50% -type TrueColor window1x.png ;;
        640x480) /usr/bin/convert window.png -type TrueColor window1x.png ;;
        *) sleep 0.1; continue ;;
      esac
      diff=$(/usr/bin/compare -metric AE window1x.png "$1" null: 2>&1) && return 0
    fi
    sleep 0.1
  done
  fail "the window never showed $1 (last capture differs in $diff pixels)"
}

# The viewer's checks: after the tool check, a fresh $work holding the model
# $1 as model.vs becomes the current folder, and Xvfb is started.
xvfb_viewer_setup() {
  xvfb_need_tools /usr/bin/import /usr/bin/convert /usr/bin/compare /usr/bin/identify
  rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot use $work"
  cp "$1" model.vs || fail "cannot copy $1"
  xvfb_start
}

# Starts the viewer $prog on model.vs in a window ($program), and finds the
# window ($wid).
xvfb_start_viewer() {
  "$prog" model.vs >out.txt 2>err.txt &
  program=$!
  wid=$(timeout 20 xdotool search --sync --name '^Glarion' | head -1)
  [ -n "$wid" ] || fail "no window appeared; stderr: $(cat err.txt)"
}

# Waits (bounded) for the viewer to end, which $1 made it do; fails unless
# its status is 0.
xvfb_viewer_ended() {
  local status
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  wait "$program"
  status=$?
  program=
  [ "$status" = 0 ] || fail "$1 ended Glarion with status $status"
}
