#pragma once

#include <cstdint>

namespace wavecopy::host {

// What the program was doing when the host refused: the same errno means different things to the
// listing, to the image's open and to the output file's creation.
enum class HostOperation {
    list,          // walking to a listed directory, reading it, asking its free space
    openImage,     // walking to the image and the access chain of its open
    readImage,     // one record read
    createOutput,  // creating a new output file, and giving it its name
    writeOutput,   // handing bytes of the output file to the host, syncing it, and its close
};

// The program's error code for a host errno during an operation.
std::int16_t errorCodeFor(int error, HostOperation operation);

// Raises the RuntimeError of a host errno.
[[noreturn]] void raiseHostError(int error, HostOperation operation);

}  // namespace wavecopy::host
