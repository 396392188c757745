#!/usr/bin/env bash
# Runs the key-echo program in a real SDL window on a private Xvfb server,
# types keys into it with xdotool and checks that the key codes received
# and the window's pixels equal the headless backend's for the same keys.
# Usage: xvfb_check.sh KEYECHO WORKDIR. Exit 0 = same, 77 = cannot run here
# (no Xvfb or tools), anything else = a difference (explained on stdout).
set -u
prog=$1
work=$2
here=${BASH_SOURCE[0]%/*}
[ "$here" = "${BASH_SOURCE[0]}" ] && here=.
. "$here/xvfb_lib.sh" || exit 1

xvfb_need_tools /usr/bin/import /usr/bin/convert /usr/bin/compare
rm -rf "$work" && mkdir -p "$work" && cd "$work" || fail "cannot use $work"

xvfb_start

# Waits (bounded) until the output has at least $2 lines matching $1.
wait_lines() {
  for _ in $(seq 300); do
    [ "$(grep -c "$1" out.txt 2>/dev/null)" -ge "$2" ] 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  fail "waited in vain for $2 lines '$1'; got: $(tr '\n' ' ' <out.txt)"
}

# Each xdotool key with the script name and code it must give.
keys=(Up:Up:200 shift+Tab:Shift-Tab:143 ctrl+Return:Ctrl-Enter:10 alt+minus:Alt-minus:130
      alt+equal:Alt-=:131 F11:F11:133 F12:F12:134 shift+F11:Shift-F11:135 shift+F12:Shift-F12:136
      ctrl+F11:Ctrl-F11:137 ctrl+F12:Ctrl-F12:138 alt+u:Alt-U:150 alt+v:Alt-V:175
      Home:Home:199 End:End:207 Prior:PgUp:201 Next:PgDn:209 Insert:Ins:210 Delete:Del:211
      Left:Left:203 Right:Right:205 Down:Down:208 ctrl+Left:Ctrl-Left:243
      ctrl+Right:Ctrl-Right:244 ctrl+End:Ctrl-End:245 Return:Enter:13 Tab:Tab:9
      Escape:Esc:27 BackSpace:Backspace:8 shift+Up:Up:200 KP_Enter:Enter:13
      Menu:#128:128 Pause:#128:128 alt+period:#128:128)
text='aZ0-.=@ ~'
xkeys=() script=() expected=()
for k in "${keys[@]}"; do
  IFS=: read -r x s c <<<"$k"
  xkeys+=("$x") script+=("$s") expected+=("key $c")
done
script+=("\"$text\"")
for ((i = 0; i < ${#text}; i++)); do expected+=("key $(printf '%d' "'${text:i:1}")"); done

"$prog" >out.txt 2>err.txt &
program=$!
wid=$(timeout 20 xdotool search --sync --name '^keyecho$' | head -1)
[ -n "$wid" ] || fail "no window appeared; stderr: $(cat err.txt)"
wait_lines '^ready$' 1
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --delay 20 "${xkeys[@]}"
xdotool type --delay 20 "$text"
wait_lines '^key ' ${#expected[@]}
/usr/bin/import -window "$wid" window.png || fail "cannot capture the window"

got=$(grep '^key ' out.txt | tr '\n' '|')
want=$(printf '%s|' "${expected[@]}")
[ "$got" = "$want" ] || fail "key codes differ: got $got want $want"

"$prog" --headless --keys "${script[*]}" --picture headless.png >headless.txt 2>&1 ||
  fail "headless run failed: $(cat headless.txt)"
size=$(/usr/bin/identify -format '%wx%h' window.png)
[ "$size" = 1280x960 ] || fail "window is $size, not 1280x960 (2x)"
/usr/bin/convert headless.png -sample 200% -type TrueColor expect.png
diff=$(/usr/bin/compare -metric AE window.png expect.png null: 2>&1) ||
  fail "window differs from the headless picture at 2x in $diff pixels"

# Smaller window: whole factor 1, centred, black around it.
xdotool windowsize "$wid" 700 500
sleep 0.5
xdotool key Print F1
script+=(F1)
wait_lines '^key ' $((${#expected[@]} + 1))
/usr/bin/import -window "$wid" small.png || fail "cannot capture the resized window"
"$prog" --headless --keys "${script[*]}" --picture headless2.png >headless.txt 2>&1 ||
  fail "headless run failed: $(cat headless.txt)"
# PrintScreen, taken before F1 arrived, is not passed on and shows the frame.
[ -f screen001.png ] || fail "PrintScreen wrote no screen001.png"
diff=$(/usr/bin/compare -metric AE screen001.png headless.png null: 2>&1) ||
  fail "PrintScreen picture differs from the headless picture in $diff pixels"
/usr/bin/convert headless2.png -background black -gravity center -extent 700x500 -type TrueColor expect2.png
diff=$(/usr/bin/compare -metric AE small.png expect2.png null: 2>&1) ||
  fail "resized window differs from the headless picture in $diff pixels"

# Smaller than the screen (no window manager keeps the minimum size): the
# middle of the screen shows, nothing is written outside the window.
xdotool windowsize "$wid" 500 400
sleep 0.5
xdotool key F2
script+=(F2)
wait_lines '^key ' $((${#expected[@]} + 2))
/usr/bin/import -window "$wid" tiny.png || fail "cannot capture the small window"
"$prog" --headless --keys "${script[*]}" --picture headless3.png >headless.txt 2>&1 ||
  fail "headless run failed: $(cat headless.txt)"
/usr/bin/convert headless3.png -gravity center -extent 500x400 -type TrueColor expect3.png
diff=$(/usr/bin/compare -metric AE tiny.png expect3.png null: 2>&1) ||
  fail "small window differs from the middle of the headless picture in $diff pixels"

xdotool key ctrl+c
wait "$program"
status=$?
program=
[ "$status" = 0 ] || fail "Ctrl-C ended the program with status $status"
[ "$(tail -1 out.txt)" = "key 3" ] || fail "Ctrl-C did not arrive as key 3"

# A request to quit (here SIGTERM, as a window close) also arrives as Ctrl-C.
# The first run's lines go first: the shell empties out.txt only once the new
# process is under way, and its "ready" would let the signal come too early.
rm -f out.txt
"$prog" >out.txt 2>err.txt &
program=$!
wait_lines '^ready$' 1
kill -TERM "$program"
wait "$program"
status=$?
program=
[ "$status" = 0 ] && [ "$(tail -1 out.txt)" = "key 3" ] || fail "SIGTERM: status $status, $(tail -1 out.txt)"
echo "window equals headless picture; $(( ${#expected[@]} + 2 )) key codes as expected"
cd / && rm -rf "$work"
exit 0
