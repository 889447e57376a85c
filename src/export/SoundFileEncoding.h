#pragma once

#include <cstdint>
#include <vector>

#include "export/SoundFormat.h"
#include "image/WaveFacts.h"

namespace wavecopy {

// The bytes of a WAV, AIFF or FLAC file of `samples`: 16-bit PCM, mono, at the facts' rate in whole
// hertz. WAV carries the root key and the loop (forward) in its smpl chunk, AIFF the same in its
// INST chunk with the loop's MARK markers, FLAC neither. Encoded by libsndfile in memory, so that
// the caller writes the file as any other. A failure of the library raises a RuntimeError that
// names libsndfile.
std::vector<unsigned char> encodeSoundFile(SoundFormat format,
                                           const std::vector<std::int16_t>& samples,
                                           const WaveFacts& facts);

}  // namespace wavecopy
