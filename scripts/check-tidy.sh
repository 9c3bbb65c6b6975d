#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over the C++ sources of one build's
# compile_commands.json. All sources take a few minutes on two cores, so by default only the
# changed ones are checked: those that differ from the branch point with main (or, on main
# itself, those of the last commit), uncommitted changes included. A changed header brings in
# the source of the same name.
#   scripts/check-tidy.sh <build dir> [changed|all]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check-tidy.sh <build dir> [changed|all]}
mode=${2:-changed}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json" >&2; exit 1; }

if [ "$mode" = "all" ] || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' 2>/dev/null || find src tests bench -name '*.cpp')
else
    base=$(git merge-base HEAD main 2>/dev/null || true)
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
        base=$(git rev-parse -q --verify HEAD~1 || git hash-object -t tree /dev/null)
    fi
    mapfile -t changed < <( (git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h';
                             git ls-files --others --exclude-standard -- '*.cpp' '*.h') | sort -u)
    files=()
    for f in "${changed[@]}"; do
        case $f in
        *.h) [ -f "${f%.h}.cpp" ] && files+=("${f%.h}.cpp") ;;
        *) files+=("$f") ;;
        esac
    done
fi
# Only what this build compiles (the benchmarks and the fuzzer have builds of their own).
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u |
    while read -r f; do [ -n "$f" ] && grep -qF "\"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)
if [ ${#files[@]} -eq 0 ]; then
    echo "clang-tidy: no changed sources"
    exit 0
fi
echo "clang-tidy: ${#files[@]} files"
# The build may treat warnings as errors; clang's own warnings differ from g++'s and are not
# what this check is for.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" |
    xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --extra-arg=-Wno-error >"$log" 2>&1 ||
    status=$?
# Leave out the counts of the warnings in system headers that the filter already dropped.
grep -v 'warnings\? generated\.$' "$log" || true
exit $status
