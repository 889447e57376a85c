#include "export/LoopUnrolling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "export/Resampling.h"

namespace wavecopy {

namespace {

constexpr std::int64_t one = SamplePosition::one;
constexpr int fractionBits = SamplePosition::fractionBits;
// Rendered past one resampled pass, so that the filter sees the loop go on at its seam.
constexpr std::int64_t resamplingMargin = 64;

// The wave as the EPS plays it through its loop: the value at any 23.9 position of its playing
// time, the loop's passes repeating from its start on.
class LoopedPlayback {
  public:
    LoopedPlayback(std::span<const std::int16_t> samples, const ModelLoop& loop, LoopShape shape)
        : samples_(samples),
          start_(loop.start.raw),
          length_(loop.rawLength()),
          shape_(shape),
          pass_(shape == LoopShape::forward ? length_ : 2 * length_) {}

    // The length of one pass in 512ths of a sample.
    std::int64_t pass() const { return pass_; }

    // The value at time `time` (23.9) of the playing, counted from the first sample; a time at or
    // past the loop start plays the loop.
    std::int16_t at(std::int64_t time) const {
        if (time < start_) {
            return interpolated(time);
        }
        const std::int64_t into = (time - start_) % pass_;
        if (shape_ == LoopShape::forward || into < length_) {
            return interpolated(start_ + into);
        }
        return interpolated(start_ + pass_ - into);
    }

    // The value at position `position` of the data: the words on either side of it weighed by the
    // fraction. Past the last word the loop's continuation stands in (forward), else the last word.
    std::int16_t interpolated(std::int64_t position) const {
        const auto last = static_cast<std::int64_t>(samples_.size()) - 1;
        const std::int64_t index = std::min(position >> fractionBits, last);
        const std::int64_t fraction = position - (index << fractionBits);
        const std::int64_t here = samples_[static_cast<std::size_t>(index)];
        if (fraction == 0) {
            return static_cast<std::int16_t>(here);
        }
        std::int64_t next = here;
        if (index < last) {
            next = samples_[static_cast<std::size_t>(index + 1)];
        } else if (shape_ == LoopShape::forward && pass_ > one) {
            next = interpolated(position + one - pass_);
        }
        const std::int64_t weighed = here * (one - fraction) + next * fraction;
        return static_cast<std::int16_t>((weighed + one / 2) >> fractionBits);
    }

  private:
    std::span<const std::int16_t> samples_;
    std::int64_t start_;
    std::int64_t length_;
    LoopShape shape_;
    std::int64_t pass_;
};

std::int64_t ceilingSample(std::int64_t position) {
    return (position + one - 1) >> fractionBits;
}

// The rendering at whole samples of times [0, stop): the original words before `loopStart`, then
// the loop's playing; with a tail, from `tailShift` (23.9) after the loop start on, the words
// from the loop start on again, as the EPS plays on past the loop end once the key is up.
std::vector<std::int16_t> rendered(const LoopedPlayback& playback,
                                   std::span<const std::int16_t> samples, std::int64_t loopStart,
                                   std::optional<std::int64_t> tailShift, std::int64_t stop) {
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(stop));
    out.insert(out.end(), samples.begin(), samples.begin() + loopStart);
    for (std::int64_t t = loopStart; t < stop; ++t) {
        const std::int64_t time = t << fractionBits;
        out.push_back(tailShift && time >= (loopStart << fractionBits) + *tailShift
                          ? playback.interpolated(time - *tailShift)
                          : playback.at(time));
    }
    return out;
}

// The whole samples of a rendering with a tail: up to the last word, one shift late.
std::int64_t tailStop(std::span<const std::int16_t> samples, std::int64_t shift) {
    return ceilingSample((static_cast<std::int64_t>(samples.size()) << fractionBits) + shift);
}

WholeLoopWave unrolled(const LoopedPlayback& playback, std::span<const std::int16_t> samples,
                       double rateHz, std::int64_t loopStart, std::int64_t passes, bool keepTail) {
    const std::int64_t length = passes * playback.pass() >> fractionBits;
    const std::int64_t shift = length << fractionBits;
    WholeLoopWave wave;
    wave.samples = keepTail
                       ? rendered(playback, samples, loopStart, shift, tailStop(samples, shift))
                       : rendered(playback, samples, loopStart, {}, loopStart + length);
    wave.loopStart = static_cast<std::uint64_t>(loopStart);
    wave.loopEnd = static_cast<std::uint64_t>(loopStart + length);
    wave.rateHz = rateHz;
    wave.passes = static_cast<std::uint32_t>(passes);
    return wave;
}

// One pass rendered and resampled so that it lasts a whole number of samples.
WholeLoopWave resampledPass(const LoopedPlayback& playback, std::span<const std::int16_t> samples,
                            double rateHz, std::int64_t loopStart, bool keepTail) {
    const double passSamples = static_cast<double>(playback.pass()) / one;
    const auto wholePass = std::max<std::int64_t>(1, std::llround(passSamples));
    const double ratio = static_cast<double>(wholePass) / passSamples;
    const std::int64_t shift = playback.pass();
    const std::vector<std::int16_t> render =
        keepTail ? rendered(playback, samples, loopStart, shift, tailStop(samples, shift))
                 : rendered(playback, samples, loopStart, {},
                            ceilingSample((loopStart << fractionBits) + shift) + resamplingMargin);
    WholeLoopWave wave;
    wave.rateHz = rateHz * ratio;
    wave.samples = resampled(render, rateHz, wave.rateHz, ResamplingPrecision::sixteenBits);
    // The first whole sample at or after the loop start, at the new rate.
    wave.loopStart = static_cast<std::uint64_t>(std::ceil(static_cast<double>(loopStart) * ratio));
    wave.loopEnd = std::min<std::uint64_t>(wave.loopStart + static_cast<std::uint64_t>(wholePass),
                                           wave.samples.size());
    if (!keepTail) {
        wave.samples.resize(wave.loopEnd);
    }
    wave.resampled = true;
    return wave;
}

}  // namespace

WholeLoopWave wholeLoop(std::span<const std::int16_t> samples, double rateHz, const ModelLoop& loop,
                        LoopShape shape, bool keepTail) {
    if (shape == LoopShape::forward && loop.isWhole()) {
        return {{samples.begin(), samples.end()},
                loop.start.whole(),
                loop.end.whole(),
                rateHz,
                1,
                false};
    }
    const LoopedPlayback playback(samples, loop, shape);
    const std::int64_t loopStart = ceilingSample(loop.start.raw);
    // The EPS turns an alternating loop forever: nothing plays behind it.
    const bool tail = keepTail && shape == LoopShape::forward;
    const std::int64_t passes = one / std::gcd(playback.pass(), one);
    if (static_cast<std::uint64_t>(passes * playback.pass() >> fractionBits) <=
        longestUnrolledLoop) {
        return unrolled(playback, samples, rateHz, loopStart, passes, tail);
    }
    return resampledPass(playback, samples, rateHz, loopStart, tail);
}

}  // namespace wavecopy
