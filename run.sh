#!/usr/bin/env bash
# Installs what is missing, builds and starts the program on FILE (or the empty window).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
halvoren_install "${HALVOREN_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVOREN_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/src/app/halvoren-json ]; then
    exec build/src/app/halvoren-json "$@"
fi
# Until the desktop program is built the headless tool shows what a load gives.
if [ $# -ge 1 ]; then
    exec build/src/cli/halvoren-json-cli stats "$1"
fi
exec build/src/cli/halvoren-json-cli --help
