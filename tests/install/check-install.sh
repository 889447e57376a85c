#!/bin/sh
# Installs the build into a temporary prefix and checks what a user gets there: the program alone in
# bin/, running from the prefix, a compressed manual page that renders without a warning, the shell
# completions where bash-completion and zsh look for them, and the licence. The page is checked by
# man and by mandoc; skipped without them (see need in checks.sh).
# Usage: check-install.sh CMAKE BUILD_DIR
set -eu

cmake_command=$1
build_dir=$2

. "$(dirname "$0")/checks.sh"
need man-db command -v man
need mandoc command -v mandoc
prefix=$work/prefix

must "cmake --install into $prefix" "$cmake_command" --install "$build_dir" --prefix "$prefix"

# The program and nothing else: the demo-image tool stays in the build tree.
installed=$(ls "$prefix/bin")
[ "$installed" = wavecopy ] || fail "bin/ holds '$installed', expected 'wavecopy' alone"
[ -x "$prefix/bin/wavecopy" ] || fail "bin/wavecopy is not executable"

# gzip -n leaves the flags byte and the four bytes of the time in the header zero, so that the same
# page always compresses to the same bytes.
page=$prefix/share/man/man1/wavecopy.1.gz
if [ -f "$page" ]; then
    gzip -dc "$page" | cmp -s - "$build_dir/wavecopy.1" ||
        fail "installed manual page differs from the one in the build tree"
    header=$(od -An -tu1 -j3 -N5 "$page" | tr -s ' ')
    [ "$header" = " 0 0 0 0 0" ] || fail "the manual page's gzip header keeps a name or a time: '$header'"
else
    fail "no manual page at share/man/man1/wavecopy.1.gz"
fi
for file in share/bash-completion/completions/wavecopy share/zsh/site-functions/_wavecopy \
    share/doc/wavecopy/copyright share/doc/wavecopy/changelog.gz; do
    [ -s "$prefix/$file" ] || fail "no $file in the prefix"
done

# The installed program on a drive holding one image: an empty "Open" entry ends with the usage text
# and status 0. Standard output is a pipe, so the transcript is the plain stream of the dialogue.
mkdir "$work/a" "$work/b" "$work/c"
: >"$work/a/X.GKH"
status=0
(cd "$work/c" && printf '\n' | env -i PATH="$PATH" WAVECOPY_DRIVE_A="$work/a" \
    WAVECOPY_DRIVE_B="$work/b" timeout 20 "$prefix/bin/wavecopy" A: B: >"$work/out" 2>"$work/err") ||
    status=$?
[ "$status" -eq 0 ] || fail "wavecopy A: B: with an empty Open entry exited with $status, expected 0"
[ -s "$work/err" ] && fail "wavecopy wrote to standard error: $(cat "$work/err")"

usage="Usage: 'wavecopy x: y%' where x: is source drive / y: is destination drive."
expect_line() {
    actual=$(sed -n "$1p" "$work/out")
    [ "$actual" = "$2" ] || fail "output line $1 is '$actual', expected '$2'"
}
expect_line 1 'A:\'
expect_line 2 'X       .GKH      '
sed -n 3p "$work/out" | grep -Eqx ' [0-9]+ Bytes free' ||
    fail "output line 3 is '$(sed -n 3p "$work/out")', expected the free-space line"
expect_line 4 'Open? '
expect_line 5 "$usage"
lines=$(wc -l <"$work/out")
[ "$lines" -eq 5 ] || fail "output holds $lines lines, expected 5"
[ "$failures" -eq 0 ] || { echo "--- output of wavecopy:" >&2; cat "$work/out" >&2; }

# The manual page renders without a warning, and passes mandoc's stricter check at every level down
# to style. mandoc's lines that name no place in the page are about the machine's own manual
# database (which pages it can see for .Xr), not about this page.
if [ -f "$page" ]; then
    man --warnings -l "$page" >/dev/null 2>"$work/man.err" || fail "man -l $page failed"
    [ -s "$work/man.err" ] && fail "man --warnings reports: $(cat "$work/man.err")"
    mandoc -T lint "$page" >"$work/lint" 2>&1 || true
    grep -F "$page:" "$work/lint" >"$work/findings" || true
    [ -s "$work/findings" ] && fail "mandoc -T lint reports: $(cat "$work/findings")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install check passed"
