#!/bin/bash
# Without a display the window cannot open: the program says so and how to
# render without one, and -? prints the help instead of showing it.
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$GRANULUX" -f "$EXAMPLE" 2>&1 >/dev/null)
status=$?
[ "$status" = 1 ] || fail "exit $status"
grep -qx "granulux: no display to open the window on (DISPLAY is not set); to render pictures without one, run in batch mode: granulux -bf RUN \[-o IMAGE-BASE\]" <<<"$err" ||
  fail "message: $err"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$GRANULUX" -? 2>&1) || fail "-? exit $?"
grep -q -- "-bf filename" <<<"$help" || fail "-? printed: $help"
echo "no display: ok"
