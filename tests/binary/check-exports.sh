#!/bin/sh
# Checks what a plug-in binary of any format shows a host: exactly the given
# exports, undecorated, and (for DLLs) imports from system DLLs only.
#   --one-address   the exports are one function at one address (VST 2's
#                   VSTPluginMain and main)
#   --data BYTES    ELF only: every export is a data record (D) of BYTES
#                   bytes, not a function (CLAP's clap_entry)
# Usage: check-exports.sh [--one-address] [--data BYTES] pe  <objdump> <file.dll> <export>...
#        check-exports.sh [--one-address] [--data BYTES] elf <nm>      <file.so>  <export>...
set -eu
export LC_ALL=C
one_address="" data_bytes=""
while :; do
  case ${1-} in
  --one-address) one_address=1; shift ;;
  --data) data_bytes=$2; shift 2 ;;
  *) break ;;
  esac
done
[ $# -ge 4 ] || { echo "usage: check-exports.sh [--one-address] [--data BYTES] pe|elf <tool> <binary> <export>..." >&2; exit 2; }
kind=$1 tool=$2 binary=$3
shift 3
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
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
  [ -n "$imports" ] || fail "no import table found"
  for dll in $imports; do
    case $dll in
    kernel32.dll | msvcrt.dll) ;;
    *) fail "imports $dll (all imports: $imports)" ;;
    esac
  done
  ;;
elf)
  # With sizes: "address size type name", or "address type name" for a
  # symbol that has none.
  symbols=$("$tool" -D -S --defined-only "$binary")
  exports=$(printf '%s\n' "$symbols" | awk 'NF >= 3 { print $NF }' | sort | tr '\n' ' ')
  addresses=$(printf '%s\n' "$symbols" | awk 'NF >= 3 { print $1 }' | sort -u | wc -l)
  if [ -n "$data_bytes" ]; then
    printf '%s\n' "$symbols" | awk 'NF >= 3' | while read -r address size type name; do
      [ -n "$name" ] && [ "$type" = D ] && [ $((0x$size)) -eq "$data_bytes" ] ||
        fail "$address $size $type $name: expected data of $data_bytes bytes"
    done
  fi
  imports=""
  ;;
*) fail "unknown kind $kind" ;;
esac

[ "$exports" = "$expected" ] || fail "exports '$exports', expected exactly '$expected'"
[ -z "$one_address" ] || [ "$addresses" -eq 1 ] || fail "${expected% } are $addresses different functions"
echo "check-exports: $(basename "$binary"): exports $exports${imports:+; imports $imports}"
