#!/usr/bin/env bash
# Installs the Debian packages that only the benchmarks use (the Python VISA
# peer of the session benchmark), when any is missing. Not part of `make test`.
set -euo pipefail
packages=(python3-pyvisa python3-pyvisa-py)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
