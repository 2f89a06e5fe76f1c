#!/usr/bin/env bash
# packages.sh BUILD SOURCE WORK [EMULATOR...]
# The packages of a build, made as the package workflow makes them and checked as a packager
# checks them: the .deb's files and fields, lintian, the programs hardened and, unpacked,
# each run on its example (under the emulator, if one is given); the .tar.gz's files and
# programs the same; the source archive, the tracked files of the commit and them alone.
# A check whose tool is missing is skipped, and said so; without dpkg-deb, the whole.
set -euo pipefail
build=$1 source=$2 work=$3
shift 3
emulator=("$@")

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}
have() { command -v "$1" >/dev/null 2>&1; }
if ! have dpkg-deb; then
  echo "no dpkg-deb: the packages are not made (Debian: apt-get install dpkg-dev)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G 'DEB;TGZ' -B "$work/packages" >"$work/cpack.log" ||
  fail "cpack: $(cat "$work/cpack.log")"
! grep -i -E 'warning|no dependencies' "$work/cpack.log" || fail "CPack said something to heed"
(cd "$work/packages" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not hold"
deb=$(echo "$work"/packages/*.deb)
tgz=$(ls "$work"/packages/*.tar.gz | grep -v -- '-source\.tar\.gz$')
programs=$(cat "$build/console-programs.txt")

# Each program as checksec reads it.
hardened() { # program...
  bash "$(dirname "$0")/hardened.sh" "$@" >/dev/null || [ $? -eq 77 ] ||
    fail "$(bash "$(dirname "$0")/hardened.sh" "$@")"
}

# Each program of an unpacked package on its example: exactly the example's output.
runs() { # folder-of-programs
  local program
  for program in $programs; do
    "${emulator[@]}" "$1/$program" <"$source/examples/$program.txt" |
      cmp -s - "$source/examples/$program.expected" || fail "$1/$program gives another output"
  done
}

# The documents a user gets: the user's README, the notices of the runtimes, the examples.
documents() { # doc-folder
  grep -q '^Console programs ' "$1/README" || fail "$1: not the user's README"
  grep -q 'GNU C Library' "$1/copyright" || fail "$1/copyright: no notice of the C library"
  grep -q 'GCC Runtime Library Exception' "$1/copyright" ||
    fail "$1/copyright: no notice of the GCC runtime"
  [ -f "$1/examples/marks.txt" ] || fail "$1: no examples"
}

# The .deb: its fields, lintian, its files unpacked.
fields=$(dpkg-deb -f "$deb")
if [ -n "$(sed -n 's/^CONSOLE_STATIC:BOOL=//p' "$build/CMakeCache.txt" | grep -x ON)" ] &&
  have dpkg-query; then
  grep -E '^Built-Using: glibc \(= [^)]+\), gcc-[0-9]+ \(= [^)]+\)$' <<<"$fields" >/dev/null ||
    fail "$deb: no Built-Using naming glibc and gcc"
fi
if have lintian; then
  lintian --fail-on warning --info "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
  ! grep -E '^[EWI]:' "$work/lintian.log" || fail "lintian has something to say"
else
  echo "no lintian: the .deb is not linted"
fi
dpkg-deb -x "$deb" "$work/deb"
hardened "$work"/deb/usr/bin/*
runs "$work/deb/usr/bin"
documents "$work/deb/usr/share/doc/console-programs"
for page in "$work"/deb/usr/share/man/man1/*; do
  [[ $page == *.1.gz ]] || fail "$page: not compressed"
done

# The .tar.gz, unpacked anywhere.
mkdir "$work/tar"
tar -xzf "$tgz" -C "$work/tar"
hardened "$work"/tar/*/bin/*
runs "$(echo "$work"/tar/*/bin)"
documents "$(echo "$work"/tar/*/share/doc/console-programs)"

# The source archive: the tracked files of the commit, and them alone.
archive=$(ls "$work"/packages/*-source.tar.gz 2>/dev/null || true)
if [ -n "$archive" ]; then
  tracked=$(git -c safe.directory='*' -C "$source" ls-tree -r --name-only HEAD | wc -l)
  archived=$(tar -tzf "$archive" | grep -cv '/$')
  [ "$tracked" -eq "$archived" ] || fail "$archive: $archived files, not the $tracked tracked"
  ! tar -tzf "$archive" | grep -q '^[^/]*/build/' || fail "$archive holds build/"
fi
echo "The packages are as a packager checks them"
