#!/bin/bash
# Four tasks of a SLURM job array, run as plain processes with the array's
# variables set: their images are those of one whole batch run, byte for
# byte, and their film segments join into a film of every frame.
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || fail "no temporary folder"
export XDG_CONFIG_HOME=$work/config
"$GEN" --scene drum -n 400 -f 14 --dt 0.02 run.dat.gz || fail "granulux-gen"
size=(-x 160 -y 120 -noascii -d "$DESCRIPTOR")
mkdir whole parts
"$GRANULUX" -bf run.dat.gz -o whole/run "${size[@]}" 2>whole.log || fail "whole run: $(cat whole.log)"
for task in 3 4 5 6; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_MIN=3 SLURM_ARRAY_TASK_COUNT=4 \
    "$GRANULUX" -bf run.dat.gz -o parts/run "${size[@]}" -video seg.mp4 2>"task$task.log" ||
    fail "task $task: $(cat "task$task.log")"
done
grep -qx "granulux: rendering frames 4 to 7 of 14: shard 2 of 4 (SLURM_ARRAY_TASK_ID=4, 4 tasks from 3)" task4.log ||
  fail "task 4 said: $(cat task4.log)"
[ "$(ls whole | wc -l)" = 14 ] || fail "the whole run wrote $(ls whole | wc -l) images"
[ "$(ls parts)" = "$(ls whole)" ] || fail "the tasks wrote other images: $(ls parts)"
for f in whole/*.png; do
  cmp -s "$f" "parts/${f#whole/}" || fail "${f#whole/} differs from the whole run's"
done
joined=$("$JOIN" film.mp4 seg-shard000{4,2,3,1}of0004.mp4) || fail "join: $joined"
[ "$joined" = 'granulux-join: 4 segments, 14 frames into "film.mp4"' ] || fail "join said: $joined"

# Walls that turn with the run, one file per step: the tasks' pictures are
# still the whole run's, and the walls are in them.
"$GEN" --scene drum --dump -n 300 -f 8 --mesh stl-binary walled.dump || fail "granulux-gen --mesh"
walled=(-x 160 -y 120 -noascii -mesh 'walled_wall_*.stl')
mkdir wall-whole wall-parts bare
"$GRANULUX" -bf walled.dump -o wall-whole/run "${walled[@]}" 2>wall.log || fail "walled run: $(cat wall.log)"
for task in 1 2; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_COUNT=2 \
    "$GRANULUX" -bf walled.dump -o wall-parts/run "${walled[@]}" 2>"wall$task.log" ||
    fail "walled task $task: $(cat "wall$task.log")"
done
[ "$(ls wall-parts)" = "$(ls wall-whole)" ] || fail "the walled tasks wrote other images: $(ls wall-parts)"
for f in wall-whole/*.png; do
  cmp -s "$f" "wall-parts/${f#wall-whole/}" || fail "walled ${f#wall-whole/} differs from the whole run's"
done
"$GRANULUX" -bf walled.dump -o bare/run -x 160 -y 120 -noascii -frames 8:8 2>bare.log || fail "bare: $(cat bare.log)"
! cmp -s bare/run000008.png wall-whole/run000008.png || fail "the walls are not in the picture"
echo "shards: ok"
