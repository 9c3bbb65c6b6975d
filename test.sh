#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds and runs every test: the normal build
# (warnings are errors there) with the widget tests and clang-tidy over the changed sources, the
# Qt-free tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the thread code
# under ThreadSanitizer, and short bounded fuzzing runs of the parser and of the round trip.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
halvoren_install "${HALVOREN_BUILD_PACKAGES[@]}" "${HALVOREN_TEST_PACKAGES[@]}"
jobs="-j$(nproc)"
export QT_QPA_PLATFORM=offscreen

echo "== formatting"
scripts/check-format.sh

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVOREN_WERROR=ON >/dev/null
cmake --build build "$jobs"

echo "== clang-tidy"
scripts/check-tidy.sh build "${HALVOREN_TIDY:-changed}"
ctest --test-dir build --output-on-failure "$jobs"

echo "== desktop entry, metainfo and the Debian package"
desktop-file-validate data/halvoren-json.desktop
appstreamcli validate --no-net data/lt.halvoren.HalvorenJSON.metainfo.xml
rm -f build/halvoren-json_*.deb
(cd build && cpack -G DEB >/dev/null)
scripts/check-package.sh build/halvoren-json_*.deb

echo "== address and undefined-behaviour sanitizers (Qt-free tests)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHALVOREN_QT=OFF \
    -DHALVOREN_SANITIZE=address,undefined >/dev/null
cmake --build build-asan "$jobs"
ctest --test-dir build-asan --output-on-failure "$jobs" -L core

echo "== thread sanitizer (thread code)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DHALVOREN_QT=OFF \
    -DHALVOREN_SANITIZE=thread >/dev/null
cmake --build build-tsan "$jobs"
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan --output-on-failure "$jobs" -L threads

echo "== parser fuzzing (bounded)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVOREN_QT=OFF -DHALVOREN_TESTS=OFF \
    -DHALVOREN_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz "$jobs" --target fuzz_parse fuzz_roundtrip
# The parser, then the round trip through loader and writer in both encodings.
for target in fuzz_parse fuzz_roundtrip; do
    corpus=$(mktemp -d)
    cp tests/json/fuzz/corpus/* "$corpus"/
    build-fuzz/tests/json/fuzz/$target -max_total_time="${HALVOREN_FUZZ_SECONDS:-30}" \
        -max_len=4096 -timeout=10 "$corpus" tests/json/fuzz/corpus
    rm -rf "$corpus"
done
echo "== all tests passed"
