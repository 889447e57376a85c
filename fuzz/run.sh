#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/, writes their seed corpora and runs each target
# for a bounded time. Any finding (crash, sanitizer report, leak, timeout, memory limit) fails the
# run; libFuzzer leaves the input that caused it in the build directory's findings/.
#
#   fuzz/run.sh [SECONDS_PER_TARGET]     (default 60; WAVECOPY_FUZZ_BUILD names another build dir)
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${WAVECOPY_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWAVECOPY_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null || exit 1
cmake --build "$build" --target image_fuzzer dialogue_fuzzer instrument_fuzzer fuzz_seeds || exit 1

mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in image dialogue instrument; do
    corpus="$build/corpus/$target"  # grows from run to run; the seeds are rewritten each build
    mkdir -p "$corpus"
    echo "== ${target}_fuzzer for ${seconds} s"
    dictionary=()
    if [ -f "fuzz/$target.dict" ]; then
        dictionary=(-dict="fuzz/$target.dict")
    fi
    if ! "$build/fuzz/${target}_fuzzer" "$corpus" "$build/fuzz/seeds/$target" "${dictionary[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/${target}-"; then
        echo "== ${target}_fuzzer: FINDING (input in $build/findings/)"
        status=1
    fi
done
exit $status
