#pragma once

#include <cstdint>
#include <vector>

#include "image/InstrumentModel.h"

namespace wavecopy {

class ImageReader;

// The model of the instrument file the reader has selected (record 1 its first two bytes), which
// holds `fileBytes` bytes. Every table is followed, never an order of the objects assumed: the
// 8 layer slots and the 127 wavesample slots are each walked whole, an empty slot skipped.
//
// An instrument whose header, layer records or wavesample headers and data do not lie inside the
// file is damaged: a RuntimeError (code 63, its reason in `hostReason`) says which. What the
// sampler would still play around (a copy without its source, a key mapped to a wavesample the
// instrument lacks...) becomes a note of the model instead.
InstrumentModel readInstrumentModel(ImageReader& reader, std::uint64_t fileBytes);

// The samples `wavesample` plays ([first, first + count) of the stored words it plays), as signed
// 16-bit values of the big-endian words, read through the reader from the file of the model.
std::vector<std::int16_t> readWavesampleSamples(ImageReader& reader,
                                                const ModelWavesample& wavesample);

}  // namespace wavecopy
