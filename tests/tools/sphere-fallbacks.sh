#!/bin/bash
# Spheres that cannot be shaded become plain points, with one message that
# says why: a shader file missing or broken beside the program, or an
# OpenGL without a shading language (Mesa told to offer only 1.4).
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run=("$EXAMPLE" --descriptor "$DESCRIPTOR" --size 160x120)

# Writes the picture, says on standard error what it says, and shows the
# particles in their colours (more than the background and the drum).
check_render() {  # name expected-message render-command...
  local name=$1 expected=$2
  shift 2
  "$@" --out "$dir/$name.png" >/dev/null 2>"$dir/$name.err" || fail "$name: exit $?"
  grep -q -- "$expected" "$dir/$name.err" || fail "$name: message: $(cat "$dir/$name.err")"
  [ "$(grep -c '^granulux:' "$dir/$name.err")" = 1 ] || fail "$name: not one message: $(cat "$dir/$name.err")"
  colours=$(convert "$dir/$name.png" -format %k info:)
  [ "$colours" -gt 20 ] || fail "$name: $colours colours"
}

# A copy of the program with its own shaders folder.
mkdir "$dir/bin"
cp "$RENDER" "$dir/bin/"
cp -r "$(dirname "$RENDER")/shaders" "$dir/bin/"
rm "$dir/bin/shaders/Sphere2.frag"
check_render missing "shaders/Sphere2.frag: cannot be read.*spheres are drawn as points" \
  "$dir/bin/granulux-render" "${run[@]}" --shader phong
echo 'void main() { undeclared_name; }' >"$dir/bin/shaders/Sphere2.frag"
check_render broken "shaders/Sphere2.frag: does not compile; spheres are drawn as points" \
  "$dir/bin/granulux-render" "${run[@]}" --shader phong
grep -q "^  .*undeclared_name" "$dir/broken.err" || fail "broken: no compile log: $(cat "$dir/broken.err")"

# Without GLSL (and without buffer objects) every mode still draws.
export MESA_GL_VERSION_OVERRIDE=1.4
check_render old-gl "this OpenGL has no shading language; spheres are drawn as points" \
  "$RENDER" "${run[@]}" --shader phong
for mode in --points "--samples 4" "--shader velocity-motion-blur"; do
  # shellcheck disable=SC2086
  "$RENDER" "${run[@]}" $mode --out "$dir/old.png" >/dev/null 2>&1 || fail "old GL, $mode: exit $?"
done
"$RENDER" "$EXAMPLE" --size 160x120 --out "$dir/crosses.png" >/dev/null || fail "old GL, crosses: exit $?"
"$GRANULUX" -bf "$EXAMPLE" -d "$DESCRIPTOR" -o "$dir/batch" -x 160 -y 120 -maxframes 2 -noascii -shader phong \
  >/dev/null 2>"$dir/batch.err" || fail "old GL, batch: exit $?"
[ -s "$dir/batch000002.png" ] || fail "old GL, batch: no pictures: $(ls "$dir")"
grep -q "no shading language" "$dir/batch.err" || fail "old GL, batch: $(cat "$dir/batch.err")"
echo "sphere fallbacks: ok"
