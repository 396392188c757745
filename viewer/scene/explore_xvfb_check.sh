#!/usr/bin/env bash
# Runs Glarion in a real SDL window on a private Xvfb server, draws a model
# with keys, then zooms with the wheel, pans with a middle-button drag,
# picks a surface with a click and turns the view with a left-button drag,
# all through xdotool, and checks that the window shows the same pixels as
# the headless run of the same steps.
# Usage: explore_xvfb_check.sh GLARION MODEL WORKDIR. Exit 0 = same,
# 77 = cannot run here (no Xvfb or tools), anything else = a difference.
set -u
prog=$1
model=$2
work=$3
here=${BASH_SOURCE[0]%/*}
[ "$here" = "${BASH_SOURCE[0]}" ] && here=.
. "$here/../platform/xvfb_lib.sh" || exit 1

xvfb_viewer_setup "$model"

# The headless pictures: drawn, then after the mouse steps.
"$prog" --headless --keys "Down Down Down Enter" --picture drawn.png model.vs >headless.txt 2>&1
"$prog" --headless --keys "Down Down Down Enter wheel:400,200:2 drag:300,300:340,260:middle click:380,250
  shot:mouse.png drag:450,300:500,280" --picture orbit.png model.vs >>headless.txt 2>&1
[ -f drawn.png ] && [ -f mouse.png ] && [ -f orbit.png ] || fail "headless runs wrote no pictures: $(cat headless.txt)"
/usr/bin/compare -metric AE drawn.png mouse.png null: 2>/dev/null && fail "the mouse steps changed nothing"
/usr/bin/compare -metric AE mouse.png orbit.png null: 2>/dev/null && fail "the left drag changed nothing"

xvfb_start_viewer
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --delay 30 Down Down Down Return
xvfb_wait_for_picture drawn.png
eval "$(xdotool getwindowgeometry --shell "$wid")"
scale=1
[ "$WIDTH" -ge 1280 ] && scale=2
# Screen pixel X,Y as a point inside that pixel of the window.
at() { echo $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)); }
xdotool mousemove --window "$wid" $(at 400 200) click 4 click 4
xdotool mousemove --window "$wid" $(at 300 300) mousedown 2 mousemove --window "$wid" $(at 320 280) \
  mousemove --window "$wid" $(at 340 260) mouseup 2
xdotool mousemove --window "$wid" $(at 380 250) click 1
xvfb_wait_for_picture mouse.png
xdotool mousemove --window "$wid" $(at 450 300) mousedown 1 mousemove --window "$wid" $(at 480 290) \
  mousemove --window "$wid" $(at 500 280) mouseup 1
xvfb_wait_for_picture orbit.png
xdotool key --delay 30 ctrl+c
xvfb_viewer_ended "Ctrl-C"
echo "window equals the headless pictures after wheel, middle drag, click and left drag"
cd / && rm -rf "$work"
exit 0
