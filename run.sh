#!/usr/bin/env bash
# Builds the suite, starts the simulated card and shows what the engine reads
# from it: signal, firmware version and network time.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)" --target cardsim cardinfo

rundir=$(mktemp -d /tmp/cardsim.XXXXXX)
coproc SIM { exec build/bin/cardsim --dir "$rundir/ports" --device-table "$rundir/devices.txt"; }
cleanup() { echo quit >&"${SIM[1]}" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; rm -rf "$rundir"; }
trap cleanup EXIT

port=""
while read -r -t 10 name path <&"${SIM[0]}"; do
  [ "$name" = if1 ] && port=$path
  [ "$name" = ready ] && break
done
[ -n "$port" ] || { echo "the simulated card did not start" >&2; exit 1; }

echo "Simulated card on $port"
build/bin/cardinfo "$port"
