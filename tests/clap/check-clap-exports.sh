#!/bin/sh
# Checks what a .clap binary shows a host: exactly one export, the data record
# clap_entry, and (for DLLs) imports from system DLLs only.
# Usage: check-clap-exports.sh pe  <objdump> <file.clap>
#        check-clap-exports.sh elf <nm>      <file.clap>
set -eu
kind=$1 tool=$2 binary=$3
export LC_ALL=C
fail() { echo "check-clap-exports: $binary: $*" >&2; exit 1; }

[ -f "$binary" ] || fail "no such file"

case $kind in
pe)
  dump=$("$tool" -p "$binary")
  exports=$(printf '%s\n' "$dump" |
    awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
         inside && NF == 0 { inside = 0 }
         inside { print $NF }' | sort | tr '\n' ' ')
  imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | tr '\n' ' ')
  for dll in $imports; do
    case $dll in
    kernel32.dll | msvcrt.dll) ;;
    *) fail "imports $dll (all imports: $imports)" ;;
    esac
  done
  [ -n "$imports" ] || fail "no import table found"
  ;;
elf)
  # With sizes: the record is data (D), not a function, and 40 bytes long.
  symbols=$("$tool" -D -S --defined-only "$binary")
  exports=$(printf '%s\n' "$symbols" | awk 'NF >= 4 { print $4 }' | sort | tr '\n' ' ')
  kinds=$(printf '%s\n' "$symbols" | awk 'NF >= 4 { print $3 " " $2 }' | tr '\n' ' ')
  [ "$kinds" = "D 0000000000000028 " ] || fail "clap_entry is '$kinds', expected data of 40 bytes"
  imports=""
  ;;
*) fail "unknown kind $kind" ;;
esac

[ "$exports" = "clap_entry " ] || fail "exports '$exports', expected exactly clap_entry"
echo "check-clap-exports: $(basename "$binary"): exports $exports${imports:+; imports $imports}"
