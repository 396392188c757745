#!/usr/bin/env bash
# Measures the CPU a program uses while it waits for a key with a blinking
# mark in a real SDL window on a private Xvfb server.
# Usage: idle_cpu.sh SECONDS PROGRAM [ARGS...]
#   e.g. idle_cpu.sh 10 build/bin/platform_keyecho blink
#        idle_cpu.sh 10 build/bin/Glarion examples/Glarion-room.vs
# Prints the CPU seconds used during the idle period and the share of one core.
set -eu
seconds=$1
shift
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display") SDL_AUDIODRIVER=dummy
(cd "$work" && exec "$@") >"$work/out" 2>&1 &
pid=$!
# Wait until the program's window is mapped, then let it settle at its key wait.
for _ in $(seq 100); do [ -n "$(xdotool search --onlyvisible --name . 2>/dev/null)" ] && break; sleep 0.1; done
sleep 2
# Nanoseconds on a CPU, summed over the program's threads.
cpu() { cat /proc/"$pid"/task/*/schedstat | awk '{ t += $1 } END { printf "%d", t }'; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
DISPLAY=$DISPLAY xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed 's/^/window: /'
kill -TERM "$pid"
wait "$pid" || true
awk -v t=$((after - before)) -v s="$seconds" \
  'BEGIN { printf "idle %d s: %.4f s CPU = %.3f%% of one core\n", s, t / 1e9, 100 * t / 1e9 / s }'
