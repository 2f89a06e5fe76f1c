#!/usr/bin/env bash
# hardened.sh [--canary] PROGRAM...
# Each program as checksec reads it: full RELRO, NX, PIE (unless PIE=no, for programs
# linked static without position independence, as on s390x) and with --canary a stack
# protector, which a stripped program hides from it. A program with no dynamic section, as
# those static ones, binds nothing at run time: its read-only relocations are all there is
# to RELRO, which checksec calls partial. Without checksec, nothing is checked.
set -euo pipefail
canary=
[ "${1-}" != --canary ] || { canary=yes; shift; }
if ! command -v checksec >/dev/null 2>&1; then
  echo "no checksec: the hardening is not checked (Debian: apt-get install checksec)"
  exit 77
fi
for program; do
  IFS=, read -r relro found_canary nx pie _ < <(checksec --output=csv --file="$program")
  [ "$relro" = "Full RELRO" ] ||
    { [ "$relro" = "Partial RELRO" ] && [[ $(readelf -d "$program") == *"no dynamic section"* ]]; } ||
    { echo "FAIL: $program: $relro, not full RELRO"; exit 1; }
  [ "$nx" = "NX enabled" ] || { echo "FAIL: $program: $nx"; exit 1; }
  [ "${PIE:-yes}" = no ] || [ "$pie" = "PIE enabled" ] || { echo "FAIL: $program: $pie"; exit 1; }
  [ -z "$canary" ] || [ "$found_canary" = "Canary found" ] ||
    { echo "FAIL: $program: $found_canary"; exit 1; }
done
echo "hardened: $*"
