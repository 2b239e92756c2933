#!/bin/bash
# The real program under a virtual X server, driven by keys and menus: a
# load, playback, saved pictures, exact window sizes and a cancelled size
# prompt, full screen and back, and File > Exit storing the settings. Needs
# $GRANULUX and $GEN; with $GUI_SHOTS set, the screenshots and saved pictures
# are kept there.
# Exit 77 (skipped) when the X tools are missing.
set -euo pipefail

for tool in xvfb-run xdotool import convert identify; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

if [ "${1:-}" != --inside ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/config MESA_SHADER_CACHE_DISABLE=true
  mkdir -p "$HOME"
  "$GEN" -n 2000 -f 20 "$work/run.dat" >/dev/null
  cd "$work"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside
  exit
fi

keep_pictures() { [ -z "${GUI_SHOTS:-}" ] || cp ./*.png "$GUI_SHOTS/" 2>/dev/null || true; }
fail() {
  echo "FAIL: $*"
  import -window root failed.png 2>/dev/null || true
  keep_pictures
  exit 1
}

# Polls a condition for up to $1 seconds.
wait_for() {
  local seconds=$1; shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

size_of() { identify -format '%wx%h' "$1"; }

# The share of pixels clearly brighter than the grey background.
bright_share() { convert "$1" -colorspace Gray -threshold 60% -format '%[fx:mean]' info:; }

# Opens a menu by its mnemonic and picks the item `ups` above its last one.
menu_from_end() {
  xdotool key "alt+$1"; sleep 0.5
  xdotool key End
  for _ in $(seq "$2"); do xdotool key Up; done
  xdotool key Return; sleep 1
}

save_picture() {
  xdotool key s
  wait_for 10 test -s "$1" || fail "no $1 after pressing S"
  sleep 0.5
}

"$GRANULUX" -f run.dat 2>granulux.log &
pid=$!
window=""
find_window() { window=$(xdotool search --onlyvisible --name '^Granulux$' 2>/dev/null | head -1); [ -n "$window" ]; }
wait_for 30 find_window || fail "no main window"
# 2000 particles in 20 frames load in well under a second.
sleep 3
xdotool windowfocus --sync "$window"

# Fit the camera to the data, play, jump to the end, save.
xdotool key a; sleep 0.5
xdotool key c; sleep 1
xdotool key b; sleep 0.5
save_picture temp000001.png
share=$(bright_share temp000001.png)
awk -v s="$share" 'BEGIN { exit !(s > 0.002) }' || fail "the saved picture shows no particles ($share bright)"
import -window root screen.png
spread=$(convert screen.png -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the screen is blank (deviation $spread)"

# View > Set to Arbitary Size, three items above the menu's last.
menu_from_end v 3
xdotool type 640; xdotool key Return; sleep 0.5
xdotool type 480; xdotool key Return; sleep 1
save_picture temp000002.png
[ "$(size_of temp000002.png)" = 640x480 ] || fail "the arbitrary size gave $(size_of temp000002.png)"

# Escape cancels the second prompt: no height, so the size stays.
menu_from_end v 3
xdotool type 800; xdotool key Return; sleep 0.5
xdotool key Escape; sleep 1
save_picture temp000003.png
[ "$(size_of temp000003.png)" = 640x480 ] || fail "a cancelled size prompt gave $(size_of temp000003.png)"

# View > Full-screen Mode, one above the last; Escape restores the window.
menu_from_end v 1
save_picture temp000004.png
[ "$(size_of temp000004.png)" = 1280x1024 ] || fail "full screen gave $(size_of temp000004.png)"
xdotool key Escape; sleep 1
save_picture temp000005.png
[ "$(size_of temp000005.png)" = 640x480 ] || fail "leaving full screen gave $(size_of temp000005.png)"

# File > Exit sits above the one recent file.
menu_from_end f 1
wait_for 20 bash -c "! kill -0 $pid 2>/dev/null" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"
grep -q "run.dat" "$XDG_CONFIG_HOME/granulux/settings.ini" || fail "the settings do not hold the last file"
keep_pictures
echo "PASS"
