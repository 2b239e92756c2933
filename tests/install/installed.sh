#!/bin/bash
# The installed program: installs the build into a temporary prefix and
# renders the example there headlessly, byte for byte as the build tree does
# (its textured particles show the band, so a band not found changes the
# pictures); then builds the Debian package and reads it back. Installs that
# package on this machine, runs it and removes it again only when asked to
# with GRANULUX_TEST_DEB_INSTALL=1, or as root when CI=true.
# Needs $BUILD (the build folder), $SOURCE and $VERSION.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Renders two frames of the example with program $1 into folder $2.
render() {
  mkdir -p "$2"
  "$1" -bf "$SOURCE/examples/drum.dat.gz" -d "$SOURCE/examples/drum.xml" -o "$2/drum" \
    -x 320 -y 240 -maxframes 2 -noascii 2>"$2/log" || fail "$1 ended with status $?: $(cat "$2/log")"
  ! grep -q "unable to load" "$2/log" || fail "$1: $(grep "unable to load" "$2/log")"
  for k in 1 2; do
    [ -s "$2/drum00000$k.png" ] || fail "$1 wrote no picture $k"
  done
}

# Program $1 renders the example as the build tree does.
renders_as_built() {
  render "$1" "$work/pictures-$2"
  for k in 1 2; do
    cmp -s "$work/built/drum00000$k.png" "$work/pictures-$2/drum00000$k.png" ||
      fail "picture $k of $1 differs from the build tree's"
  done
  [ "$("$1" --version)" = "granulux $VERSION" ] || fail "$1 --version says $("$1" --version)"
}

render "$BUILD/bin/granulux" "$work/built"

prefix=$work/prefix
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
for tool in granulux granulux-inspect granulux-gen granulux-render granulux-join; do
  [ -x "$prefix/bin/$tool" ] || fail "no bin/$tool installed"
done
[ -z "$(find "$prefix/bin" -type f ! -name 'granulux*')" ] || fail "files beside the installed programs"
# Every file of resources/, and nothing else, in the data folder.
diff -r "$SOURCE/resources" "$prefix/share/granulux" || fail "share/granulux is not resources/"
[ -f "$prefix/share/applications/granulux.desktop" ] || fail "no desktop entry"
[ -f "$prefix/share/icons/hicolor/scalable/apps/granulux.svg" ] || fail "no icon"
cmp -s "$SOURCE/examples/drum.dat.gz" "$prefix/share/doc/granulux/examples/drum.dat.gz" || fail "no example"
renders_as_built "$prefix/bin/granulux" prefix
"$prefix/bin/granulux-inspect" "$prefix/share/doc/granulux/examples/drum.dat.gz" | grep -qx "400 particles" ||
  fail "the installed granulux-inspect does not read the installed example"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/granulux.desktop" || fail "the desktop entry is not valid"
fi

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(echo "$work"/deb/granulux_*.deb)
[ -f "$deb" ] || fail "cpack made no granulux_*.deb: $(cat "$work/cpack.log")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = granulux ] || fail "package name $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "package version $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
# The libraries the programs link to, as dpkg-shlibdeps found them.
for library in libc6 libstdc++6 libwxgtk3.2 libglew2.2 libpng16-16 libegl1; do
  grep -q "$library" <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done
contents=$(dpkg-deb -c "$deb")
for path in usr/bin/granulux usr/share/granulux/band.bmp usr/share/granulux/help/GranuluxHelp.html \
    usr/share/applications/granulux.desktop usr/share/icons/hicolor/scalable/apps/granulux.svg; do
  grep -q " \./$path$" <<<"$contents" || fail "the package lacks /$path"
done

if [ "${GRANULUX_TEST_DEB_INSTALL:-}" != 1 ] && ! { [ "$(id -u)" = 0 ] && [ "${CI:-}" = true ]; }; then
  echo "installed program: passed; package $(basename "$deb") built, not installed" \
    "(GRANULUX_TEST_DEB_INSTALL=1 installs it)"
  exit 0
fi
if dpkg-query -W -f='${Status}' granulux 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIP: granulux is installed on this machine already; the package was built and checked, not installed"
  exit 77
fi
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo -n"
# Another apt on the machine may hold its lock for a while: wait for it.
apt() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=120 "$@" >"$work/apt.log" 2>&1; }
trap 'apt remove granulux || true; rm -rf "$work"' EXIT
apt install "$deb" || fail "apt-get install: $(cat "$work/apt.log")"
renders_as_built /usr/bin/granulux system
apt remove granulux || fail "apt-get remove: $(cat "$work/apt.log")"
[ ! -e /usr/bin/granulux ] && [ ! -e /usr/share/granulux ] || fail "files left after apt-get remove"
echo "installed program: passed; package $(basename "$deb") installed, run and removed"
