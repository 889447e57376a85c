#!/bin/sh
# Makes the Debian package of the build and checks what a user gets from it: the file name with the
# version and the architecture, the program, its manual page, completion and licence inside,
# library dependencies computed, and the unpacked program telling its version. cpack computes the
# dependencies with dpkg-shlibdeps, which needs file; skipped without them (see need in checks.sh).
# Usage: check-package.sh CPACK BUILD_DIR VERSION
set -eu

cpack_command=$1
build_dir=$2
version=$3

. "$(dirname "$0")/checks.sh"
need dpkg-dev command -v dpkg-shlibdeps
need file command -v file

must "cpack -G DEB" "$cpack_command" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out"

package=$work/out/wavecopy_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$package" ]; then
    echo "FAIL: no $(basename "$package"); cpack wrote: $(ls "$work/out")" >&2
    exit 1
fi

contents=$(dpkg-deb -c "$package" | awk '{ print $6 }')
for path in ./usr/bin/wavecopy ./usr/share/man/man1/wavecopy.1.gz ./usr/share/doc/wavecopy/copyright \
    ./usr/share/doc/wavecopy/changelog.gz ./usr/share/bash-completion/completions/wavecopy \
    ./usr/share/zsh/vendor-completions/_wavecopy; do
    echo "$contents" | grep -qx "$path" || fail "the package holds no $path"
done
# The place of the zsh function is one Debian's zsh reads without being told.
if command -v zsh >/dev/null 2>&1; then
    zsh -fc 'print -rl -- $fpath' | grep -qx /usr/share/zsh/vendor-completions ||
        fail "zsh's fpath holds no /usr/share/zsh/vendor-completions: $(zsh -fc 'print -r -- $fpath')"
fi
depends=$(dpkg-deb -f "$package" Depends)
echo "$depends" | grep -q 'libc6' || fail "Depends '$depends' names no libc6: dependencies not computed"
echo "$depends" | grep -q 'libstdc++6' || fail "Depends '$depends' names no libstdc++6"

dpkg-deb -x "$package" "$work/root"
said=$("$work/root/usr/bin/wavecopy" --version) || fail "the unpacked wavecopy --version failed"
[ "$said" = "wavecopy $version" ] || fail "the unpacked wavecopy --version says '$said'"

[ "$failures" -eq 0 ] || exit 1
echo "package check passed"
