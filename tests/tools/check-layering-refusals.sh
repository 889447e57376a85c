#!/usr/bin/env bash
# The layering check itself: in a small tree of its own, it accepts includes that point down and
# refuses the terminal and the files including each other, an adapter including a floor above it,
# and a folder it does not know.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
status=0

# expect OUTCOME FILE INCLUDE: FILE (under src/) includes INCLUDE; OUTCOME is pass or fail.
expect() {
    rm -rf "$tree/src"
    mkdir -p "$tree/src/$(dirname "$2")"
    printf '#include "%s"\n' "$3" >"$tree/src/$2"
    if bash "$check" "$tree/src" >"$tree/out" 2>&1; then outcome=pass; else outcome=fail; fi
    if [ "$outcome" != "$1" ]; then
        echo "$2 including $3: expected $1, got $outcome"
        cat "$tree/out"
        status=1
    fi
}

expect pass terminal/Terminal.cpp signals/EndingSignals.h
expect pass terminal/Terminal.cpp console/Console.h
expect pass files/NewFile.cpp signals/EndingSignals.h
expect pass files/NewFile.cpp dos/FileSystem.h
expect pass main.cpp batch/BatchRun.h
expect pass diskwriter/NewDisk.cpp disk/DiskLayout.h
expect pass batch/ImageMaking.cpp diskwriter/ImagePlan.h
expect fail diskwriter/NewDisk.cpp image/ImageReader.h
expect fail image/ImageReader.cpp diskwriter/NewDisk.h
expect fail export/SfzWriter.cpp diskwriter/NewDisk.h
expect fail disk/EnsoniqDisk.cpp diskwriter/NewDisk.h
expect fail session/Session.cpp diskwriter/NewDisk.h
expect fail terminal/Terminal.cpp files/PosixFiles.h
expect fail files/PosixFiles.cpp terminal/Terminal.h
expect fail terminal/Terminal.cpp dos/FileSystem.h
expect fail signals/EndingSignals.cpp terminal/Terminal.h
expect fail signals/EndingSignals.cpp files/HostCalls.h
expect fail files/NewFile.cpp session/Session.h
expect fail session/Session.cpp terminal/Terminal.h
expect fail batch/BatchRun.cpp files/PosixFiles.h
expect fail host/Terminal.cpp console/Console.h
exit $status
