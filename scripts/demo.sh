#!/usr/bin/env bash
# Runs the example programs of a build folder: first in simulation, then
# (unless --simulate-only) against the bundled instrument emulator on a
# loopback port.
#
#   scripts/demo.sh <builddir> [--simulate-only]
set -euo pipefail
dir=${1:?usage: demo.sh <builddir> [--simulate-only]}
simulate_only=${2:-}
example="$dir/examples/vatolbo-example"
phases="$dir/examples/vatolbo-phases-example"
status="$dir/examples/vatolbo-status-example"
sequence="$dir/examples/vatolbo-sequence-example"
c_example="$dir/examples/vatolbo-c-example"
class_example="$dir/examples/vatolbo-class-example"
emulator="$dir/tools/emulator/vatolbo-emulator"
[ -x "$example" ] || { echo "demo: $example is not built" >&2; exit 1; }
out="$dir/demo"
mkdir -p "$out"

echo "== simulation"
"$example" "" "$out/simulated-trace"
"$phases"
echo "-- status registers and system settings"
"$status"
echo "-- sequences"
"$sequence"
echo "-- the C API"
"$c_example"
echo "-- a class-compliant client"
"$class_example"

if [ "$simulate_only" = "--simulate-only" ]; then exit 0; fi
if [ ! -x "$emulator" ]; then
  echo "demo: $emulator is not built; skipping the instrument run" >&2
  exit 0
fi

echo "== emulated instrument"
fifo="$out/emulator.out"
rm -f "$fifo"
mkfifo "$fifo"
# --log shows the SCPI dialogue: every message the emulator receives.
"$emulator" --port 0 --log > "$fifo" &
emulator_pid=$!
trap 'kill "$emulator_pid" 2>/dev/null || true; rm -f "$fifo"' EXIT
exec 3< "$fifo"
read -r -t 10 first_line <&3 || { echo "demo: the emulator did not start" >&2; exit 1; }
port=${first_line##*:}
echo "$first_line"
"$example" "TCPIP0::127.0.0.1::${port}::SOCKET" "$out/instrument-trace"
"$phases" "TCPIP0::127.0.0.1::${port}::SOCKET"
echo "-- status registers and system settings"
"$status" "TCPIP0::127.0.0.1::${port}::SOCKET"
echo "-- sequences"
"$sequence" "TCPIP0::127.0.0.1::${port}::SOCKET"
echo "-- the C API"
"$c_example" "TCPIP0::127.0.0.1::${port}::SOCKET"
echo "-- a class-compliant client"
"$class_example" "TCPIP0::127.0.0.1::${port}::SOCKET"
