#!/bin/bash
# Renders a run on a SLURM cluster in shards, one job-array task each, and
# joins the tasks' film segments into one film in a job that waits for them.
#
# Start it on the login node, in the folder the images should go under:
#
#     bash render.sbatch
#
# It submits itself three times: a job that reads the run once and keeps its
# index (where every frame lies, the data maxima) in a cache folder that every
# node sees; the job array, after it; and the join job, after the array.
# Each task opens the run from the kept index and reads only its share of
# the frames (granulux takes it from the array's SLURM variables); the images
# keep the whole run's numbers.
# The lines marked EDIT are yours; each can also be set from the environment.

#SBATCH --job-name=granulux
#SBATCH --cpus-per-task=2           # EDIT: one draws, one compresses the images
#SBATCH --mem=8G                    # EDIT: above the memory budget below
#SBATCH --time=02:00:00             # EDIT
#SBATCH --output=granulux-%A_%a.log

set -euo pipefail

run=${GRANULUX_RUN:-run.dat.gz}                  # EDIT: the run to render (or a dump, or 'post/dump*.gz')
descriptor=${GRANULUX_DESCRIPTOR:-}             # EDIT: its descriptor (.xml), or empty
tasks=${GRANULUX_TASKS:-50}                     # EDIT: how many tasks share the frames
out=${GRANULUX_OUT:-frames}                     # EDIT: the folder for images and film
size=(-x "${GRANULUX_WIDTH:-1280}" -y "${GRANULUX_HEIGHT:-960}")  # EDIT: picture size
film=${GRANULUX_FILM-film.mp4}                  # EDIT: the film's name, or empty for none
bin=${GRANULUX_BIN:-}                           # EDIT: the folder of granulux, if not on PATH
budget=${GRANULUX_MEMBUDGET:-6144}              # EDIT: MB of frames a task may hold, below --mem
# EDIT: the kept index's folder, on a file system every node sees.
export GRANULUX_CACHE=${GRANULUX_CACHE:-$PWD/granulux-cache}
export XDG_CACHE_HOME=$GRANULUX_CACHE

program() { if [ -n "$bin" ]; then echo "$bin/$1"; else echo "$1"; fi; }

# Reads the whole run once and keeps its index for the tasks.
index() {
  "$(program granulux-inspect)" --keep-index --membudget "$budget" "$run"
}

render() {
  mkdir -p "$out"
  args=(-bf "$run" -o "$out/run" "${size[@]}" -noascii -keepindex -membudget "$budget")
  [ -n "$descriptor" ] && args+=(-d "$descriptor")
  # Each task's film is a segment: film-shard0003of0050.mp4 ...
  [ -n "$film" ] && args+=(-video "$out/$film")
  exec "$(program granulux)" "${args[@]}"
}

join() {
  stem=${film%.*}
  shopt -s nullglob
  segments=("$out/$stem"-shard*of*."${film##*.}")
  "$(program granulux-join)" "$out/$film" "${segments[@]}"
}

submit() {
  indexed=$(sbatch --parsable --job-name=granulux-index --output="granulux-%j-index.log" \
    --export=ALL,GRANULUX_STEP=index "$0")
  echo "index: job $indexed"
  array=$(sbatch --parsable --dependency="afterok:$indexed" --array="1-$tasks" "$0")
  echo "render: job array $array, $tasks tasks, after $indexed"
  if [ -n "$film" ]; then
    joined=$(sbatch --parsable --dependency="afterok:$array" --job-name=granulux-join \
      --output="granulux-%j-join.log" --export=ALL,GRANULUX_STEP=join "$0")
    echo "join: job $joined, after $array"
  fi
}

if [ -n "${SLURM_ARRAY_TASK_ID:-}" ]; then
  render
elif [ "${GRANULUX_STEP:-}" = index ]; then
  index
elif [ "${GRANULUX_STEP:-}" = join ]; then
  join
else
  submit
fi
