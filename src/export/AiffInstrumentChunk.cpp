#include "export/AiffInstrumentChunk.h"

namespace wavecopy {

namespace {

constexpr unsigned char lowestKey = 0;
constexpr unsigned char highestKey = 127;
constexpr unsigned char lowestVelocity = 1;
constexpr unsigned char highestVelocity = 127;
constexpr std::uint16_t noLoop = 0;
constexpr std::uint16_t forwardLoop = 1;

void putBe16(unsigned char* at, std::uint16_t value) {
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value & 0xFF);
}

}  // namespace

// baseNote, detune, lowNote, highNote, lowVelocity, highVelocity, gain (BE16), then the sustain
// and the release loop, each a play mode and two marker ids (BE16 each).
std::array<unsigned char, 20> aiffInstrumentChunk(int rootKey, bool looped,
                                                  std::uint16_t loopStartMarker,
                                                  std::uint16_t loopEndMarker) {
    std::array<unsigned char, 20> chunk{};
    chunk[0] = static_cast<unsigned char>(rootKey);
    chunk[2] = lowestKey;
    chunk[3] = highestKey;
    chunk[4] = lowestVelocity;
    chunk[5] = highestVelocity;
    putBe16(&chunk[8], looped ? forwardLoop : noLoop);
    putBe16(&chunk[10], looped ? loopStartMarker : 0);
    putBe16(&chunk[12], looped ? loopEndMarker : 0);
    putBe16(&chunk[14], noLoop);
    return chunk;
}

}  // namespace wavecopy
