#!/usr/bin/env bash
# Measures the CPU a program uses while it waits for a key with a blinking
# mark in a real SDL window on a private Xvfb server.
# Usage: idle_cpu.sh SECONDS PROGRAM [ARGS...]   (e.g. platform_keyecho blink)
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
"$@" >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q ready "$work/out" 2>/dev/null && break; sleep 0.1; done
sleep 1
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(cpu)
sleep "$seconds"
after=$(cpu)
kill -TERM "$pid"
wait "$pid" || true
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle %d s: %.3f s CPU = %.3f%% of one core\n", s, t / hz, 100 * t / hz / s }'
