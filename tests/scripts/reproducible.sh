#!/usr/bin/env bash
# reproducible.sh BUILD WORK GENERATORS
# The packages of a build made twice, the second time in another folder (on another file
# system where there is one), under another umask and time zone: the same bytes. CMake
# 3.25's generators alone would not give them: they order the archives' entries as the file
# system lists them and own them by the user who makes them, count a .deb's installed size
# in the file system's blocks and give its members the umask's permissions
# (packaging/reproducible-archives.cmake makes them again). Another user, whom CPack's
# installation could not let write the build, is tried by CI, on a build of its own.
set -euo pipefail
build=$1 work=$2 generators=$3

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
elsewhere=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$elsewhere"' EXIT

(umask 022 && TZ=UTC cpack --config "$build/CPackConfig.cmake" -G "$generators" \
  -B "$work/one" >/dev/null) || fail "the first cpack"
env TZ=America/New_York bash -c 'umask 0002 && cpack --config "$1/CPackConfig.cmake" -G "$2" -B "$3"' \
  cpack "$build" "$generators" "$elsewhere/two" >/dev/null || fail "the second cpack"

made=0
for package in "$work"/one/*.deb "$work"/one/*.tar.gz "$work"/one/*.zip; do
  [ -f "$package" ] || continue
  name=$(basename "$package")
  cmp -s "$package" "$elsewhere/two/$name" || fail "$name differs between the two"
  made=$((made + 1))
done
[ "$made" -gt 0 ] || fail "no package made"
echo "$made packages made twice to the same bytes"
