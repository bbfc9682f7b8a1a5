#!/usr/bin/env bash
# Installs the Debian packages that only the benchmarks use (the Python VISA
# peer of the session benchmark), when any is missing. Not part of `make test`.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" python3-pyvisa python3-pyvisa-py
