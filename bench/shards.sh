#!/bin/bash
# A run rendered whole and as 2 shards side by side (one per core), and the
# reading time of a 1/4 shard against a quarter of a whole load, plain and
# gzip, in our format and as a LAMMPS dump, without and with a kept index (-keepindex, built once first, in a
# cache folder of its own). Every figure comes from granulux-bench-shard (one
# batch run each).
#     bench/shards.sh [-n PARTICLES] [-f FRAMES] [--size WxH] [--reading-only]
# Generates the run once (granulux-gen --seed 7) into $TMPDIR/granulux-bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
particles=100000 frames=40 size=1280x960 reading_only=
while [ $# -gt 0 ]; do
  case $1 in
    -n) particles=$2; shift 2 ;;
    -f) frames=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --reading-only) reading_only=1; shift ;;
    *) echo "usage: $0 [-n PARTICLES] [-f FRAMES] [--size WxH] [--reading-only]" >&2; exit 2 ;;
  esac
done
data=${TMPDIR:-/tmp}/granulux-bench
mkdir -p "$data"
plain=$data/shards-$particles-$frames.dat
[ -f "$plain" ] || "$bin/granulux-gen" --seed 7 -n "$particles" -f "$frames" "$plain"
[ -f "$plain.gz" ] || "$bin/granulux-gen" --seed 7 -n "$particles" -f "$frames" "$plain.gz"
dump=$data/shards-$particles-$frames.dump
[ -f "$dump" ] || "$bin/granulux-gen" --dump --seed 7 -n "$particles" -f "$frames" "$dump"
[ -f "$dump.gz" ] || "$bin/granulux-gen" --dump --seed 7 -n "$particles" -f "$frames" "$dump.gz"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export XDG_CONFIG_HOME=$out/config MESA_SHADER_CACHE_DISABLE=true
common=(-x "${size%x*}" -y "${size#*x}" -noascii)

# One batch run; prints its figures line. $1 names the output folder.
batch() {
  local name=$1
  shift
  mkdir -p "$out/$name"
  "$bin/granulux-bench-shard" -bf "$@" -o "$out/$name/f" "${common[@]}" 2>"$out/$name.log" |
    sed "s/^/$name: /"
}
figure() { sed -n "s/.*$2 \([0-9.]*\) s.*/\1/p" <<<"$1"; }
wall() { date +%s.%N; }

echo "run: $particles particles x $frames frames, ${size} pictures, load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -z "$reading_only" ]; then
  start=$(wall)
  whole=$(batch whole "$plain")
  whole_wall=$(echo "$(wall) - $start" | bc)
  echo "$whole"
  start=$(wall)
  batch shard1of2 "$plain" -shard 1/2 >"$out/s1" &
  batch shard2of2 "$plain" -shard 2/2 >"$out/s2" &
  wait
  shards_wall=$(echo "$(wall) - $start" | bc)
  cat "$out/s1" "$out/s2"
  printf 'wall: whole %.1f s, 2 shards side by side %.1f s: %.2fx the whole run (0.50x would be a perfect split)\n' \
    "$whole_wall" "$shards_wall" "$(echo "$shards_wall / $whole_wall" | bc -l)"
fi

export XDG_CACHE_HOME=$out/cache
for kind in plain gzip dump dump-gzip; do
  case $kind in
    plain) file=$plain ;;
    gzip) file=$plain.gz ;;
    dump) file=$dump ;;
    dump-gzip) file=$dump.gz ;;
  esac
  # The whole load's time is the same whatever is drawn after it.
  load=$(figure "$(batch "whole-$kind" "$file" -maxframes 1 -nopng)" loading)
  quarter=$(figure "$(batch "quarter-$kind" "$file" -shard 1/4 -nopng)" reading)
  printf '%s: reading of a 1/4 shard %.2f s against a quarter of a whole load %.2f s: %.2fx\n' \
    "$kind" "$quarter" "$(echo "$load / 4" | bc -l)" "$(echo "$quarter / ($load / 4)" | bc -l)"
  "$bin/granulux-inspect" --keep-index "$file" >/dev/null 2>"$out/keep-$kind.log"
  kept=$(batch "kept-$kind" "$file" -shard 1/4 -nopng -keepindex)
  grep -q "kept index" "$out/kept-$kind.log" || echo "$kind: not opened from a kept index"
  quarter=$(figure "$kept" reading)
  printf '%s, kept index: reading of a 1/4 shard %.2f s (%s frames read back) against a quarter of a whole load %.2f s: %.2fx\n' \
    "$kind" "$quarter" "$(sed -n 's/.*read back \([0-9]*\).*/\1/p' <<<"$kept")" "$(echo "$load / 4" | bc -l)" \
    "$(echo "$quarter / ($load / 4)" | bc -l)"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
