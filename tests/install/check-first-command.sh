#!/bin/sh
# Runs the README's first command, as written there, in a copy of the source tree configured as on
# a machine without GoogleTest, and answers the dialogue it starts. It must install the build's
# packages first, configure, build the program and the demo tool and nothing else, default to an
# optimised build, say how to get the tests, and export a wave from the demo image. Then the
# README's other examples (the lines of its later sh blocks) run as written, in the order given,
# with a home folder of their own, twice, and must do what the README says each time. The copy's
# tools/install-dependencies only records how it was called: a test installs nothing (the check of
# the README on a fresh Debian root, in continuous integration, runs the real one).
# Usage: check-first-command.sh SOURCE_DIR
set -eu

source_dir=$1

. "$(dirname "$0")/checks.sh"

tree=$work/tree
mkdir "$tree"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./demo -cf - . | tar -C "$tree" -xf -
printf '#!/bin/sh\necho "called with: $*" >>"%s"\n' "$work/installer.calls" >"$tree/tools/install-dependencies"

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

[ "$(cat "$work/installer.calls" 2>/dev/null)" = "called with: " ] ||
    fail "the first command did not call tools/install-dependencies once without options"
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

# The later examples, one line each, after the first command as a reader would run them, and once
# more: each does the same again.
awk '/^```sh$/ { block++; inside = 1; next } /^```$/ { inside = 0 } inside && block > 1' \
    "$source_dir/README.md" >"$work/examples"
[ "$(wc -l <"$work/examples")" -ge 6 ] || fail "the README has fewer examples than it should"
home=$work/home
mkdir "$home"
for round in 1 2; do
    while IFS= read -r example; do
        status=0
        (cd "$tree" && HOME=$home sh -c "$example") >>"$work/examples.log" 2>&1 </dev/null || status=$?
        [ "$status" -eq 0 ] || fail "the example exited with $status (round $round): $example"
    done <"$work/examples"
    [ "$(ls "$tree/demo/script")" = "SINE_440.W99" ] ||
        fail "round $round: demo/script holds $(ls "$tree/demo/script")"
done
! grep -q 'File exists' "$work/examples.log" || fail "an example met the rename prompt"
grep -q "^$home/eps/DISK01.GKH	1	SYNTH LEAD	1	SINE 440	" "$work/examples.log" ||
    fail "--list did not list SINE 440"
[ -s "$home/waves/SINE 440.WAV" ] || fail "--export --format wav wrote no ~/waves/SINE 440.WAV"
for folder in DISK01 Disk07 STRINGS1; do
    ls "$home/waves/all/$folder"/*.WAV >/dev/null 2>&1 || fail "the collection's export wrote no ~/waves/all/$folder/*.WAV"
done
[ -s "$home/waves/strings/PAD.LONG.WAV" ] || fail "the two-disk instrument's export wrote no PAD.LONG.WAV"
[ -s "$home/instruments/SYNTH LEAD.SF2" ] || fail "--format sf2 wrote no ~/instruments/SYNTH LEAD.SF2"

# A build type that is asked for stays.
cmake -S "$tree" -B "$work/debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$work/debug.log" 2>&1 || fail "configuring a Debug build"
grep -qx 'CMAKE_BUILD_TYPE:STRING=Debug' "$work/debug/CMakeCache.txt" || fail "a Debug build was not kept"

[ "$failures" -eq 0 ] || {
    echo "--- output of the first command:" >&2
    cat "$work/run.log" >&2
    echo "--- output of the examples:" >&2
    cat "$work/examples.log" >&2
    exit 1
}
echo "first command check passed"
