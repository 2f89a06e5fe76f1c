#!/usr/bin/env bash
# package.sh WINE BUILD SOURCE WORK
# The Windows .zip, made as the windows workflow makes it and unzipped: the README written
# for Windows users, each program's manual as plain ASCII text named as a manual, its
# example in examples\ as the manual names it, the notices of the runtime the programs hold,
# every text within 80 columns with Windows line ends; each .exe with its version resource,
# ASLR, high-entropy ASLR, DEP and a stack protector; and a program in it run under wine,
# its output exactly the result with Windows line ends.
set -euo pipefail
wine=$1 build=$2 source=$3 work=$4

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/packages" >"$work/cpack.log" ||
  fail "cpack: $(cat "$work/cpack.log")"
(cd "$work" && cmake -E tar xf "$(echo "$work"/packages/*.zip)")
folder=$(echo "$work"/console-programs-*-win64)
[ -d "$folder" ] || fail "no folder in the .zip"

readme="$folder/README.txt"
for wanted in 'Get-Content examples\marks.txt' '.\meanboard.exe examples\marks.txt' 'Get-FileHash'; do
  grep -qF "$wanted" "$readme" || fail "README.txt: no $wanted"
done
! grep -q 'apt-get' "$readme" || fail "README.txt speaks Linux"
for notice in winpthreads 'David M. Gay' 'Keith Marshall'; do
  grep -q "$notice" "$folder/THIRD-PARTY.txt" || fail "THIRD-PARTY.txt: no notice of $notice"
done
version=$(sed -n 's/^project(console_programs VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
grep -q "^${version//./\\.} (" "$folder/NEWS.txt" || fail "NEWS.txt names no release $version"

# Every text: Windows line ends only, within 80 columns.
for text in "$folder"/*.txt "$folder"/examples/*.txt; do
  ! LC_ALL=C grep -q $'[^\r]$' "$text" || fail "$text: a line without a Windows line end"
  wide=$(tr -d '\r' <"$text" | awk 'length > 80')
  [ -z "$wide" ] || fail "$text: lines over 80 columns: $wide"
done

# Each program: its manual, its example, its resources and flags.
while read -r program; do
  manual="$folder/$program-manual.txt"
  grep -q "^NAME" "$manual" || fail "$program-manual.txt: no NAME"
  ! LC_ALL=C grep -q -e $'[^ -~\r]' -e 'cat(1)' -e 'SIGPIPE' -e 'printf' "$manual" ||
    fail "$program-manual.txt: not plain ASCII for Windows"
  example=$(sed -n 's/.*C:\\>type \(.*\)\r$/\1/p' "$manual" | tr '\\' /)
  [[ $example == examples/* ]] || fail "$program-manual.txt: its example is not in examples\\"
  [ -f "$folder/$example" ] || fail "$program-manual.txt's example $example is not in the .zip"
  headers=$(x86_64-w64-mingw32-objdump -p "$folder/$program.exe")
  grep -q 'Resource Directory \[.rsrc\]' <<<"$headers" || fail "$program.exe: no resources"
  strings -el "$folder/$program.exe" | grep -x 'FileDescription' >/dev/null ||
    fail "$program.exe: no version resource"
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -q "^[[:space:]]*$flag\$" <<<"$headers" || fail "$program.exe: no $flag"
  done
  # The symbols are stripped from the .zip's programs: those of the build show the canary.
  x86_64-w64-mingw32-nm "$build/bin/$program.exe" | grep ' T __stack_chk_fail$' >/dev/null ||
    fail "$program.exe: no stack protector"
done <"$build/console-programs.txt"

[ -n "$wine" ] || { echo "no wine: the .zip's programs are not run"; exit 0; }
"$wine" "$folder/meanboard.exe" <"$source/examples/meanboard.txt" >"$work/meanboard.out"
sed 's/$/\r/' "$source/examples/meanboard.expected" | cmp -s - "$work/meanboard.out" ||
  fail "meanboard.exe from the .zip gives another output"
echo "The .zip is as a Windows user finds it"
