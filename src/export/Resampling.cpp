#include "export/Resampling.h"

#include <soxr.h>

#include <cmath>

#include "console/RuntimeError.h"

namespace wavecopy {

std::int64_t rescaledPosition(std::int64_t position, double fromHz, double toHz) {
    return std::llround(static_cast<double>(position) * toHz / fromHz);
}

std::vector<std::int16_t> resampled(const std::vector<std::int16_t>& samples, double fromHz,
                                    double toHz, ResamplingPrecision precision) {
    const auto length = static_cast<std::size_t>(
        rescaledPosition(static_cast<std::int64_t>(samples.size()), fromHz, toHz));
    std::vector<std::int16_t> output(length);
    if (samples.empty() || output.empty()) {
        return output;
    }
    // Without dither, which libsoxr seeds anew on every run: the same wave gives the same bytes
    // on every run and machine, so that a run again finds its files already there.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(
        precision == ResamplingPrecision::sixteenBits ? SOXR_16_BITQ : SOXR_HQ, 0);
    std::size_t done = 0;
    const soxr_error_t failure =
        soxr_oneshot(fromHz, toHz, 1, samples.data(), samples.size(), nullptr, output.data(),
                     output.size(), &done, &io, &quality, nullptr);
    if (failure != nullptr) {
        throw RuntimeError{ErrorCode::illegalFunctionCall, 0, 0, "libsoxr could not resample"};
    }
    output.resize(done);
    return output;
}

}  // namespace wavecopy
