#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing,
# and refreshes the package lists at most once per call.
set -euo pipefail

halvoren_install() {
    local missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    if [ -z "${HALVOREN_APT_UPDATED:-}" ]; then
        $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
        export HALVOREN_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

HALVOREN_BUILD_PACKAGES=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
    libpcre2-dev qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-svg-dev
    libqt6svg6 libgl-dev libboost-stacktrace-dev)
HALVOREN_TEST_PACKAGES=(clang libclang-rt-dev clang-format clang-tidy xvfb xauth jq
    desktop-file-utils appstream dpkg-dev file xdg-utils)
