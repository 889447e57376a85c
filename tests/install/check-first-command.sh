#!/bin/sh
# Runs the README's first command, as written there, in a copy of the source tree configured as on
# a machine without GoogleTest, and answers the dialogue it starts. It must configure, build the
# program and the demo tool and nothing else, default to an optimised build, say how to get the
# tests, and export a wave from the demo image.
# Usage: check-first-command.sh SOURCE_DIR
set -eu

source_dir=$1

. "$(dirname "$0")/checks.sh"

tree=$work/tree
mkdir "$tree"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./demo -cf - . | tar -C "$tree" -xf -

first=$(awk '/^```sh$/ { getline; print; exit }' "$source_dir/README.md")
[ -n "$first" ] || { echo "FAIL: no command block in README.md" >&2; exit 1; }

# GoogleTest is hidden from the configuration; the README's own configure keeps the setting.
cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/seed.log" 2>&1 || {
    cat "$work/seed.log" >&2
    echo "FAIL: configuring without GoogleTest" >&2
    exit 1
}

status=0
(cd "$tree" && printf 'DEMO\n1\n1\n0\n\n' | sh -c "$first") >"$work/run.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the first command exited with $status"

grep -q 'GoogleTest not found: no tests.*apt-get install googletest' "$work/run.log" ||
    fail "the configuration does not say how to get the tests"
grep -q 'Creating: B:SINE_440.w99' "$work/run.log" || fail "the dialogue did not export SINE 440"
[ -s "$tree/demo/out/SINE_440.W99" ] || fail "no demo/out/SINE_440.W99"

grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$tree/build/CMakeCache.txt" ||
    fail "the build type is not Release by default"
programs=$(find "$tree/build" -type f -perm -u+x -name '[!.]*' ! -path '*/CMakeFiles/*' |
    sed "s|^$tree/build/||" | sort | tr '\n' ' ')
[ "$programs" = "make_demo_image wavecopy " ] || fail "built programs: '$programs'"
! grep -q 'test_console' "$tree/build/build.ninja" || fail "test programs were configured without GoogleTest"

# A build type that is asked for stays.
cmake -S "$tree" -B "$work/debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$work/debug.log" 2>&1 || fail "configuring a Debug build"
grep -qx 'CMAKE_BUILD_TYPE:STRING=Debug' "$work/debug/CMakeCache.txt" || fail "a Debug build was not kept"

[ "$failures" -eq 0 ] || { echo "--- output of the first command:" >&2; cat "$work/run.log" >&2; exit 1; }
echo "first command check passed"
