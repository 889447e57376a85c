#!/bin/sh
# Makes the Debian package of the build and runs lintian on it, pedantic tags and the hardening
# checks included. Any error or warning fails, and so does any hardening tag at whatever level;
# while the maintainer is the placeholder, its address is the one finding allowed (in the control
# file and in the changelog's signature). Skipped without lintian (see need in checks.sh).
# Usage: check-lintian.sh CPACK BUILD_DIR VERSION PLACEHOLDER_MAINTAINER
set -eu

cpack_command=$1
build_dir=$2
version=$3
placeholder=$4

. "$(dirname "$0")/checks.sh"
need lintian command -v lintian
need dpkg-dev command -v dpkg-shlibdeps
need file command -v file

must "cpack -G DEB" "$cpack_command" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out"
package=$work/out/wavecopy_${version}_$(dpkg --print-architecture).deb
[ -f "$package" ] || { echo "FAIL: no $(basename "$package"); cpack wrote: $(ls "$work/out")" >&2; exit 1; }

# lintian says so on standard error when it runs as root, as CI does; its tags go to standard output.
# With --fail-on none, a status other than 0 is lintian failing, not a finding.
lintian --display-info --pedantic --display-experimental --fail-on none "$package" \
    >"$work/tags" 2>"$work/lintian.err" || {
    cat "$work/lintian.err" >&2
    echo "FAIL: lintian did not run to its end" >&2
    exit 1
}

allowed='^$'
if [ "$(dpkg-deb -f "$package" Maintainer)" = "$placeholder" ]; then
    allowed='^[EW]: wavecopy: bogus-mail-host(-in-debian-changelog)? '
fi
grep -E '^[EW]: |hardening' "$work/tags" | grep -Ev "$allowed" >"$work/findings" || true
[ -s "$work/findings" ] && fail "lintian reports:
$(cat "$work/findings")"

# The changelog's newest entry is this version, so that a new version cannot ship the old entry.
dpkg-deb -x "$package" "$work/root"
newest=$(gzip -dc "$work/root/usr/share/doc/wavecopy/changelog.gz" | head -n 1)
case $newest in
    "wavecopy ($version) "*) ;;
    *) fail "the changelog's newest entry is '$newest', not version $version" ;;
esac

[ "$failures" -eq 0 ] || { echo "--- lintian:" >&2; cat "$work/tags" >&2; exit 1; }
echo "lintian check passed"
