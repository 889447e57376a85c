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
