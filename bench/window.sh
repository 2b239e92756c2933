#!/bin/bash
# The idle loop's pictures per second in the real window under Xvfb against
# the same start-up and idle passes on the headless surface, both with a
# 1280x960 view, for the bundled example and 100,000 generated particles.
# Builds nothing.  Usage: [ROUNDS=R] bench/window.sh [BUILD-FOLDER]   (default build/, R 3)
set -euo pipefail
script=$(realpath "$0")

# Median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Inside the X server: starts the window, skips $1 rate lines (the load and
# the first pictures), prints the median of the next 5 and ends the program.
run_window() {
  local skip=$1 log=$PWD/window.log; shift
  GRANULUX_REPORT_RATE=1 "$@" -x 1280 -y 960 2>"$log" &
  local pid=$! lines=0
  for _ in $(seq 1200); do
    lines=$(grep -c 'pictures/s' "$log" || true)
    [ "$lines" -ge $((skip + 5)) ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  # The view's own window is the only one of exactly this size.
  xwininfo -root -tree | grep -q ' 1280x960+' || echo "warning: no 1280x960 view" >&2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$lines" -ge $((skip + 5)) ] || { echo "the window gave $lines rate lines" >&2; cat "$log" >&2; exit 1; }
  grep 'pictures/s' "$log" | sed -n "$((skip + 1)),$((skip + 5))p" | awk '{ print $2 }' | median
}

if [ "${1:-}" = --inside ]; then
  shift
  run_window "$@"
  exit
fi

root=$(cd "$(dirname "$script")/.." && pwd)
bin=$(cd "${1:-$root/build}/bin" && pwd)

for tool in xvfb-run xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
data=${TMPDIR:-/tmp}/granulux-bench
mkdir -p "$data"
generated=$data/gen-100000x5.dat.gz
[ -s "$generated" ] || "$bin/granulux-gen" -n 100000 -f 5 --seed 7 "$generated" >/dev/null
# The same particles as spheres, 4 to 8 pixels across at the camera below.
spheres=$data/spheres-100000.xml
[ -s "$spheres" ] || cat >"$spheres" <<'XML'
<scene><particleset>
  <particle count="100000" r="0.8" g="0.6" b="0.3"><sphere><radius>0.004</radius></sphere></particle>
</particleset></scene>
XML
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config MESA_SHADER_CACHE_DISABLE=true
mkdir -p "$HOME"
cd "$work"

rounds=${ROUNDS:-3}

# One case, given as the program's options: the headless figure, then the
# window's, taking turns, best of $rounds rounds. The window skips twice the
# headless load time plus three seconds of rate lines.
measure() {
  local name=$1; shift
  local headless load skip window best_headless=0 best_window=0
  for _ in $(seq "$rounds"); do
    headless=$("$bin/granulux-bench-idle" "$@")
    load=$(sed -n 's/.*(load \([0-9.]*\) s.*/\1/p' <<<"$headless")
    skip=$(awk -v l="$load" 'BEGIN { printf "%d", 2 * l + 3.5 }')
    window=$(xvfb-run -a -s "-screen 0 1600x1300x24" bash "$script" --inside "$skip" "$bin/granulux" "$@")
    best_headless=$(awk -v a="$best_headless" -v b="$(awk '{ print $2 }' <<<"$headless")" 'BEGIN { print (b > a) ? b : a }')
    best_window=$(awk -v a="$best_window" -v b="$window" 'BEGIN { print (b > a) ? b : a }')
  done
  awk -v n="$name" -v w="$best_window" -v h="$best_headless" \
    'BEGIN { printf "%-34s %10.2f %10.2f %8.2f\n", n, w, h, w / h }'
}

echo "idle loop at 1280x960, pictures/s, best of $rounds (window: median of 5 one-second lines under Xvfb; headless: 5 s)"
printf '%-34s %10s %10s %8s\n' case window headless ratio
# The cameras frame the particles: the default camera shows a dot.
measure "examples/drum (400 particles)" \
  -f "$root/examples/drum.dat.gz" -d "$root/examples/drum.xml" -cam 0 0 0.3 0 0 0
measure "generated, 100,000 particles" -f "$generated" -cam 0.5 0.5 1.9 0.5 0.5 0.5
measure "the same as Phong sprite spheres" -f "$generated" -d "$spheres" -shader phong -cam 0.5 0.5 1.9 0.5 0.5 0.5
echo "target: ratio >= 0.87 (the window at most 15% more time per picture)"
