#!/bin/sh
# Installs the build into a temporary prefix and completes command lines with the zsh completion
# found there, in an interactive zsh on a pseudo-terminal (complete-word on Tab), in a folder of
# images whose extensions come in every case. Every match offered is printed as well as added, so
# that the matches of each line can be compared. Skipped without zsh (see need in checks.sh).
# Usage: check-zsh-completion.sh CMAKE BUILD_DIR
set -u

cmake_command=$1
build_dir=$2

. "$(dirname "$0")/checks.sh"
need zsh command -v zsh

must "cmake --install into $work/prefix" "$cmake_command" --install "$build_dir" --prefix "$work/prefix"

mkdir -p "$work/images/Library" "$work/images/Out" "$work/home"
touch "$work/images/Demo.Gkh" "$work/images/BELL.IMG" "$work/images/strings.ede" \
    "$work/images/Piano.EdA" "$work/images/Voice.eDt" "$work/images/Disk.ISO" \
    "$work/images/Whole.cd" "$work/images/Track.bin" "$work/images/notes.txt" \
    "$work/images/README" "$work/images/Pad.Efe" \
    "$work/images/Library/Flute.GKH" "$work/images/Library/flute.wav" "$work/images/Kick.efe" \
    "$work/images/SONG.EFA"

images="BELL.IMG Demo.Gkh Disk.ISO Kick.efe Library Out Pad.Efe Piano.EdA SONG.EFA Track.bin Voice.eDt Whole.cd strings.ede"
export_options="--dos-names --dry-run --format --instrument --jobs --looped --no-voice --tree --tx16w-rate --wave"
cat >"$work/cases" <<CASES
wavecopy |A: B: C:
wavecopy a|A:
wavecopy A: |A: B: C:
wavecopy A: B: |
wavecopy -- |A: B: C:
wavecopy --l|--list
wavecopy --list |$images
wavecopy --list D|Demo.Gkh Disk.ISO
wavecopy --list Library/|Flute.GKH
wavecopy --list --w|--wave
wavecopy --list --format |efe
wavecopy --export |Library Out
wavecopy --export=|Library Out
wavecopy --export Out |$images
wavecopy --export=Out W|Whole.cd
wavecopy --list T|Track.bin
wavecopy --export Out --|$export_options
wavecopy --export Out --format |aiff efe flac sf2 sfz w99 wav
wavecopy --export Out --format=w|w99 wav
wavecopy --export Out --tx16w-rate |16 33 50
wavecopy --make-image NEW.IMG |Kick.efe Library Out Pad.Efe SONG.EFA
wavecopy --make-image NEW.IMG --disk=|dd hd
CASES

cat >"$work/drive.zsh" <<'DRIVE'
zmodload zsh/zpty
setopt extended_glob
functions_dir=$1 cases=$2
zpty shell zsh -f -i
# WAVECOPY_DRIVE_X is a variable of the shell alone: the program would not see it.
zpty -w shell "PS1=''; WAVECOPY_DRIVE_X=/; fpath=($functions_dir \$fpath); autoload -Uz compinit; compinit -u -D"
# compadd is called by the completion functions to offer matches; the queries of the completion
# system itself (-O, -A, -D) pass through unprinted.
zpty -w shell 'compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)* ]]; then builtin compadd "$@"; return; fi
    local -a offered; local match
    builtin compadd -A offered "$@"
    for match in $offered; do print -r -- "<<$match>>"; done
    builtin compadd "$@"
}'
# Tab completes and then says it is through, so that the next line is typed only then: zsh may
# cut a completion short when more input is waiting.
zpty -w shell 'complete-and-say() { zle complete-word; print -r -- "<<END>>"; }; zle -N complete-and-say'
zpty -w shell "zstyle ':completion:*' menu no; bindkey '^I' complete-and-say; print READY"
zpty -r shell output '*READY*READY*'
while IFS='|' read -r line expected; do
    zpty -w -n shell "$line"$'\t'
    zpty -r shell output '*<<END>>*'
    zpty -w -n shell $'\C-u'
    offered=()
    for match in ${(f)output//$'\r'/$'\n'}; do
        [[ $match == (#b)*'<<'(*)'>>'* && $match[1] != END ]] && offered+=($match[1])
    done
    actual=${(j: :)${(ou)offered}}
    [[ $actual == $expected ]] || print -r -- "FAIL: '$line' completes to '$actual', expected '$expected'"
done <$cases
zpty -d shell
DRIVE

cd "$work/images" || exit 1
env -i PATH="$PATH" HOME="$work/home" TERM=dumb WAVECOPY_DRIVE_A="$work/images" \
    WAVECOPY_DRIVE_B="$work/images/Out" WAVECOPY_DRIVE_C="$work/images" WAVECOPY_DRIVE_Q= \
    WAVECOPY_DRIVE_AB="$work/images" \
    zsh -f "$work/drive.zsh" "$work/prefix/share/zsh/site-functions" "$work/cases" >"$work/report" 2>&1
grep . "$work/report" >&2 && fail "the zsh completion differs from what is expected"

[ "$failures" -eq 0 ] || exit 1
echo "zsh completion check passed"
