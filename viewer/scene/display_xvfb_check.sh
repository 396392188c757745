#!/usr/bin/env bash
# Runs Glarion in a real SDL window on a private Xvfb server, draws a model
# with keys typed through xdotool, and checks that the window shows the same
# pixels as the headless picture for the same keys; then quits through the
# quit button and expects exit status 0.
# Usage: display_xvfb_check.sh GLARION MODEL WORKDIR. Exit 0 = same,
# 77 = cannot run here (no Xvfb or tools), anything else = a difference.
set -u
prog=$1
model=$2
work=$3
here=${BASH_SOURCE[0]%/*}
[ "$here" = "${BASH_SOURCE[0]}" ] && here=.
. "$here/../platform/xvfb_lib.sh" || exit 1

xvfb_viewer_setup "$model"

# Headless pictures: the form as it starts, and after drawing everything.
"$prog" --headless --picture start.png model.vs >headless.txt 2>&1
"$prog" --headless --keys "Down Down Down Enter" --picture drawn.png model.vs >>headless.txt 2>&1
[ -f start.png ] && [ -f drawn.png ] || fail "headless runs wrote no pictures: $(cat headless.txt)"

xvfb_start_viewer
xvfb_wait_for_picture start.png
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --delay 30 Down Down Down Return
xvfb_wait_for_picture drawn.png
# The focus is now on the clear button: Down reaches quit, Enter leaves.
xdotool key --delay 30 Down Return
xvfb_viewer_ended "the quit button"
grep -q 'After freeing all allocations' GLARION.LOG || fail "no final memory report in GLARION.LOG"
echo "window equals the headless pictures before and after drawing; quit with status 0"
cd / && rm -rf "$work"
exit 0
