#include "image/VoiceConversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/VoiceTables.h"

namespace wavecopy {

namespace {

using namespace voiceTables;

constexpr int highestLevel = 127;
constexpr int highestTime = 99;
constexpr int highestCutoff = 150;
constexpr int oneStageRelease = -127;  // L5 at or below it: the release is one stage to silence
constexpr double boostDb = 12;
// Envelope 2 and key tracking move a cutoff by (level x amount / 128) and (keys x amount / 64)
// steps.
constexpr double envelopeAmountUnit = 128;
constexpr double keyAmountUnit = 64;
constexpr double attackVelocityUnit = 128;
// An LFO-to-pitch unit at full depth is a 16th of a semitone.
constexpr double lfoCentsPerUnit = 100.0 / 16;
constexpr int fullLfoDepth = 127;
// Where the arithmetic of cents takes an open stage to stand.
constexpr double topOfHearingHz = 20000;

double level(int stored) {
    return std::clamp(stored, 0, highestLevel);
}

double seconds(double time) {
    return envelopeSeconds(std::clamp(time, 0.0, static_cast<double>(highestTime)));
}

double cents(double toHz, double fromHz) {
    return 1200 * std::log2(toHz / fromHz);
}

// The envelope, its levels by `levelOf`; `fullFall` is how far the release falls from level 127
// to level 0 in their unit.
template <typename LevelOf>
VoiceEnvelope envelopeOf(const StoredEnvelope& stored, LevelOf levelOf, double fullFall) {
    VoiceEnvelope envelope;
    envelope.start = {levelOf(level(stored.softLevels[0])), levelOf(level(stored.hardLevels[0]))};
    for (std::size_t i = 0; i < envelope.segments.size(); ++i) {
        envelope.segments[i] = {
            seconds(stored.times[i]),
            {levelOf(level(stored.softLevels[i + 1])), levelOf(level(stored.hardLevels[i + 1]))}};
    }
    envelope.releaseSeconds = seconds(stored.releaseTime);
    if (stored.releaseLevel <= oneStageRelease) {
        envelope.releaseFall = fullFall;
    } else {
        envelope.releaseFall = std::max(0, -stored.releaseLevel) * fullFall / highestLevel;
        envelope.finalReleaseSeconds = seconds(stored.finalReleaseTime);
    }
    envelope.mode = stored.mode == 1   ? EnvelopeMode::finish
                    : stored.mode == 2 ? EnvelopeMode::repeat
                                       : EnvelopeMode::normal;
    envelope.hardestAttackSeconds =
        seconds(stored.times[0] - highestLevel * stored.attackVelocity / attackVelocityUnit);
    envelope.timecentsPerKey =
        1200 * std::log2(seconds(stored.times[0] + stored.keyboardTimeScaling / keyAmountUnit) /
                         seconds(stored.times[0]));
    return envelope;
}

// The filter's stages by mode: low-pass poles of filter 1 and 2, and whether filter 2 is a
// high-pass instead.
struct Stages {
    int lowPoles1;
    int poles2;
    bool secondIsHighPass;
};

Stages stagesOf(int mode) {
    switch (mode) {
        case 0:
            return {2, 2, true};
        case 1:
            return {3, 1, true};
        case 2:
            return {2, 2, false};
        default:
            return {3, 1, false};
    }
}

// Low-pass stages in series: the poles of each and its corner in Hz.
using Series = std::vector<std::pair<int, double>>;

// The -3 dB corner of the low-pass stages in series: `poles` stages at each corner, found where
// their product of 1 / (1 + (f / corner)^2) falls to one half.
double seriesCorner(const Series& stages) {
    const auto power = [&stages](double hz) {
        double product = 1;
        for (const auto& [poles, corner] : stages) {
            product *= std::pow(1 + (hz / corner) * (hz / corner), poles);
        }
        return product;
    };
    // The same product multiplied out, a few roundings from `power`'s: where it stands clear of
    // 2, it decides as `power` does without a call of pow, which the model of every wavesample
    // would otherwise make hundreds of times.
    const auto belowHalfPower = [&stages, &power](double hz) {
        double product = 1;
        for (const auto& [poles, corner] : stages) {
            const double stage = 1 + (hz / corner) * (hz / corner);
            double stagePower = stage;
            for (int pole = 1; pole < poles; ++pole) {
                stagePower *= stage;
            }
            product *= stagePower;
        }
        constexpr double clearOfRounding = 1e-12;
        if (std::abs(product - 2) > 2 * clearOfRounding) {
            return product < 2;
        }
        return power(hz) < 2;
    };
    double low = 0.01;
    double high = 1e6;
    for (int i = 0; i < 100; ++i) {
        const double middle = std::sqrt(low * high);
        double& side = belowHalfPower(middle) ? low : high;
        if (side == middle) {
            // At rest between neighbouring values: every further step would leave it so.
            break;
        }
        side = middle;
    }
    return std::sqrt(low * high);
}

// The corners of the series a filter has asked for: the filter's corners at rest, moved by the
// keys and moved by its envelope are often one and the same series.
class SeriesCorners {
  public:
    double of(const Series& series) {
        for (const auto& [known, corner] : known_) {
            if (known == series) {
                return corner;
            }
        }
        const double corner = series.empty() ? topOfHearingHz : seriesCorner(series);
        known_.emplace_back(series, corner);
        return corner;
    }

  private:
    std::vector<std::pair<Series, double>> known_;
};

// The low-pass corner of the filter at cutoffs moved by `shift1` and `shift2` steps; open stages
// are left out, or stand at the top of hearing with `capped`. `poles` gets the poles counted.
double lowPassCorner(SeriesCorners& corners, const StoredVoice& stored, const Stages& stages,
                     double shift1, double shift2, bool capped, int* poles = nullptr) {
    Series series;
    int counted = 0;
    const auto add = [&series, &counted, capped](int stagePoles, double cutoff) {
        const double hz =
            lowPassStageHz(std::clamp(cutoff, 0.0, static_cast<double>(highestCutoff)));
        if (std::isfinite(hz)) {
            series.emplace_back(stagePoles, hz);
            counted += stagePoles;
        } else if (capped) {
            series.emplace_back(stagePoles, topOfHearingHz);
        }
    };
    add(stages.lowPoles1, stored.cutoffs[0] + shift1);
    if (!stages.secondIsHighPass) {
        add(stages.poles2, stored.cutoffs[1] + shift2);
    }
    if (poles != nullptr) {
        *poles = counted;
    }
    return corners.of(series);
}

VoiceFilter filterOf(const StoredVoice& stored) {
    VoiceFilter filter;
    const Stages stages = stagesOf(stored.filterMode);
    SeriesCorners corners;
    filter.lowPassHz = lowPassCorner(corners, stored, stages, 0, 0, false, &filter.lowPassPoles);
    filter.lowPassOpen = filter.lowPassPoles == 0;
    if (stages.secondIsHighPass) {
        filter.highPassHz = highPassStageHz(std::min(stored.cutoffs[1], highestCutoff));
        filter.highPassPoles = filter.highPassHz > 0 ? stages.poles2 : 0;
    }
    const double base = lowPassCorner(corners, stored, stages, 0, 0, true);
    filter.centsPerKey =
        cents(lowPassCorner(corners, stored, stages, stored.keyAmounts[0] / keyAmountUnit,
                            stored.keyAmounts[1] / keyAmountUnit, true),
              base);
    const double fullSweep = highestLevel / envelopeAmountUnit;
    filter.envelopeCents =
        cents(lowPassCorner(corners, stored, stages, stored.envelopeAmounts[0] * fullSweep,
                            stored.envelopeAmounts[1] * fullSweep, true),
              base);
    filter.envelope = envelopeOf(
        stored.filterEnvelope, [](double stored) { return stored / highestLevel; }, 1.0);
    return filter;
}

}  // namespace

WavesampleVoice voiceOf(const StoredVoice& stored, bool signedPan) {
    WavesampleVoice voice;
    voice.amplitude = envelopeOf(
        stored.amplitudeEnvelope, [](double stored) { return levelDb(stored); }, levelRangeDb);
    voice.filter = filterOf(stored);
    voice.volumeDb = levelDb(level(stored.volume)) + (stored.boost != 0 ? boostDb : 0);
    if (signedPan) {
        voice.pan = std::clamp(stored.pan / 127.0, -1.0, 1.0);
    }
    voice.vibrato.wave = static_cast<LfoWave>(std::clamp(stored.lfoWave, 0, 6));
    voice.vibrato.rateHz = lfoHz(std::clamp(stored.lfoSpeed, 0, highestTime));
    voice.vibrato.depthCents = stored.lfoToPitch * lfoCentsPerUnit *
                               std::clamp(stored.lfoDepth, 0, fullLfoDepth) / fullLfoDepth;
    voice.vibrato.fadeInSeconds = 2 * seconds(stored.lfoDelay);
    return voice;
}

}  // namespace wavecopy
