#!/usr/bin/env bash
# Runs every benchmark executable of a build folder, then prints the summary
# table: the "table: " rows the benchmarks printed (the last of each path),
# each "ours/anchor anchor; unpinned figure" beside its target.
set -euo pipefail
dir=${1:-build/bench}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start_load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Benchmarks ($(nproc) cores, load average $start_load)"
shopt -s nullglob
for b in "$dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 | tee -a "$log"
done
echo
echo "Summary ($(nproc) cores, load average $start_load at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end;"
echo "client and peers pinned to one CPU, the idlest when each binary starts; \"unpinned\": free to run on any CPU):"
printf '%-70s | %-40s | %s\n' "path" "measured: ours/anchor" "target"
grep '^table: ' "$log" | sed 's/^table: //' |
  awk -F' [|] ' '{ if (!($1 in row)) order[n++] = $1; row[$1] = $0 }
                 END { for (i = 0; i < n; i++) { split(row[order[i]], f, / [|] /);
                         printf "%-70s | %-40s | %s\n", f[1], f[2], f[3] } }'
