#!/usr/bin/env bash
# Installs what is missing, builds Release and starts VIRELMM on the simulated board.
# Arguments pass through: ./run.sh -1 runs without a board.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
exec build/bin/VIRELMM "$@"
