#pragma once

#include <array>
#include <cstdint>

namespace wavecopy {

// The 20 bytes of an AIFF INST chunk's data: the root key over the whole keyboard and all
// velocities, no detune or gain, and a forward sustain loop between the markers `loopStartMarker`
// and `loopEndMarker` (none when `looped` is false); no release loop.
std::array<unsigned char, 20> aiffInstrumentChunk(int rootKey, bool looped,
                                                  std::uint16_t loopStartMarker,
                                                  std::uint16_t loopEndMarker);

}  // namespace wavecopy
