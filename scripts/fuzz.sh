#!/usr/bin/env bash
# Runs every libFuzzer target of a `make fuzz` build for the given number of
# seconds each, over a copy of its seed corpus (new inputs stay in the build
# folder). A crash leaves its input in the build folder and fails the run.
set -euo pipefail
# Absolute, as each target runs inside its artifacts folder.
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:?seconds per target}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for corpus in "$root"/fuzz/*/corpus/*/; do
  name=$(basename "$corpus")
  binary="$build/fuzz/$name"
  [ -x "$binary" ] || { echo "missing $binary"; status=1; continue; }
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work" "$build/fuzz-artifacts"
  echo "== $name: ${seconds}s"
  (cd "$build/fuzz-artifacts" && \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=4096 \
      -print_final_stats=1 "$work" "$corpus") || status=1
done
exit $status
