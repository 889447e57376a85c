#include "export/SoundFont2Samples.h"

#include <algorithm>
#include <cmath>

namespace wavecopy {

namespace {

// `count` more copies of the loop [start, end) right behind it.
void repeatLoop(std::vector<std::int16_t>& data, std::size_t start, std::size_t end,
                std::size_t count) {
    std::vector<std::int16_t> pass(data.begin() + static_cast<std::ptrdiff_t>(start),
                                   data.begin() + static_cast<std::ptrdiff_t>(end));
    for (std::size_t i = 0; i < count; ++i) {
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(end), pass.begin(), pass.end());
    }
}

}  // namespace

std::uint64_t silencePointsOf(int delayMs, double rateHz) {
    return static_cast<std::uint64_t>(std::llround(std::max(0, delayMs) * rateHz / 1000));
}

Sf2SampleSound soundFontSample(RenderedSample rendering, std::uint64_t silencePoints) {
    std::vector<std::int16_t> data = std::move(rendering.samples);
    std::size_t loopStart = 0;
    std::size_t loopEnd = data.size();
    const bool looped = rendering.loop != RenderedLoop::none && !data.empty() &&
                        rendering.loopStart < rendering.loopEnd && rendering.loopEnd <= data.size();
    if (looped) {
        loopStart = static_cast<std::size_t>(rendering.loopStart);
        loopEnd = static_cast<std::size_t>(rendering.loopEnd);
        // Every pass sounds the same: more of them make a loop long enough.
        const std::size_t length = loopEnd - loopStart;
        if (length < sf2ShortestLoop) {
            const std::size_t passes = (sf2ShortestLoop + length - 1) / length;
            repeatLoop(data, loopStart, loopEnd, passes - 1);
            loopEnd = loopStart + passes * length;
        }
        // A loop from (nearly) the first point plays its first pass once before it.
        if (silencePoints + loopStart < sf2PointsAroundLoop) {
            repeatLoop(data, loopStart, loopEnd, 1);
            const std::size_t pass = loopEnd - loopStart;
            loopStart += pass;
            loopEnd += pass;
        }
        while (data.size() - loopEnd < sf2PointsAroundLoop) {
            data.push_back(data[loopStart + (data.size() - loopEnd)]);
        }
    }
    data.insert(data.begin(), static_cast<std::size_t>(silencePoints), 0);
    loopStart += static_cast<std::size_t>(silencePoints);
    loopEnd += static_cast<std::size_t>(silencePoints);
    if (data.size() < sf2ShortestSample) {
        data.resize(sf2ShortestSample, 0);
    }
    if (!looped) {
        loopStart = 0;
        loopEnd = data.size();
    }
    Sf2SampleSound sound;
    sound.data = std::move(data);
    sound.loopStart = static_cast<std::uint32_t>(loopStart);
    sound.loopEnd = static_cast<std::uint32_t>(loopEnd);
    sound.rateHz = static_cast<std::uint32_t>(std::max(1L, std::lround(rendering.rateHz)));
    return sound;
}

}  // namespace wavecopy
