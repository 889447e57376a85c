#include "export/EnvelopeFit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "image/VoiceTables.h"

namespace wavecopy {

namespace {

// Levels this close to the peak count as the peak (a share of the fall over the whole range).
constexpr double nearPeakShare = 0.005;
// The release's rate is taken from the time its fall reaches this share of the way to silence:
// what is heard of it.
constexpr double heardReleaseShare = 60.0 / voiceTables::levelRangeDb;

}  // namespace

EnvelopeFit fitEnvelope(const VoiceEnvelope& envelope, int velocity, double attackSeconds,
                        double floor, double fullFall) {
    std::array<double, 5> levels{};
    std::array<double, 5> times{};
    levels[0] = envelope.start.at(velocity);
    for (std::size_t i = 0; i < envelope.segments.size(); ++i) {
        levels[i + 1] = envelope.segments[i].level.at(velocity);
        times[i + 1] = envelope.segments[i].seconds;
    }
    times[1] = attackSeconds;
    const double range = 0 - floor > 0 ? -floor : 1.0;
    const double near = nearPeakShare * range;

    EnvelopeFit fit;
    fit.peak = *std::max_element(levels.begin() + 1, levels.end());
    fit.start = levels[0];
    fit.rises = levels[0] < fit.peak - near;
    std::size_t point = 1;
    double toPeak = 0;
    while (point <= 4 && levels[point] < fit.peak - near) {
        toPeak += times[point++];
    }
    toPeak += times[point++];
    (fit.rises ? fit.attackSeconds : fit.holdSeconds) = toPeak;
    while (point <= 4 && levels[point] >= fit.peak - near) {
        fit.holdSeconds += times[point++];
    }
    double decayTime = 0;
    for (; point <= 4; ++point) {
        decayTime += times[point];
    }
    fit.sustainFall = std::max(0.0, fit.peak - levels[4]);
    if (fit.sustainFall > near) {
        fit.decaySeconds = decayTime * fullFall / fit.sustainFall;
    } else {
        fit.holdSeconds += decayTime;
        fit.sustainFall = 0;
    }

    // The release from the sustain level to silence: the first stage at its slope (its fall in
    // its time), then the rest in the final stage's time.
    const double toSilence = std::max(levels[4] - floor, near);
    const double first = std::min(envelope.releaseFall, toSilence);
    const double heard = heardReleaseShare * toSilence;
    double heardAfter = envelope.releaseSeconds;
    if (heard <= first) {
        heardAfter = envelope.releaseSeconds * heard / envelope.releaseFall;
    } else if (toSilence > first) {
        heardAfter += envelope.finalReleaseSeconds * (heard - first) / (toSilence - first);
    }
    fit.releaseSeconds = heardAfter * fullFall / heard;
    return fit;
}

}  // namespace wavecopy
