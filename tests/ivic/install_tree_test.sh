#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, builds the C example
# with the flags pkg-config gives for vatolbo and runs it simulated.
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
