#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, builds the C example
# with the flags pkg-config gives for vatolbo and runs it simulated; then
# links it against the static archive with the .pc file's private
# requirements (the driver and pugixml static, the runtimes shared) and runs
# that too.
#
#   install_tree_test.sh <build dir> <source dir> <C compiler> [extra flags]
set -euo pipefail
build=$1 source=$2 cc=$3 extra=${4:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log"
pc=$(find "$prefix" -name vatolbo.pc)
[ -n "$pc" ] || { echo "vatolbo.pc is not installed"; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir vatolbo)

soname=$(readelf -d "$libdir/libvatolbo.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libvatolbo.so.1" ] || { echo "SONAME is '$soname'"; exit 1; }
[ -f "$(pkg-config --variable=includedir vatolbo)/vatolbo.h" ] || { echo "vatolbo.h is not installed"; exit 1; }
[ "$(pkg-config --modversion vatolbo)" = "1.2.2" ] || { echo "version is $(pkg-config --modversion vatolbo)"; exit 1; }

# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -pedantic-errors -Wall -Wextra -Werror $extra $(pkg-config --cflags vatolbo) \
  "$source/examples/c_api_demo.c" -o "$prefix/c_api_demo" $(pkg-config --libs vatolbo)
LD_LIBRARY_PATH=$libdir "$prefix/c_api_demo" > "$prefix/demo.log"
cat "$prefix/demo.log"
grep -q "^Self-test: *0, Selftest passed" "$prefix/demo.log"

[ -f "$libdir/libvatolbo.a" ] || { echo "libvatolbo.a is not installed"; exit 1; }
[ "$(pkg-config --print-requires-private vatolbo)" = "pugixml" ] || { echo "Requires.private is not pugixml"; exit 1; }
static_libs=$(pkg-config --static --libs vatolbo | sed 's/-l\(vatolbo\|pugixml\)\b/-l:lib\1.a/g')
# shellcheck disable=SC2046,SC2086
"$cc" -std=c99 -pedantic-errors -Wall -Wextra -Werror $extra $(pkg-config --cflags vatolbo) \
  "$source/examples/c_api_demo.c" -o "$prefix/c_api_demo_static" $static_libs
if readelf -d "$prefix/c_api_demo_static" | grep -q 'NEEDED.*libvatolbo'; then
  echo "the static link still needs libvatolbo.so"
  exit 1
fi
"$prefix/c_api_demo_static" > "$prefix/demo_static.log"
grep -q "^Self-test: *0, Selftest passed" "$prefix/demo_static.log"
echo "static link runs"
