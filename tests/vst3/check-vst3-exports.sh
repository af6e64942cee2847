#!/bin/sh
# Checks what a VST 3 binary shows a host: exactly its module's entry points
# (GetPluginFactory with InitDll and ExitDll on Windows, with ModuleEntry and
# ModuleExit on Linux), undecorated, and for DLLs imports from system DLLs
# only.
# Usage: check-vst3-exports.sh pe  <objdump> <Keldarro.vst3>
#        check-vst3-exports.sh elf <nm>      <Keldarro.so>
set -eu
kind=$1 tool=$2 binary=$3
export LC_ALL=C
fail() { echo "check-vst3-exports: $binary: $*" >&2; exit 1; }

[ -f "$binary" ] || fail "no such file"

case $kind in
pe)
  dump=$("$tool" -p "$binary")
  exports=$(printf '%s\n' "$dump" |
    awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
         inside && NF == 0 { inside = 0 }
         inside { print $NF }' | sort | tr '\n' ' ')
  expected="ExitDll GetPluginFactory InitDll "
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
  exports=$("$tool" -D --defined-only "$binary" | awk 'NF >= 3 { print $3 }' | sort | tr '\n' ' ')
  expected="GetPluginFactory ModuleEntry ModuleExit "
  imports=""
  ;;
*) fail "unknown kind $kind" ;;
esac

[ "$exports" = "$expected" ] || fail "exports '$exports', expected exactly '$expected'"
echo "check-vst3-exports: $(basename "$binary"): exports $exports${imports:+; imports $imports}"
