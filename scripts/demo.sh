#!/usr/bin/env bash
# Set-up (only what building and running the five programs needs: no test
# tools), then the analyst's pipeline on the bundled examples. Every output
# goes to out/ (the examples themselves are never changed).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/setup.sh build

bin="$here/build/bin"
out="$here/out"
rm -rf "$out"
mkdir -p "$out"
cp examples/* "$out/"
cd "$out"
step() { printf '\n== %s\n' "$*"; }

step "Fendrel: split the warped lid panels of the cabinet into two triangles each"
"$bin/Fendrel" Fendrel-cabinet.vs 2
results=("fixed geometry:      $out/Fendrel-cabinet.vs (log: $bin/FENDREL.LOG)")

step "Glarion: look at the fixed cabinet"
if [ -z "${CI:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "(a window opens: Tab moves between fields, Enter accepts; leave with the quit button or Esc)"
  "$bin/Glarion" Fendrel-cabinet.vs
  results+=("viewer log:          $out/GLARION.LOG")
else
  echo "(no display: rendering headlessly to a picture; the cabinet's surfaces face"
  echo " inward, so from outside they are black with white outlines, and the lid's"
  echo " new triangles show as its diagonals)"
  "$bin/Glarion" --keys 'Tab Tab Tab Enter' --picture cabinet.png Fendrel-cabinet.vs
  results+=("picture of geometry: $out/cabinet.png (viewer log: $out/GLARION.LOG)")
fi

step "Tolvane: fold the emittances into the room's view factors"
"$bin/Tolvane" Tolvane-room.vf Tolvane-room.em room-gray.vf
results+=("gray VF file:        $out/room-gray.vf (log: $bin/Tolvane.log)")

step "Caldris: net radiant heat transfer in the room"
"$bin/Caldris" room-gray.vf Caldris-room.tk room-heat.txt
results+=("heat-transfer table: $out/room-heat.txt (log: $bin/Caldris.log)")

step "Quorrel: convert the binary duct VF file to text"
"$bin/Quorrel" Quorrel-duct.vf duct.txt
results+=("text VF file:        $out/duct.txt")

printf '\n== Where the outputs went\n'
printf '  %s\n' "${results[@]}"
