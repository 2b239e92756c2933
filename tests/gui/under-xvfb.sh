#!/bin/bash
# Runs a test program under a virtual X server; exit 77 (skipped) without one.
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
