#!/usr/bin/env bash
# Builds and runs bench_prefs (the preferences window, Apply on a 1.1M-node tree, start-up with
# and without a stored layout) in a Release build with the Qt layer, offscreen.
#
#   bench/prefs.sh [repetitions]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-bench-qt"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DHALVOREN_BENCH=ON -DHALVOREN_QT=ON -DHALVOREN_TESTS=OFF -DHALVOREN_SANITIZE= >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target bench_prefs >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_prefs" "${1:-5}"
