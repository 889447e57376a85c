#pragma once

#include <cstdint>
#include <vector>

namespace wavecopy {

// `samples` taken from `fromHz` to `toHz` by libsoxr's high-quality filter, the output as long as
// the input's duration at the new rate; rounded to the nearest value without dither, and clipped
// where the filter overshoots full scale.
std::vector<std::int16_t> resampled(const std::vector<std::int16_t>& samples, double fromHz,
                                    double toHz);

// A position in samples at `fromHz` as the nearest one at `toHz`.
std::int64_t rescaledPosition(std::int64_t position, double fromHz, double toHz);

}  // namespace wavecopy
