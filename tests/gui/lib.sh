# Helpers of the tests that drive the real program under a virtual X
# server. The sourcing script sets $pid (the program) and $window (its main
# window) once they exist, and may define keep() to save its files when it
# fails. Every wait ends at $GUI_DEADLINE.

# Exit 77 (skipped) when one of the tools is missing.
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# Outside the X server: a fresh home and settings folder in a temporary
# folder, the command given run there to make the test's files, then the
# script again (with --inside) under a virtual X server, and its status.
run_under_xvfb() {
  local script=$1
  shift
  export GUI_DEADLINE=$((EPOCHSECONDS + ${GUI_WAIT_SECONDS:-120}))
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/config MESA_SHADER_CACHE_DISABLE=true
  mkdir -p "$HOME"
  cd "$work"
  "$@"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$script" --inside
}

keep() { :; }
fail() {
  echo "FAIL: $*"
  import -window root failed.png 2>/dev/null || true
  [ -z "${GUI_SHOTS:-}" ] || cp failed.png "$GUI_SHOTS/" 2>/dev/null || true
  keep
  grep -v dconf granulux.log 2>/dev/null || true
  exit 1
}

# Polls a condition until the deadline.
wait_for() {
  until "$@"; do
    [ "$EPOCHSECONDS" -lt "$GUI_DEADLINE" ] || return 1
    sleep 0.1
  done
}

# A window of the program with exactly this title is on screen (its id in
# $found); the open menu's window is titled after the program in lower case.
found=""
shown() {
  for found in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$found" 2>/dev/null)" = "$1" ] && return 0
  done
  return 1
}
hidden() { ! shown "$1"; }
# Waits for the window titled $1 and gives it the keys.
focus_on() {
  wait_for shown "$1" || fail "no \"$1\" window"
  xdotool windowfocus --sync "$found"
}

# The program's main window, into $window.
window=""
find_window() { window=$(xdotool search --onlyvisible --name '^Granulux$' 2>/dev/null | head -1); [ -n "$window" ]; }

# Opens a menu by its mnemonic and picks the item `ups` above its last one;
# with a third number, that item is a submenu and the pick is the item that
# many above the submenu's last.
menu_from_end() {
  xdotool key "alt+$1"
  wait_for shown granulux || fail "the menu alt+$1 did not open"
  xdotool key End
  for _ in $(seq "$2"); do xdotool key Up; done
  if [ -n "${3:-}" ]; then
    xdotool key Right End
    for _ in $(seq "$3"); do xdotool key Up; done
  fi
  xdotool key Return
  wait_for hidden granulux || fail "the menu alt+$1 did not close"
}

# The load of the file named $1 has started once it is among the recent
# files in the settings, and has read the whole of it once the program no
# longer holds it open.
run_read() {
  grep -q "$1" "$XDG_CONFIG_HOME/granulux/settings.ini" 2>/dev/null &&
    ! ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$1"
}

# The size of the picture: the largest window inside the main one.
view_size() {
  xwininfo -children -id "$window" | grep -oE '[0-9]+x[0-9]+\+' | tr -d + |
    awk -Fx '$1 * $2 > best { best = $1 * $2; size = $0 } END { print size }'
}
view_is() { [ "$(view_size)" = "$1" ]; }
# The middle of the picture on the screen (the central 40 % each way, clear
# of the control panel and the overlay's text) as a crop geometry.
view_middle() {
  xwininfo -children -id "$window" | grep -oE '[0-9]+x[0-9]+[+-][0-9]+[+-][0-9]+ +[+-][0-9]+[+-][0-9]+' |
    awk '{ split($1, s, /[x+-]/); split($2, at, /[+-]/)
           if (s[1] * s[2] > best) { best = s[1] * s[2]
             middle = sprintf("%dx%d+%d+%d", s[1] * 0.4, s[2] * 0.4, at[2] + s[1] * 0.3, at[3] + s[2] * 0.3) } }
         END { print middle }'
}
# The share of pixels that are not the background's grey (20 %).
drawn_share() {
  convert "$1" -fuzz 4% -fill black -opaque gray20 -fill white +opaque black -colorspace Gray -format '%[fx:mean]' info:
}
