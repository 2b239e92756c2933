#!/bin/bash
# The analysis tools in the real program under a virtual X server: E opens
# the Gradient Creator, a stop dragged along its strip recolours the
# particles (the saved pictures before and after differ in colour), and
# Analysis > Create Trans. Velocity Legend opens a Graph Window showing the
# gradient. Needs $GRANULUX; waits up to $GUI_WAIT_SECONDS. With $GUI_SHOTS
# set, the screenshots and pictures are kept there. Exit 77 (skipped) when
# the X tools are missing.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
need_tools xvfb-run xdotool xwininfo import convert

if [ "${1:-}" != --inside ]; then
  make_cube() {
    # 27 large spheres whose speeds run evenly from 0 to 1: velocity colours
    # cover the whole gradient.
    awk 'BEGIN { for (f = 0; f < 2; f++) { print "* " f; n = 0
                 for (k = -1; k <= 1; k++) for (j = -1; j <= 1; j++) for (i = -1; i <= 1; i++)
                   printf "%d %d %d 1 0 0 0 %g 0 0 0 0 0\n", i, j, k, (n++) / 26 } }' >cube.dat
    printf '<scene><particleset><particle count="27"><sphere><radius>0.45</radius></sphere></particle></particleset></scene>\n' >cube.xml
  }
  run_under_xvfb "$0" make_cube
  exit
fi

keep() { [ -z "${GUI_SHOTS:-}" ] || cp ./*.png "$GUI_SHOTS/" 2>/dev/null || true; }
png_written() { [ -s "$1" ] && [ "$(tail -c 8 "$1" | head -c 4 | tr -d '\0')" = IEND ]; }
shots=0
save_next() {
  shots=$((shots + 1))
  shot=$(printf 'temp%06d.png' "$shots")
  xdotool windowfocus --sync "$window" key s
  wait_for png_written "$shot" || fail "no $shot after pressing S"
}
# Mean red, green and blue of a picture, 0..1.
means() { convert "$1" -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:; }
# How far two pictures differ, pixel by pixel: 0 the same, 1 all opposite.
# (compare's status says whether they differ at all.)
difference() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'; }

"$GRANULUX" -f cube.dat -d cube.xml -color 1 2>granulux.log &
pid=$!
wait_for find_window || fail "no main window"
xdotool windowfocus --sync "$window"
xdotool key a
# The descriptor is applied once the load is done: coloured spheres.
coloured() { save_next; means "$shot" | awk '{ exit !($1 + $2 + $3 > 0.15) }'; }
wait_for coloured || fail "no coloured spheres in $shot ($(means "$shot"))"
# A still picture: what changes later is the colours.
still() { previous=$shot; save_next; awk -v d="$(difference "$previous" "$shot")" 'BEGIN { exit !(d < 0.01) }'; }
wait_for still || fail "the picture does not settle ($(difference "$previous" "$shot") between $previous and $shot)"
before=$shot

xdotool key e
wait_for shown "Gradient Creator" || fail "E opened no Gradient Creator"
editor=$found
# Out of the picture's middle, at the bottom left of the screen.
xdotool windowmove "$editor" 0 560
sleep 0.5
import -window root editor.png
# The strip: the Spectrum's blue starts at its left end and its red ends
# at its right end, both over its whole height. Pixels as "x y r g b".
convert editor.png -crop 600x464+0+560 +repage txt:- |
  sed -nE 's/^([0-9]+),([0-9]+): \(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4 \5/p' >editor.txt
read -r left top bottom <<<"$(awk '$3 < 10 && $4 < 10 && $5 > 245 {
       if (!n++ || $1 < l) l = $1; if (!t || $2 < t) t = $2; if ($2 > b) b = $2 }
       END { print l, t + 560, b + 560 }' editor.txt)"
right=$(awk '$3 > 245 && $4 < 20 && $5 < 10 { if ($1 > r) r = $1 } END { print r }' editor.txt)
[ -n "$left" ] && [ -n "$right" ] && [ "$right" -gt $((left + 100)) ] ||
  fail "no gradient strip in the editor (blue from ${left:-?}, red to ${right:-?})"
y=$(((top + bottom) / 2))
# Spectrum's green stop at 0.33, dragged to the right end.
green=$((left + (right - left) * 33 / 100))
xdotool mousemove "$green" "$y" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((green + (right - green) * step / 6)) "$y"
  sleep 0.1
done
xdotool mouseup 1
sleep 0.3
import -window root dragged.png
save_next
after=$shot
# Reds and oranges are now greens and yellows, greens are greys.
changed=$(difference "$before" "$after")
awk -v d="$changed" 'BEGIN { exit !(d > 0.05) }' ||
  fail "dragging the green stop left the particles' colours as they were ($changed between $before and $after)"

# Analysis > Create Trans. Velocity Legend, by its mnemonic.
xdotool windowfocus --sync "$window" key alt+a
sleep 0.5
xdotool key t
wait_for shown "Graph Window" || fail "no legend's Graph Window"
sleep 1
import -window root legend.png
eval "$(xdotool getwindowgeometry --shell "$found")"
convert legend.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage legend-window.png
# The bar shows the gradient as it is now: red at the top, blue at the bottom.
spread=$(convert legend-window.png -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.1) }' || fail "the legend's window is blank (deviation $spread)"
reds=$(convert legend-window.png -fuzz 10% -fill white -opaque red -fill black +opaque white -format '%[fx:mean]' info:)
blues=$(convert legend-window.png -fuzz 10% -fill white -opaque blue -fill black +opaque white -format '%[fx:mean]' info:)
awk -v r="$reds" -v b="$blues" 'BEGIN { exit !(r > 0.001 && b > 0.01) }' ||
  fail "the legend shows no red top and blue bottom ($reds red, $blues blue)"

kill "$pid"
wait "$pid" 2>/dev/null || true
keep
echo "PASS"
