#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a floor it does not stand on, printing each
# offending include. The floors and what each may include, bottom to top:
#   console  dos  disk  image  export  session | batch  (session and batch are siblings)
#   diskwriter beside image, on disk: the writer shares the reader's layout facts, not its state;
#   batch stands on it too
#   signals  under  terminal | files  (the adapters: terminal and files are siblings, both on
#   signals; terminal stands on console, files on console and dos); main.cpp alone may include
#   everything.
set -u
src=${1:-"$(dirname "$0")/../src"}

declare -A allowed=(
    [console]="console"
    [dos]="console dos"
    [disk]="console dos disk"
    [diskwriter]="console dos disk diskwriter"
    [image]="console dos disk image"
    [export]="console dos disk image export"
    [session]="console dos disk image export session"
    [batch]="console dos disk diskwriter image export batch"
    [signals]="console signals"
    [terminal]="console signals terminal"
    [files]="console dos signals files"
)

status=0
while IFS= read -r -d '' file; do
    relative=${file#"$src"/}
    floor=${relative%%/*}
    [ "$floor" = "$relative" ] && continue # main.cpp
    if [ -z "${allowed[$floor]+set}" ]; then
        echo "$relative: folder '$floor' is not a known floor"
        status=1
        continue
    fi
    while IFS= read -r line; do
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
        target=${header%%/*}
        if [ "$target" = "$header" ] || [ -z "${allowed[$target]+set}" ]; then
            echo "$relative: includes \"$header\", which names no floor"
            status=1
        elif [[ " ${allowed[$floor]} " != *" $target "* ]]; then
            echo "$relative: includes \"$header\" from floor '$target', which '$floor' does not stand on"
            status=1
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
exit $status
