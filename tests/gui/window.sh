#!/bin/bash
# The real program under a virtual X server, driven by keys and menus: a
# load, playback, saved pictures, exact window sizes and a cancelled size
# prompt, full screen and back, File > Exit storing the settings, and a
# millimetre-sized run opened next, framed on its first frame. Needs
# $GRANULUX and $GEN; with $GUI_SHOTS set, the screenshots and saved pictures
# are kept there.
# Every step waits for what it needs to see, until $GUI_WAIT_SECONDS (the
# test's timeout less a margin) have passed since the start: a sanitized
# program on a busy machine is slow, and no step has a time of its own.
# Exit 77 (skipped) when the X tools are missing.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
need_tools xvfb-run xdotool xwininfo import convert identify

if [ "${1:-}" != --inside ]; then
  make_runs() {
    "$GEN" -n 2000 -f 20 run.dat >/dev/null
    # The same run a thousand times smaller: positions and velocities in millimetres.
    awk '/^[#*]/ { print; next } { for (i = 1; i <= 10; i++) if (i <= 3 || i >= 8) $i *= 0.001; print }' \
      run.dat >mm.dat
  }
  run_under_xvfb "$0" make_runs
  exit
fi

keep_pictures() { [ -z "${GUI_SHOTS:-}" ] || cp ./*.png "$GUI_SHOTS/" 2>/dev/null || true; }
keep() { keep_pictures; }

size_of() { identify -format '%wx%h' "$1"; }

# The share of pixels clearly brighter than the grey background.
bright_share() { convert "$1" -colorspace Gray -threshold 60% -format '%[fx:mean]' info:; }
wait_for_view() { wait_for view_is "$1" || fail "$2: the view is $(view_size), not $1"; }

# Answers the number prompt titled $1; the keys that follow go to the view.
answer() {
  wait_for shown "$1" || fail "no \"$1\" prompt"
  xdotool windowfocus --sync "$found" type "$2"
  xdotool key Return
  wait_for hidden "$1" || fail "the \"$1\" prompt did not close"
  xdotool windowfocus --sync "$window"
}

# A PNG is whole once its last chunk, IEND, is written.
png_written() { [ -s "$1" ] && [ "$(tail -c 8 "$1" | head -c 4 | tr -d '\0')" = IEND ]; }

save_picture() {
  xdotool key s
  wait_for png_written "$1" || fail "no $1 after pressing S"
}

"$GRANULUX" -f run.dat 2>granulux.log &
pid=$!
wait_for find_window || fail "no main window"
wait_for run_read run.dat || fail "the run was not read"
xdotool windowfocus --sync "$window"

# Fit the camera to the data, play, jump to the end, save.
xdotool key a c b
save_picture temp000001.png
share=$(bright_share temp000001.png)
awk -v s="$share" 'BEGIN { exit !(s > 0.002) }' || fail "the saved picture shows no particles ($share bright)"
import -window root screen.png
spread=$(convert screen.png -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the screen is blank (deviation $spread)"

# The View menu fits the screen, whole.
xdotool key alt+v
wait_for shown granulux || fail "the View menu did not open"
eval "$(xdotool getwindowgeometry --shell "$found")"
[ $((Y + HEIGHT)) -le 1024 ] || fail "the View menu runs to $((Y + HEIGHT)) pixels on a screen of 1024"
[ -z "${GUI_SHOTS:-}" ] || import -window root "$GUI_SHOTS/view-menu.png"
xdotool key Escape
wait_for hidden granulux || fail "the View menu did not close"

# View > Window Size (three items above the menu's last) > Set to Arbitary Size.
menu_from_end v 3 0
answer "Window Width" 640
answer "Window Height" 480
wait_for_view 640x480 "the arbitrary size"
save_picture temp000002.png
[ "$(size_of temp000002.png)" = 640x480 ] || fail "the arbitrary size gave $(size_of temp000002.png)"

# Escape cancels the second prompt: no height, so the size stays.
menu_from_end v 3 0
answer "Window Width" 800
wait_for shown "Window Height" || fail "no \"Window Height\" prompt"
xdotool windowfocus --sync "$found" key Escape
wait_for hidden "Window Height" || fail "Escape did not close the \"Window Height\" prompt"
xdotool windowfocus --sync "$window"
save_picture temp000003.png
[ "$(size_of temp000003.png)" = 640x480 ] || fail "a cancelled size prompt gave $(size_of temp000003.png)"

# View > Full-screen Mode, one above the last; Escape restores the window.
menu_from_end v 1
wait_for_view 1280x1024 "full screen"
save_picture temp000004.png
[ "$(size_of temp000004.png)" = 1280x1024 ] || fail "full screen gave $(size_of temp000004.png)"
xdotool key Escape
wait_for_view 640x480 "leaving full screen"
save_picture temp000005.png
[ "$(size_of temp000005.png)" = 640x480 ] || fail "leaving full screen gave $(size_of temp000005.png)"

# File > Exit sits above the one recent file.
menu_from_end f 1
wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
grep -q "run.dat" "$XDG_CONFIG_HOME/granulux/settings.ini" || fail "the settings do not hold the last file"

# The stored camera suits the metre-sized run: through it the millimetre-sized
# one would be a dot in the middle. Its first frame is framed instead.
"$GRANULUX" -f mm.dat 2>>granulux.log &
pid=$!
wait_for find_window || fail "no main window for the millimetre-sized run"
wait_for run_read mm.dat || fail "the millimetre-sized run was not read"
fills_view() {
  import -window root mm.png && convert mm.png -crop "$(view_middle)" +repage middle.png &&
    awk -v s="$(drawn_share middle.png)" 'BEGIN { exit !(s > 0.05) }'
}
wait_for fills_view || fail "the millimetre-sized run does not fill the view (middle $(drawn_share middle.png) drawn)"
# File > Exit sits above the two recent files.
xdotool windowfocus --sync "$window"
menu_from_end f 2
wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"

# Picking: a cube of 27 large spheres round the origin fills the middle of
# the view from any side; P and a click there marks the sphere under the
# pointer, which the next saved picture shows in the mark colour (magenta).
awk 'BEGIN { for (f = 0; f < 2; f++) { print "* " f
             for (k = -1; k <= 1; k++) for (j = -1; j <= 1; j++) for (i = -1; i <= 1; i++)
               printf "%d %d %d 1 0 0 0 0 0 0 0 0 0\n", i, j, k } }' >cube.dat
printf '<scene><particleset><particle count="27"><sphere><radius>0.45</radius></sphere></particle></particleset></scene>\n' >cube.xml
rm -f temp*.png
"$GRANULUX" -f cube.dat -d cube.xml 2>>granulux.log &
pid=$!
wait_for find_window || fail "no main window for the cube"
wait_for run_read cube.dat || fail "the cube was not read"
xdotool windowfocus --sync "$window"
xdotool key a
# The middle of the picture on the screen, and the colour there in a picture.
view_centre() {
  xwininfo -children -id "$window" | grep -oE '[0-9]+x[0-9]+[+-][0-9]+[+-][0-9]+ +[+-][0-9]+[+-][0-9]+' |
    awk '{ split($1, s, /[x+-]/); split($2, at, /[+-]/)
           if (s[1] * s[2] > best) { best = s[1] * s[2]; centre = sprintf("%d %d", at[2] + s[1] / 2, at[3] + s[2] / 2) } }
         END { print centre }'
}
centre_colour() { convert "$1" -gravity center -crop 5x5+0+0 +repage -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]' info:; }
shots=0
save_next() {
  shots=$((shots + 1))
  shot=$(printf 'temp%06d.png' "$shots")
  save_picture "$shot"
}
# The descriptor is applied once the load is done: white spheres in the middle.
white_middle() {
  save_next
  centre_colour "$shot" | awk '{ exit !($1 > 0.3 && $2 > 0.3 && $3 > 0.3) }'
}
wait_for white_middle || fail "no white sphere in the middle of $shot ($(centre_colour "$shot"))"
read -r cx cy <<<"$(view_centre)"
# P, then a click on the sphere marks it in the mark colour. A slow (sanitized)
# program may take the click before the key, as a plain click; then again.
marked_by_pick() {
  xdotool key p
  xdotool mousemove "$cx" "$cy" click 1
  save_next
  centre_colour "$shot" | awk '{ exit !($1 > 0.3 && $2 < 0.1 && $3 > 0.3) }'
}
wait_for marked_by_pick || fail "the sphere clicked in pick mode is not marked in $shot ($(centre_colour "$shot"))"
cp "$shot" picked.png
# File > Exit sits above the three recent files.
menu_from_end f 3
wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
keep_pictures
echo "PASS"
