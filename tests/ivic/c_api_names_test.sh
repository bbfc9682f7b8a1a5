#!/usr/bin/env bash
# The C interface is exactly its list of names: the vatolbo_ symbols that
# libvatolbo.so exports, and the functions its header declares (each once),
# are the names of c_api_names.txt; and its clang-format markers pair up.
#
#   c_api_names_test.sh <libvatolbo.so> <vatolbo.h> <names>
set -euo pipefail
library=$1 header=$2 names=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

nm -D --defined-only "$library" | awk '$3 ~ /^vatolbo_/ {print $3}' | sort >"$work/exported"
grep -o 'ViStatus vatolbo_[A-Za-z0-9_]*(' "$header" | sed 's/^ViStatus //; s/($//' | sort >"$work/declared_all"
sort -u "$work/declared_all" >"$work/declared"
sort -u "$names" >"$work/expected"

status=0
report() {  # <title> <file>
  if [ -s "$2" ]; then
    echo "$1:"
    sed 's/^/  /' "$2"
    status=1
  fi
}
uniq -d "$work/declared_all" >"$work/twice"
report "declared more than once" "$work/twice"
comm -23 "$work/expected" "$work/exported" >"$work/missing"
report "listed but not exported" "$work/missing"
comm -13 "$work/expected" "$work/exported" >"$work/extra"
report "exported but not listed" "$work/extra"
comm -3 "$work/exported" "$work/declared" >"$work/mismatch"
report "exported or declared, not both" "$work/mismatch"
# Formatter markers in the header come in off/on pairs, in that order.
if ! awk '/clang-format off/ { if (open) bad = 1; open = 1 }
          /clang-format on/ { if (!open) bad = 1; open = 0 }
          END { exit bad || open }' "$header"; then
  echo "clang-format markers that do not pair up:"
  grep -n 'clang-format o' "$header" | sed 's/^/  /'
  status=1
fi
[ "$status" = 0 ] && echo "$(wc -l <"$work/exported") functions"
exit "$status"
