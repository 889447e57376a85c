#!/bin/sh
# Installs the build into ~/.local of a fresh home, adds the README's one line for zsh, and starts
# an interactive zsh with its default start-up files (the system's and the home's, nothing added
# on its command line) on a pseudo-terminal, where Tab completes an option of wavecopy. The home's
# .zshrc turns completion on as zsh's first-start menu does. Skipped without zsh.
# Usage: check-zsh-home.sh CMAKE BUILD_DIR README
set -u

cmake_command=$1
build_dir=$2
readme=$3

. "$(dirname "$0")/checks.sh"
need zsh command -v zsh

home=$work/home
mkdir -p "$home"
must "cmake --install into ~/.local" "$cmake_command" --install "$build_dir" --prefix "$home/.local"

line=$(grep -F ">> ~/.zshenv" "$readme" | sed 's/^ *//')
[ -n "$line" ] || { fail "the README gives no line that adds the completion to ~/.zshenv"; exit 1; }
HOME=$home sh -c "$line" || fail "the README's line failed: $line"
echo 'autoload -Uz compinit && compinit' >"$home/.zshrc"

# The shell under test is started by zpty without -f; the driver alone runs with -f. What the
# shell completed is printed by the line itself once Enter is pressed: "\<\<" keeps the echo of
# the typed line from matching.
cat >"$work/drive.zsh" <<'DRIVE'
zmodload zsh/zpty
zpty shell zsh -i
zpty -w -n shell $'wavecopy --l\t'
zpty -r shell output '*ist*'
zpty -w -n shell $'\C-aprint -r -- \\<\\< \n'
zpty -r shell output '*<< wavecopy --list*'
print -r -- "${${output##*<< }%%$'\r'*}"
zpty -d shell
DRIVE

status=0
result=$(cd "$home" && env -i PATH="$home/.local/bin:/usr/bin:/bin" HOME="$home" TERM=dumb \
    timeout 60 zsh -f "$work/drive.zsh" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "zsh completed nothing within 60 s (status $status): $result"
[ "$result" = "wavecopy --list " ] || [ "$result" = "wavecopy --list" ] ||
    fail "Tab after 'wavecopy --l' gave '$result', not 'wavecopy --list'"

[ "$failures" -eq 0 ] || exit 1
echo "zsh home completion check passed"
