#include "export/SoundFont2Voice.h"

#include <algorithm>
#include <cmath>

#include "export/EnvelopeFit.h"
#include "image/VoiceTables.h"

namespace wavecopy {

namespace {

// The sources of modulators (SoundFont 2.01, 8.2.1): note-on velocity and key number, linear and
// unipolar, rising with the value or falling with it; a switch.
constexpr std::uint16_t velocityFalling = 0x0102;
constexpr std::uint16_t velocityConcaveFalling = 0x0502;
constexpr std::uint16_t velocitySwitch = 0x0C02;
constexpr std::uint16_t keyAroundMiddle = 0x0203;  // bipolar: -1 at key 0, 0 at 64
constexpr int middleKey = 64;

constexpr double attenuationScale = 0.4;  // what players apply of initialAttenuation's cB
constexpr int lowestTimecents = -12000;
constexpr double lowestFilterHz = 8.176;  // absolute cent 0
constexpr int lowestFilterCents = 1500;   // initialFilterFc's range
constexpr int highestFilterCents = 13500;

constexpr int longestHold = 5000;  // timecents, the format's ceiling for a hold

int timecents(double seconds) {
    if (seconds <= 0.001) {
        return lowestTimecents;
    }
    return std::clamp(static_cast<int>(std::lround(1200 * std::log2(seconds))), lowestTimecents,
                      8000);
}

int absoluteCents(double hz) {
    return static_cast<int>(std::lround(1200 * std::log2(hz / lowestFilterHz)));
}

std::int16_t amount(double value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

void addAmplitude(const WavesampleVoice& voice, std::vector<Sf2Setting>& settings,
                  std::vector<Sf2Modulator>& modulators) {
    const VoiceEnvelope& envelope = voice.amplitude;
    const EnvelopeFit hard = fitEnvelope(envelope, 127, envelope.hardestAttackSeconds,
                                         -voiceTables::levelRangeDb, amplitudeFullFall);
    const EnvelopeFit soft = fitEnvelope(envelope, 0, envelope.segments[0].seconds,
                                         -voiceTables::levelRangeDb, amplitudeFullFall);
    if (hard.attackSeconds > 0) {
        settings.push_back(sf2Signed(Sf2Generator::attackVolEnv, timecents(hard.attackSeconds)));
    }
    if (hard.holdSeconds > 0) {
        settings.push_back(sf2Signed(Sf2Generator::holdVolEnv,
                                     std::min(longestHold, timecents(hard.holdSeconds))));
    }
    if (hard.sustainFall > 0) {
        settings.push_back(sf2Signed(Sf2Generator::decayVolEnv, timecents(hard.decaySeconds)));
        settings.push_back(
            sf2Signed(Sf2Generator::sustainVolEnv,
                      std::min(1440, static_cast<int>(std::lround(10 * hard.sustainFall)))));
    }
    settings.push_back(sf2Signed(Sf2Generator::releaseVolEnv, timecents(hard.releaseSeconds)));
    const double attenuationDb = -(hard.peak + voice.volumeDb);
    if (attenuationDb > 0) {
        settings.push_back(sf2Signed(
            Sf2Generator::initialAttenuation,
            std::min(1440, static_cast<int>(std::lround(10 * attenuationDb / attenuationScale)))));
    }

    modulators.push_back({velocityConcaveFalling, Sf2Generator::initialAttenuation, 0, 0});
    const double softerDb = hard.peak - soft.peak;
    if (std::abs(softerDb) >= 0.05) {
        modulators.push_back(
            {velocityFalling, Sf2Generator::initialAttenuation, amount(10 * softerDb), 0});
    }
    if (hard.attackSeconds > 0 && envelope.hardestAttackSeconds != envelope.segments[0].seconds) {
        const int longer = timecents(envelope.segments[0].seconds) - timecents(hard.attackSeconds);
        modulators.push_back({velocityFalling, Sf2Generator::attackVolEnv, amount(longer), 0});
    }
}

void addFilter(const VoiceFilter& filter, int rootKey, std::vector<Sf2Setting>& settings,
               std::vector<Sf2Modulator>& modulators) {
    modulators.push_back({velocityFalling, Sf2Generator::initialFilterFc, 0, velocitySwitch});
    if (filter.lowPassOpen) {
        return;
    }
    // Key tracking turns about key 64, so that the cutoff written is one the key range reaches.
    const double keyCents = filter.centsPerKey;
    const double middleCents = absoluteCents(filter.lowPassHz) + keyCents * (middleKey - rootKey);
    settings.push_back(sf2Signed(Sf2Generator::initialFilterFc,
                                 std::clamp(static_cast<int>(std::lround(middleCents)),
                                            lowestFilterCents, highestFilterCents)));
    if (std::abs(keyCents) >= 0.5) {
        modulators.push_back(
            {keyAroundMiddle, Sf2Generator::initialFilterFc, amount(keyCents * middleKey), 0});
    }
    const EnvelopeFit fit =
        fitEnvelope(filter.envelope, 127, filter.envelope.segments[0].seconds, 0, 1);
    const double sweep = filter.envelopeCents * fit.peak;
    if (std::abs(sweep) < 1) {
        return;
    }
    settings.push_back(sf2Signed(Sf2Generator::modEnvToFilterFc,
                                 std::clamp(static_cast<int>(std::lround(sweep)), -12000, 12000)));
    settings.push_back(sf2Signed(Sf2Generator::attackModEnv, timecents(fit.attackSeconds)));
    if (fit.holdSeconds > 0) {
        settings.push_back(
            sf2Signed(Sf2Generator::holdModEnv, std::min(longestHold, timecents(fit.holdSeconds))));
    }
    if (fit.sustainFall > 0 && fit.peak > 0) {
        settings.push_back(
            sf2Signed(Sf2Generator::decayModEnv, timecents(fit.decaySeconds * fit.peak)));
        settings.push_back(sf2Signed(
            Sf2Generator::sustainModEnv,
            static_cast<int>(std::lround(1000 * std::min(1.0, fit.sustainFall / fit.peak)))));
    }
    settings.push_back(sf2Signed(Sf2Generator::releaseModEnv, timecents(fit.releaseSeconds)));
}

void addVibrato(const VoiceVibrato& vibrato, std::vector<Sf2Setting>& settings) {
    const int depth = static_cast<int>(std::lround(vibrato.depthCents));
    if (depth == 0) {
        return;
    }
    settings.push_back(sf2Signed(Sf2Generator::vibLfoToPitch, std::clamp(depth, -12000, 12000)));
    settings.push_back(sf2Signed(Sf2Generator::freqVibLfo,
                                 std::clamp(absoluteCents(vibrato.rateHz), -16000, 4500)));
    if (vibrato.fadeInSeconds > 0.002) {
        settings.push_back(sf2Signed(Sf2Generator::delayVibLfo,
                                     std::min(5000, timecents(vibrato.fadeInSeconds / 2))));
    }
}

}  // namespace

void addVoice(const WavesampleVoice& voice, int rootKey, std::vector<Sf2Setting>& settings,
              std::vector<Sf2Modulator>& modulators) {
    addAmplitude(voice, settings, modulators);
    addFilter(voice.filter, rootKey, settings, modulators);
    const int pan = static_cast<int>(std::lround(voice.pan * 500));
    if (pan != 0) {
        settings.push_back(sf2Signed(Sf2Generator::pan, pan));
    }
    addVibrato(voice.vibrato, settings);
}

}  // namespace wavecopy
