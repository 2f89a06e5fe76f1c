#!/usr/bin/env bash
# coverage.sh SOURCE BUILD GCOV PROCESSOR native|emulated
# What the suite ran of the production code, per file, as counted by a build made with
# CONSOLE_COVERAGE: lines, then branches (those of exceptions and those the compiler proves
# unreachable left out). Fails while a line of this processor's code is not run, on the
# processor itself; the code of other processors and of Windows is not counted. tests/uncovered.md says why each branch
# the suite does not take is not taken.
set -euo pipefail
source=$1 build=$2 gcov=$3 processor=$4 run=$5
if ! command -v gcovr >/dev/null 2>&1; then
  echo "no gcovr: coverage is not reported (Debian: apt-get install gcovr)"
  exit 77
fi
# The counts of the runs made as another user, written elsewhere, into the build's own.
elsewhere=$build/counts-elsewhere
if [ -n "$(find "$elsewhere" -name '*.gcda' 2>/dev/null | head -n 1)" ]; then
  merged=$(mktemp -d)
  trap 'rm -rf "$merged"' EXIT
  "${gcov/%gcov/gcov-tool}" merge -o "$merged" "$elsewhere" "$build" >/dev/null
  (cd "$merged" && find . -name '*.gcda' -exec cp {} "$build/{}" \;)
  find "$elsewhere" -name '*.gcda' -delete
fi

case "$processor" in
  x86_64 | AMD64 | amd64) other=(--exclude '.*/strand_arm\.cpp') ;;
  aarch64 | arm64) other=(--exclude '.*/strand_x86\.cpp') ;;
  *) other=(--exclude '.*/strand_x86\.cpp' --exclude '.*/strand_arm\.cpp') ;;
esac
report() {
  gcovr --root "$source" --object-directory "$build" --gcov-executable "$gcov" \
    --filter "$source/(console|meanboard|crestgrid|helixmate|admitlist)/" \
    --exclude '.*_windows\.cpp' "${other[@]}" \
    --exclude-throw-branches --exclude-unreachable-branches "$@" "$build"
}
report --txt --sort-percentage
report --txt --branches --sort-percentage
# Under an emulator the tests that need the system itself (a seccomp filter, ptrace) are
# skipped, and what only they run is reported, not required.
[ "$run" = native ] || exit 0
report --fail-under-line 100 >/dev/null || {
  echo "FAIL: a line of the production code that no test runs (above)"
  exit 1
}
