#!/usr/bin/env bash
# Checks a built package: it unpacks into an empty folder with every file an installation needs,
# names the libraries it depends on, and its command-line tool works from any folder.
set -euo pipefail
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
prefix=$(dpkg-deb -c "$deb" | awk '$6 ~ /\/bin\/halvoren-json$/ {print $6}' | sed 's|^\./||; s|/bin/halvoren-json$||')
fail() { echo "package check: $*" >&2; exit 1; }
[ -n "$prefix" ] || fail "no program in the package"
for f in bin/halvoren-json bin/halvoren-json-cli \
    share/applications/halvoren-json.desktop \
    share/metainfo/lt.halvoren.HalvorenJSON.metainfo.xml \
    share/icons/hicolor/scalable/apps/halvoren-json.svg \
    share/icons/hicolor/48x48/apps/halvoren-json.png \
    share/icons/hicolor/256x256/apps/halvoren-json.png \
    share/man/man1/halvoren-json-cli.1.gz; do
    [ -e "$root/$prefix/$f" ] || fail "missing $prefix/$f"
done
# The program loads its window from the folder its run path names, relative to itself.
runpath=$(readelf -d "$root/$prefix/bin/halvoren-json" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ -n "$runpath" ] || fail "the program has no run path to find its window in"
module_dir=${runpath//\$ORIGIN/$root/$prefix/bin}
[ -e "$module_dir/halvoren-json-window.so" ] || fail "no halvoren-json-window.so where the program looks ($runpath)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6svg6 libboost-stacktrace1.74.0 libstdc++6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
cd "$root"
stats=$(printf '{"a":[1,{"b":"x"}]}' | "$root/$prefix/bin/halvoren-json-cli" stats - | head -1)
[ "$stats" = "Total: 4" ] || fail "the unpacked command-line tool gives '$stats'"
gzip -dc "$root/$prefix/share/man/man1/halvoren-json-cli.1.gz" | grep -q '^\.TH HALVOREN-JSON-CLI 1' ||
    fail "the manual page is not a manual page"
echo "package check: $(basename "$deb") is complete"
