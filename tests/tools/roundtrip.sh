#!/bin/bash
# End to end through the two tools: generate runs, load them with the real
# loader, and read back what was stored.
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Both layouts, plain and gzip, load the particles and frames they were made with.
for columns in 12 13; do
  "$GEN" -n 37 -f 5 --columns "$columns" --seed 3 "$dir/run$columns.dat"
  "$GEN" -n 37 -f 5 --columns "$columns" --seed 3 "$dir/run$columns.dat.gz"
  for f in "$dir/run$columns.dat" "$dir/run$columns.dat.gz"; do
    out=$("$INSPECT" "$f")
    grep -qx "37 particles" <<<"$out" || fail "$f: particle count: $out"
    grep -qx "5 frames" <<<"$out" || fail "$f: frame count: $out"
    grep -q "^Load time: " <<<"$out" || fail "$f: no load time"
  done
done

# The same run in both layouts stores the same frames (up to print precision).
a=$("$INSPECT" "$dir/run12.dat" --frame-text 5 | sed -n '/^\*/,$p')
b=$("$INSPECT" "$dir/run12.dat.gz" --frame-text 5 | sed -n '/^\*/,$p')
[ "$a" = "$b" ] || fail "plain and gzip load differ"
[ "$(wc -l <<<"$a")" = 38 ] || fail "frame text has $(wc -l <<<"$a") lines"

# Frame texts agree line by line in the first COLUMNS numbers, within print
# precision; q and -q are one rotation.
same_frames() {
  paste -d' ' "$1" "$2" | awk -v columns="$3" '
    NR > 1 {
      s = ($4 * $17 + $5 * $18 + $6 * $19 + $7 * $20 < 0) ? -1 : 1
      for (i = 1; i <= columns; i++) {
        a = $i; b = $(i + 13); if (i >= 4 && i <= 7) b *= s
        d = a - b; if (d < 0) d = -d
        if (d > 1e-4 * (1 + (a < 0 ? -a : a))) { print "line " NR " column " i ": " a " vs " b; bad = 1 }
      }
    }
    END { exit bad }'
}

# A frame written as text loads back to the same positions, orientations and
# velocities (its angular velocities are world rates, which a load would turn
# once more).
"$INSPECT" "$dir/run13.dat" --frame-text 3 | sed -n '/^\*/,$p' >"$dir/frame.dat"
"$INSPECT" "$dir/frame.dat" --frame-text 1 | sed -n '/^\*/,$p' >"$dir/back.txt"
same_frames "$dir/frame.dat" "$dir/back.txt" 10 || fail "frame text does not load back to itself"

# Angles and quaternions of the same run store the same frames.
"$INSPECT" "$dir/run13.dat" --frame-text 4 | sed -n '/^\*/,$p' >"$dir/q.txt"
"$INSPECT" "$dir/run12.dat" --frame-text 4 | sed -n '/^\*/,$p' >"$dir/e.txt"
same_frames "$dir/q.txt" "$dir/e.txt" 13 || fail "12- and 13-column layouts of one run differ"

# Append, cancel and failures.
out=$("$INSPECT" "$dir/run13.dat" --append "$dir/run12.dat.gz")
grep -qx "10 frames" <<<"$out" || fail "append: $out"
out=$("$INSPECT" "$dir/run13.dat.gz" --cancel-after 2)
grep -qx "2 frames" <<<"$out" || fail "cancel: $out"
if "$INSPECT" "$dir/missing.dat" >/dev/null 2>"$dir/err"; then fail "missing file loaded"; fi
grep -q "Cannot open" "$dir/err" || fail "missing file message: $(cat "$dir/err")"
# Nothing loaded, nothing reported: no "-1 particles" after the failure.
out=$("$INSPECT" "$dir/missing.dat" 2>/dev/null || true)
[ -z "$out" ] || fail "a report after a failed load: $out"
if "$INSPECT" "$dir/run13.dat" --append "$dir/frame.dat.none" >/dev/null 2>&1; then fail "bad append succeeded"; fi
if "$INSPECT" >/dev/null 2>&1; then fail "no arguments succeeded"; fi

# A kept index: the first load keeps it, the next opens from it with the same
# data report and frames.
export XDG_CACHE_HOME=$dir/cache
report() { sed '/^Load time: /,$d' <<<"$1"; }
first=$("$INSPECT" "$dir/run12.dat" --keep-index --frame-text 5 2>"$dir/err")
grep -q "Its index is kept" "$dir/err" || fail "keep index: $(cat "$dir/err")"
second=$("$INSPECT" "$dir/run12.dat" --keep-index --frame-text 5 --membudget 0.1 2>"$dir/err")
grep -q "Opened from its kept index" "$dir/err" || fail "kept index not used: $(cat "$dir/err")"
[ "$(report "$first")" = "$(report "$second")" ] || fail "kept index report: $first vs $second"
[ "$(sed -n '/^\*/,$p' <<<"$first")" = "$(sed -n '/^\*/,$p' <<<"$second")" ] || fail "kept index frame text differs"

# The hopper scene is a dump of millimetre grains below z = 0.052 m, away from
# the origin, which falls as it drains.
"$GEN" --scene hopper --dump -n 50 -f 3 "$dir/hopper.dump"
out=$("$INSPECT" "$dir/hopper.dump" --frame-text 3)
grep -qx "50 particles" <<<"$out" || fail "hopper: $out"
# A pattern of dump files counts their bytes for the load's rate.
cp "$dir/hopper.dump" "$dir/hopper1.dump"
cp "$dir/hopper.dump" "$dir/hopper2.dump"
out=$("$INSPECT" "$dir/hopper*.dump" 2>/dev/null || true)
grep -q "^Load time: .* s, 0.0 MB/s$" <<<"$out" && fail "a pattern read at 0.0 MB/s: $out"
awk '/^\*/ { on = 1; next } on && ($3 > 0.052 || $3 < 0.03 || $1 < 0.11 || $1 > 0.13) { bad = 1 }
     END { exit bad }' <<<"$out" || fail "hopper grains out of place: $out"

# The bundled example loads, with its descriptor.
out=$("$INSPECT" "$EXAMPLE" --descriptor "${EXAMPLE%.dat.gz}.xml")
grep -q "^400 particles$" <<<"$out" || fail "example: $out"
grep -q "^Descriptor: 3 types built" <<<"$out" || fail "example descriptor: $out"
grep -q "^  particles 200-399: .*colour (0.25, 0.5, 0.95)" <<<"$out" || fail "example types: $out"
grep -q "^Scene: view along z; perspective; axes off;" <<<"$out" || fail "example scene: $out"
if "$INSPECT" "$EXAMPLE" --descriptor "$dir/none.xml" >/dev/null 2>"$dir/err"; then fail "missing descriptor applied"; fi
grep -q "Cannot open" "$dir/err" || fail "missing descriptor message: $(cat "$dir/err")"
echo "tools round trip: 1 passed, 0 failed"
