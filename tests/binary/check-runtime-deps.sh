#!/bin/sh
# Checks that a Linux plug-in binary needs nothing of the build machine but
# the C library: its NEEDED entries are libc, libm and the dynamic loader
# only, and it asks for no GLIBCXX, CXXABI or GCC symbol version (those of a
# newer libstdc++ or libgcc_s than a host's distribution has make the load
# fail there).
# Usage: check-runtime-deps.sh <readelf> <file.so>
set -eu
readelf=$1 binary=$2
export LC_ALL=C
fail() { echo "check-runtime-deps: $binary: $*" >&2; exit 1; }

[ -f "$binary" ] || fail "no such file"

needed=$("$readelf" -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
[ -n "$needed" ] || fail "no NEEDED entries found"
for lib in $needed; do
  case $lib in
  libc.so.6 | libm.so.6 | ld-linux*.so.*) ;;
  *) fail "needs $lib (all: $needed)" ;;
  esac
done

versions=$("$readelf" -V "$binary" | awk '/Name: (GLIBCXX|CXXABI|GCC)_/ { print $3 }' | sort -u | tr '\n' ' ')
[ -z "$versions" ] || fail "requires the symbol versions $versions"
echo "check-runtime-deps: $(basename "$binary"): needs $needed"
