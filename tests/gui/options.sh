#!/bin/bash
# Option dialogs in the real program under a virtual X server, driven by the
# keyboard: Edit > Scene Options (a modal dialog) takes a wider
# projection angle typed into its first field and Enter, which the picture
# shows at once and File > Exit stores; Edit > Position Camera/Lights (a
# tool window that stays open) chooses Light 1 Vector with the arrow keys,
# which draws the light's handle in the picture while the window stays
# open, and Escape closes it. Needs $GRANULUX and $GEN; with $GUI_SHOTS set,
# the pictures are kept there. Exit 77 (skipped) when the X tools are
# missing.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
need_tools xvfb-run xdotool xwininfo import convert compare

if [ "${1:-}" != --inside ]; then
  run_under_xvfb "$0" bash -c '"$GEN" -n 500 -f 12 run.dat >/dev/null'
  exit
fi

keep() { [ -z "${GUI_SHOTS:-}" ] || cp ./*.png "$GUI_SHOTS/" 2>/dev/null || true; }

# The middle of the view as it is on the screen now.
grab_middle() { import -window root -crop "$(view_middle)" +repage "$1"; }
# Pixels that differ between two pictures of the same size.
changed_pixels() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true; }
# The view's middle has changed from $1 by more than $2 pixels (into now.png).
view_changed() {
  grab_middle now.png
  [ "$(changed_pixels "$1" now.png | cut -d' ' -f1)" -gt "$2" ]
}
bigger_share() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(b > 1.5 * a) }'; }

"$GRANULUX" -f run.dat 2>granulux.log &
pid=$!
wait_for find_window || fail "no main window"
wait_for run_read run.dat || fail "the run was not read"
xdotool windowfocus --sync "$window"
xdotool key a
sleep 1
grab_middle before.png

# Edit > Scene Options, the menu's last item; the focus starts in
# Projection Angle, and Enter is OK.
menu_from_end e 0
focus_on "Scene Options"
xdotool key ctrl+a
xdotool type 120
xdotool key Return
wait_for hidden "Scene Options" || fail "Enter did not close the scene dialog"
wait_for view_changed before.png 1000 || fail "the wider angle did not change the picture"
sleep 0.5
grab_middle narrow.png
bigger_share "$(drawn_share narrow.png)" "$(drawn_share before.png)" ||
  fail "the particles did not shrink: $(drawn_share before.png) -> $(drawn_share narrow.png)"

# Edit > Position Camera/Lights, five above the last item, moved off the
# middle of the view. Back from its first field to the radios, which the
# arrow keys choose from.
xdotool windowfocus --sync "$window"
menu_from_end e 5
focus_on "Position Camera/Lights"
xdotool windowmove "$found" 20 60
tool="$found"
xdotool windowfocus --sync "$tool"
xdotool key shift+Tab shift+Tab shift+Tab Up Up
wait_for view_changed narrow.png 20 || fail "choosing Light 1 Vector did not draw the light's handle"
shown "Position Camera/Lights" || fail "the tool window closed"
xdotool windowfocus --sync "$tool" key Escape
wait_for hidden "Position Camera/Lights" || fail "Escape did not close the tool window"

# File > Exit sits above the one recent file.
xdotool windowfocus --sync "$window"
menu_from_end f 1
wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
# 120 as the stored double.
grep -qx "angle=120" "$XDG_CONFIG_HOME/granulux/settings.ini" ||
  fail "the settings hold $(grep '^angle=' "$XDG_CONFIG_HOME/granulux/settings.ini")"
keep
echo "PASS"
