#!/bin/bash
# A film recorded from the real program under a virtual X server: Edit >
# Image Saving Options turns the film on (Browse names it, the codec is
# chosen) and recording on, C plays the run with every frame recorded, and
# File > Exit finishes the film. The film must hold every frame at the
# view's size, and its first frame must show the particles. Needs $GRANULUX
# and $GEN; with $GUI_SHOTS set, the film and its first frame are kept there.
# Exit 77 (skipped) when the X tools are missing.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
need_tools xvfb-run xdotool import convert python3

if [ "${1:-}" != --inside ]; then
  run_under_xvfb "$0" bash -c '"$GEN" -n 500 -f 12 run.dat >/dev/null'
  exit
fi

keep() { [ -z "${GUI_SHOTS:-}" ] || cp film.avi first-frame.* "$GUI_SHOTS/" 2>/dev/null || true; }

# The film's frame count and size from its AVI header, and its first frame
# (an MJPEG frame is a JPEG picture) as first-frame.jpg.
read_film() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"AVI ", "not an AVI file"
at = data.index(b"avih") + 8
frames, = struct.unpack_from("<I", data, at + 16)
width, height = struct.unpack_from("<II", data, at + 32)
movi = data.index(b"movi")
# The index after the frames names each of them again.
chunks = data.count(b"00dc", movi, data.find(b"idx1", movi))
start = data.index(b"\xff\xd8", movi)
open("first-frame.jpg", "wb").write(data[start:data.index(b"\xff\xd9", start) + 2])
print(frames, chunks, f"{width}x{height}")
PY
}

"$GRANULUX" -f run.dat 2>granulux.log &
pid=$!
wait_for find_window || fail "no main window"
wait_for run_read run.dat || fail "the run was not read"
xdotool windowfocus --sync "$window"
xdotool key a

# Edit > Image Saving Options, three above the menu's last item (Scene
# Options). The focus starts in the images' path.
xdotool key alt+e
wait_for shown granulux || fail "the Edit menu did not open"
xdotool key End Up Up Up Return
focus_on "Image Saving Options"
# PNG files off, the film on, then its Browse.
xdotool key shift+Tab space Tab Tab Tab Tab Tab space Tab Tab Return
focus_on "Save to AVI File"
xdotool type "$PWD/film"
# The name's completion may take the first Enter. Another Enter only while
# the prompt is still there and the codec chooser is not: a slow program
# would otherwise give the chooser the Enter meant for the prompt.
prompt_closed() { hidden "Save to AVI File" || shown "Film Compression"; }
press_until_closed() {
  for _ in 1 2 3; do
    xdotool key Return
    for _ in $(seq 20); do
      prompt_closed && return 0
      sleep 0.1
    done
  done
  return 1
}
press_until_closed || fail "the film's file prompt did not close"
# The codec chooser: Enter takes what it offers (MJPEG for AVI).
focus_on "Film Compression"
xdotool key Return
wait_for hidden "Film Compression" || fail "the codec chooser did not close"
# From Browse: Set Compression, the rate, the size list, then recording.
focus_on "Image Saving Options"
xdotool key Tab Tab Tab Tab space Return
wait_for hidden "Image Saving Options" || fail "the image options did not close"

# OK sized the view to the film; C plays the run, recording each frame.
wait_for view_is 640x480 || fail "the view is $(view_size), not the film's 640x480"
xdotool windowfocus --sync "$window"
xdotool key c
sleep 3
# File > Exit sits above the one recent file; it finishes the film.
xdotool key alt+f
wait_for shown granulux || fail "the File menu did not open"
xdotool key End Up Return
wait_for bash -c "! kill -0 $pid 2>/dev/null" || fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?"

[ -s film.avi ] || fail "no film.avi was written"
read -r frames chunks size < <(read_film film.avi) || fail "film.avi cannot be read"
[ "$size" = 640x480 ] || fail "the film is $size, not 640x480"
# Playing from the first frame shows the eleven after it.
[ "$frames" -ge 11 ] || fail "the film holds $frames frames, not the 11 played"
[ "$chunks" = "$frames" ] || fail "the film's header says $frames frames, its data holds $chunks"
convert first-frame.jpg first-frame.png || fail "the first frame is not a picture"
# The share of pixels clearly off the background's grey (20 %), beyond what
# the compression blurs.
drawn=$(convert first-frame.png -fuzz 8% -fill black -opaque gray20 -fill white +opaque black -colorspace Gray \
  -format '%[fx:mean]' info:)
awk -v s="$drawn" 'BEGIN { exit !(s > 0.004) }' || fail "the first frame shows no particles ($drawn drawn)"
keep
echo "film.avi: $frames frames of $size"
