# Sourced by the checks of this folder: a work directory that goes with the script, and fail(),
# which reports a failed check and counts it so that the script can go on to the next.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
