#!/bin/sh
# Checks what a plug-in binary shows a host: exactly the exports VSTPluginMain
# and main, both at one address, and (for DLLs) imports from system DLLs only.
# Usage: check-exports.sh pe  <objdump> <file.dll>
#        check-exports.sh elf <nm>      <file.so>
set -eu
kind=$1 tool=$2 binary=$3
export LC_ALL=C
fail() { echo "check-exports: $binary: $*" >&2; exit 1; }

[ -f "$binary" ] || fail "no such file"

case $kind in
pe)
  dump=$("$tool" -p "$binary")
  exports=$(printf '%s\n' "$dump" |
    awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
         inside && NF == 0 { inside = 0 }
         inside { print $NF }' | sort | tr '\n' ' ')
  addresses=$(printf '%s\n' "$dump" |
    awk '/^Export Address Table --/ { inside = 1; next }
         inside && NF == 0 { inside = 0 }
         inside && /Export RVA/ { print $(NF - 2) }' | sort -u | wc -l)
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
  symbols=$("$tool" -D --defined-only "$binary")
  exports=$(printf '%s\n' "$symbols" | awk 'NF >= 3 { print $3 }' | sort | tr '\n' ' ')
  addresses=$(printf '%s\n' "$symbols" | awk 'NF >= 3 { print $1 }' | sort -u | wc -l)
  imports=""
  ;;
*) fail "unknown kind $kind" ;;
esac

[ "$exports" = "VSTPluginMain main " ] || fail "exports '$exports', expected exactly VSTPluginMain and main"
[ "$addresses" -eq 1 ] || fail "VSTPluginMain and main are $addresses different functions"
echo "check-exports: $(basename "$binary"): exports $exports${imports:+; imports $imports}"
