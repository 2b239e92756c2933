#!/bin/bash
# granulux-render --pick and --visible on a known frame: four spheres, three
# in a row across the picture and one hidden right behind the middle one,
# seen along -z. Needs $RENDER.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '* 0\n-1 0 0 1 0 0 0 0 0 0 0 0 0\n0 0 0 1 0 0 0 0 0 0 0 0 0\n1 0 0 1 0 0 0 0 0 0 0 0 0\n0 0 -1 1 0 0 0 0 0 0 0 0 0\n' >row.dat
printf '<scene><camera><direction>Z</direction></camera><particleset><particle count="4"><sphere><radius>0.3</radius></sphere></particle></particleset></scene>\n' >row.xml

fail() { echo "FAIL: $*"; exit 1; }
expect() {
  local got
  got=$("$RENDER" row.dat --descriptor row.xml --size 200x100 "$@" | grep -v '^Wrote')
  [ "$got" = "$(cat expected)" ] || fail "$* gave: $got"
}

printf 'pick 100 50: 1\npick 71 50: 0\npick 129 50: 2\npick 0 0: none\npick -5 300: none\npick 200 50: none\n' >expected
for mode in "" "--shader phong" "--points"; do
  # shellcheck disable=SC2086
  expect $mode --pick 100 50 --pick 71 50 --pick 129 50 --pick 0 0 --pick -5 300 --pick 200 50
done
echo 'visible: 3 occluded: 1' >expected
expect --visible
# Without particles drawn (frame -1): nothing anywhere.
printf 'pick 100 50: none\nvisible: 0 occluded: 0\n' >expected
expect --frame -1 --pick 100 50 --visible
# Malformed: a missing or non-numeric coordinate.
for bad in "--pick 1" "--pick 1 x"; do
  # shellcheck disable=SC2086
  if "$RENDER" row.dat $bad >/dev/null 2>&1; then fail "$bad was accepted"; else [ $? -eq 2 ] || fail "$bad: exit $?"; fi
done
echo PASS
