#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace wavecopy {

// The bytes of a file to be written, known by their size before they are made: either held whole,
// or made piece by piece each time they are asked for (a SoundFont renders its samples one at a
// time as they are written), so that a file of any size costs the memory of one piece. Making
// them is deterministic: every call gives the same bytes, which a rerun compares with the file an
// earlier run left.
struct FileContent {
    using Piece = std::function<void(const unsigned char* bytes, std::size_t count)>;
    using Making = std::function<void(const Piece& piece)>;

    std::uint64_t size = 0;
    Making make;
    // The most the making holds in memory at once, for the run's bound on what is in flight.
    std::size_t heldBytes = 0;

    static FileContent held(std::vector<unsigned char> bytes);
    // Every byte at once; for files known to be small, and for tests.
    std::vector<unsigned char> whole() const;
};

}  // namespace wavecopy
