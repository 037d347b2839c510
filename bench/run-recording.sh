#!/usr/bin/env bash
# Builds Release and runs the recording benchmark; prints its figures.
# BUILD_DIR (default build) is the build folder; arguments pass to bench_recording
# (--dir FOLDER, --volume-mb N, --steps N; or --paces P[,P...] --seconds N for the fixed-pace mode).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target bench_recording
exec "$BUILD_DIR/bench-bin/bench_recording" --dir "$BUILD_DIR/recording-bench-data" "$@"
