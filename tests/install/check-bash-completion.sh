#!/usr/bin/env bash
# Installs the build into a temporary prefix, lets bash-completion find the completion there as it
# finds any package's, and completes command lines with it in a folder of images whose extensions
# come in every case. Skipped without bash-completion (see need in checks.sh).
# Usage: check-bash-completion.sh CMAKE BUILD_DIR
set -u

cmake_command=$1
build_dir=$2
bash_completion=/usr/share/bash-completion/bash_completion

. "$(dirname "$0")/checks.sh"
need bash-completion test -f "$bash_completion"

must "cmake --install into $work/prefix" "$cmake_command" --install "$build_dir" --prefix "$work/prefix"

# Only the prefix is searched: no completion of the user's or of the system shadows the one tested.
export XDG_DATA_DIRS=$work/prefix/share BASH_COMPLETION_USER_DIR=$work/none
# shellcheck source=/dev/null
. "$bash_completion"
complete -p wavecopy >/dev/null 2>&1 && fail "a completion for wavecopy was there before it was loaded"
__load_completion wavecopy || fail "bash-completion found no completion for wavecopy in the prefix"
loaded=$(complete -p wavecopy 2>&1)
[ "$loaded" = "complete -F _wavecopy wavecopy" ] || fail "complete -p wavecopy says '$loaded'"

mkdir -p "$work/images/Library" "$work/images/Out"
cd "$work/images" || exit 1
touch Demo.Gkh BELL.IMG strings.ede Piano.EdA Voice.eDt Disk.ISO Whole.cd Track.bin notes.txt README \
    Pad.Efe Kick.efe SONG.EFA Library/Flute.GKH Library/flute.wav

# The words of a command line as bash hands them to a completion: split at blanks, and at ':' and
# '=', which are words of their own; a line that ends in a blank ends in an empty word.
complete_line() {
    local line=$1 token
    local -a words=()
    for token in $line; do
        while [[ $token =~ ^([^:=]*)([:=])(.*)$ ]]; do
            [ -n "${BASH_REMATCH[1]}" ] && words+=("${BASH_REMATCH[1]}")
            words+=("${BASH_REMATCH[2]}")
            token=${BASH_REMATCH[3]}
        done
        [ -n "$token" ] && words+=("$token")
    done
    [[ $line == *" " ]] && words+=("")
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMPREPLY=()
    _wavecopy wavecopy "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

export WAVECOPY_DRIVE_A=$work/images WAVECOPY_DRIVE_B=$work/images/Out WAVECOPY_DRIVE_Q=
export WAVECOPY_DRIVE_AB=$work/images WAVECOPY_DRIVE_C=$work/images  # C: once, though named twice
WAVECOPY_DRIVE_X=$work/images  # not exported: the program would not see it

images="BELL.IMG Demo.Gkh Disk.ISO Kick.efe Library Out Pad.Efe Piano.EdA SONG.EFA Track.bin Voice.eDt Whole.cd strings.ede"
export_options="-- --dos-names --dry-run --format --instrument --jobs --looped --no-voice --tree --tx16w-rate --wave -j"
while IFS='|' read -r line expected; do
    actual=$(complete_line "$line")
    [ "$actual" = "$expected" ] || fail "'$line' completes to '$actual', expected '$expected'"
done <<CASES
wavecopy |A: B: C:
wavecopy a|A:
wavecopy A: |A: B: C:
wavecopy A: B: |
wavecopy -- |A: B: C:
wavecopy -- A: |A: B: C:
wavecopy -|--export --help --list --make-image --version -V -h
wavecopy --l|--list
wavecopy --list |$images
wavecopy --list d|
wavecopy --list D|Demo.Gkh Disk.ISO
wavecopy --list Library/|Library/Flute.GKH
wavecopy --list --instrument 2 P|Pad.Efe Piano.EdA
wavecopy --list -|-- --format --instrument --wave
wavecopy --list --format |efe
wavecopy --list -- -|
wavecopy --export |Library Out
wavecopy --export L|Library
wavecopy --export=|Library Out
wavecopy --export=O|Out
wavecopy --export Out |$images
wavecopy --export=Out W|Whole.cd
wavecopy --list T|Track.bin
wavecopy --export Out -|$export_options
wavecopy --export Out --format |aiff efe flac sf2 sfz w99 wav
wavecopy --export Out --format=w|w99 wav
wavecopy --export Out --tx16w-rate |16 33 50
wavecopy --export Out --tx16w-rate=3|33
wavecopy --export Out --instrument |
wavecopy --export Out -j |
wavecopy --make-image B|BELL.IMG
wavecopy --make-image NEW.IMG |Kick.efe Library Out Pad.Efe SONG.EFA
wavecopy --make-image NEW.IMG K|Kick.efe
wavecopy --make-image=NEW.IMG S|SONG.EFA
wavecopy --make-image NEW.IMG -|-- --disk
wavecopy --make-image NEW.IMG --disk |dd hd
CASES

[ "$failures" -eq 0 ] || exit 1
echo "bash completion check passed"
