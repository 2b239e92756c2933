#!/bin/bash
# The idle loop's pictures per second in the real window under Xvfb while
# playing, with three graph windows open (a particle's history, whose marker
# moves with every frame, and the two legends) against the same window
# without them, in the same run of the program: median of 3 one-second rate
# lines of playback from the first frame before the graphs open, then of 3
# after. Builds nothing.  Usage: [ROUNDS=R] bench/graphs.sh [BUILD-FOLDER]
set -euo pipefail
script=$(realpath "$0")

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Waits until the log holds $1 rate lines (false when the program ended).
lines_reach() {
  local want=$1
  for _ in $(seq 1200); do
    [ "$(grep -c 'pictures/s' "$log" || true)" -ge "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
rates() { grep 'pictures/s' "$log" | sed -n "$1,$2p" | awk '{ print $2 }' | median; }
count() { grep -c 'pictures/s' "$log" || true; }
# Plays from the first frame (X pauses, Z goes back, C starts) and prints
# the median of 3 rate lines after the next one.
playing_rate() {
  xdotool windowfocus --sync "$window" key x z c
  local n=$(($(count) + 1))
  lines_reach $((n + 3)) || { cat "$log" >&2; exit 1; }
  rates $((n + 1)) $((n + 3))
}
# xdotool fails when it finds nothing, which is no error here.
graphs() { { xdotool search --onlyvisible --name '^Graph Window$' 2>/dev/null || true; } | wc -l; }
# Until there are $1 graph windows, for at most 20 s.
graphs_reach() {
  for _ in $(seq 200); do
    [ "$(graphs)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
menu_entry() {
  xdotool windowfocus --sync "$window" key alt+a
  sleep 0.5
  xdotool key "$1"
}

# Inside the X server: the window alone, then with three graphs.
if [ "${1:-}" = --inside ]; then
  shift
  log=$PWD/graphs.log
  GRANULUX_REPORT_RATE=1 "$@" -x 1280 -y 960 2>"$log" &
  pid=$!
  lines_reach 4 || { cat "$log" >&2; exit 1; }
  window=$(xdotool search --onlyvisible --name '^Granulux$' | head -1)
  alone=$(playing_rate)
  menu_entry p
  for _ in $(seq 200); do
    dialog=$(xdotool search --onlyvisible --name '^Create Analysis Graph$' 2>/dev/null | head -1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  xdotool windowfocus --sync "$dialog" key Return
  graphs_reach 1
  menu_entry t
  graphs_reach 2
  menu_entry a
  graphs_reach 3 || echo "warning: $(graphs) graphs, not 3" >&2
  with=$(playing_rate)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$alone $with"
  exit
fi

root=$(cd "$(dirname "$script")/.." && pwd)
bin=$(cd "${1:-$root/build}/bin" && pwd)
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$HOME"
cd "$work"
"$bin/granulux-gen" -n 1000 -f 600 --seed 7 run.dat >/dev/null

rounds=${ROUNDS:-3}
echo "idle loop at 1280x960 while playing, pictures/s, median of 3 one-second lines under Xvfb, best of $rounds"
printf '%-40s %10s %12s %8s\n' case alone "3 graphs" ratio
measure() {
  local name=$1 best_alone=0 best_with=0; shift
  for _ in $(seq "$rounds"); do
    read -r alone with <<<"$(xvfb-run -a -s "-screen 0 1600x1300x24" bash "$script" --inside "$bin/granulux" "$@")"
    best_alone=$(awk -v a="$best_alone" -v b="$alone" 'BEGIN { print (b > a) ? b : a }')
    best_with=$(awk -v a="$best_with" -v b="$with" 'BEGIN { print (b > a) ? b : a }')
  done
  awk -v n="$name" -v a="$best_alone" -v w="$best_with" 'BEGIN { printf "%-40s %10.2f %12.2f %8.2f\n", n, a, w, w / a }'
}
measure "generated, 1,000 particles, 600 frames" -f run.dat
echo "target: ratio >= 0.85 (three graphs cost the view at most 15% of its pictures)"
