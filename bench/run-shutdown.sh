#!/usr/bin/env bash
# Builds Release and runs the shutdown benchmark: the program on the simulated board, offscreen,
# closed through its normal close; prints each run, the medians and the ratio of close to
# start-up. BUILD_DIR (default build) is the build folder; arguments pass to bench_shutdown
# (--runs N, default 9).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target bench_shutdown VIRELMM resources codeprobe
exec "$BUILD_DIR/bench-bin/bench_shutdown" --program "$BUILD_DIR/bin/VIRELMM" "$@"
