# Sourced by the checks of this folder: a work directory that goes with the script, and fail(),
# which reports a failed check and counts it so that the script can go on to the next.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs a step the check needs before it can look at anything: its output is shown only when it
# fails, and then the check ends.
must() {
    step=$1
    shift
    "$@" >"$work/step.log" 2>&1 || {
        cat "$work/step.log" >&2
        echo "FAIL: $step" >&2
        exit 1
    }
}

# Ends the check when a tool it needs is missing, naming the Debian package that brings it: exit 77,
# which CTest counts as skipped (the test's SKIP_RETURN_CODE), or exit 1, a failure, under
# continuous integration (CI=true), where nothing may go unchecked unseen.
# Usage: need PACKAGE COMMAND...   (COMMAND succeeds when the tool is there)
need() {
    package=$1
    shift
    "$@" >/dev/null 2>&1 && return 0
    echo "$package is not installed (Debian package $package; tools/install-dependencies --tests" \
        "installs every tool the tests use): not checked"
    if [ "${CI:-}" = true ]; then
        echo "FAIL: CI=true: a missing tool fails the check" >&2
        exit 1
    fi
    exit 77
}
