#!/usr/bin/env bash
# Builds the libFuzzer targets of the data file loaders and of the replay reader and player (clang-14, ASan, UBSan) and runs each one for a while.
#
#   tools/fuzz.sh [SECONDS]      each target runs SECONDS (default 60) over the
#                                shipped data files and the kept regression cases
#                                (for fuzz_replay, a few recorded games among them)
#   FUZZ_RUNS=N tools/fuzz.sh    each target runs N inputs instead
#
# New interesting inputs go to build-fuzz/corpus/<target>; a crash, leak or
# sanitizer report stops the run and leaves the input in build-fuzz/artifacts.
set -euo pipefail

REPO="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
BUILD="${SNAKE3_FUZZ_BUILD:-$REPO/build-fuzz}"
SECONDS_EACH="${1:-60}"
TARGETS=(fuzz_settings fuzz_difficulty fuzz_settings_round_trip fuzz_replay)

CC=clang-14 CXX=clang++-14 cmake -S "$REPO" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DSNAKE3_FUZZ=ON >/dev/null
cmake --build "$BUILD" -j2 --target "${TARGETS[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$REPO/tools/lsan.supp"
unset SNAKE3_DATA_DIR
mkdir -p "$BUILD/artifacts"
for target in "${TARGETS[@]}"; do
    corpus="$BUILD/corpus/$target"
    mkdir -p "$corpus"
    seeds=("$REPO/RESOURCES/DATA")
    [[ -d "$REPO/tests/fuzz/regressions/$target" ]] && seeds+=("$REPO/tests/fuzz/regressions/$target")
    limit=(-max_total_time="$SECONDS_EACH")
    [[ -n "${FUZZ_RUNS:-}" ]] && limit=(-runs="$FUZZ_RUNS")
    echo "== $target" >&2
    "$BUILD/$target" "$corpus" "${seeds[@]}" "${limit[@]}" -print_final_stats=1 \
        -artifact_prefix="$BUILD/artifacts/$target-" 2>&1 |
        grep -E '^(==|INFO: Seed|#[0-9]+ *DONE|stat::number_of_executed_units|stat::average_exec_per_sec|SUMMARY|ERROR)|runtime error|Test unit written|Done [0-9]+ runs' || true
    test "${PIPESTATUS[0]}" -eq 0
done
