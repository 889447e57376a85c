#pragma once

#include <cstdint>
#include <vector>

namespace wavecopy {

// How precise the filter is: libsoxr's high quality (20 bits), or its 16-bit quality with the same
// passband, which is as precise as 16-bit output can hold and designs its filter in half the
// time (the design is most of the cost for a short wave).
enum class ResamplingPrecision { twentyBits, sixteenBits };

// `samples` taken from `fromHz` to `toHz` by libsoxr's filter, the output as long as the input's
// duration at the new rate; rounded to the nearest value without dither, and clipped where the
// filter overshoots full scale.
std::vector<std::int16_t> resampled(
    const std::vector<std::int16_t>& samples, double fromHz, double toHz,
    ResamplingPrecision precision = ResamplingPrecision::twentyBits);

// A position in samples at `fromHz` as the nearest one at `toHz`.
std::int64_t rescaledPosition(std::int64_t position, double fromHz, double toHz);

}  // namespace wavecopy
