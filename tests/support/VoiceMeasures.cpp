#include "support/VoiceMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <numbers>

namespace wavecopy::test {

namespace {

constexpr double window = 0.02;

double magnitudeAt(const std::vector<double>& samples, double rate, double from, double to,
                   double hz) {
    const auto first = static_cast<std::size_t>(from * rate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * rate));
    std::complex<double> sum = 0;
    const double n = static_cast<double>(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const double share = static_cast<double>(i - first) / n;
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * share);
        sum += samples[i] * hann *
               std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    }
    return std::abs(sum);
}

std::vector<std::int16_t> sawtooth(std::size_t count, std::size_t period) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(-12000 + 24000.0 * static_cast<double>(i % period) / period));
    }
    return samples;
}

std::vector<std::int16_t> sine(std::size_t count, double period) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(12000 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / period)));
    }
    return samples;
}

}  // namespace

void expectNearEps(double measured, double eps, double share, const std::string& what) {
    std::cout << what << ": " << measured << ", the EPS " << eps << "\n";
    EXPECT_NEAR(measured, eps, std::abs(eps) * share) << what;
}

std::vector<double> stretchOf(const std::vector<double>& samples, double rate, double from,
                              double seconds) {
    const auto first = static_cast<std::size_t>(from * rate);
    const auto last = std::min(samples.size(), first + static_cast<std::size_t>(seconds * rate));
    return first < last ? std::vector<double>(samples.begin() + static_cast<std::ptrdiff_t>(first),
                                              samples.begin() + static_cast<std::ptrdiff_t>(last))
                        : std::vector<double>{};
}

double levelDbAt(const std::vector<double>& samples, double rate, double at) {
    const auto first = static_cast<std::size_t>(std::max(0.0, (at - window / 2) * rate));
    const auto last = std::min(samples.size(), static_cast<std::size_t>((at + window / 2) * rate));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        sum += samples[i] * samples[i];
    }
    const double rms = last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
    return 20 * std::log10(std::max(rms, 1e-9));
}

double peakTime(const std::vector<double>& samples, double rate, double from, double to) {
    double best = from;
    double bestLevel = -1e9;
    for (double at = from; at < to; at += 0.001) {
        if (const double level = levelDbAt(samples, rate, at); level > bestLevel) {
            bestLevel = level;
            best = at;
        }
    }
    return best;
}

double timeToRise(const std::vector<double>& samples, double rate, double from, double held,
                  double below) {
    const double target = levelDbAt(samples, rate, held) - below;
    for (double at = from; at < held; at += 0.001) {
        if (levelDbAt(samples, rate, at) >= target) {
            return at - from;
        }
    }
    return 0;
}

double timeToFall(const std::vector<double>& samples, double rate, double from, double fall) {
    const double start = levelDbAt(samples, rate, from - window);
    for (double at = from; at < static_cast<double>(samples.size()) / rate; at += 0.001) {
        if (levelDbAt(samples, rate, at) <= start - fall) {
            return at - from;
        }
    }
    return 0;
}

double partialDb(const std::vector<double>& samples, double rate, double from, double to,
                 double hz) {
    return 20 * std::log10(std::max(magnitudeAt(samples, rate, from, to, hz), 1e-12));
}

double cornerHz(const std::vector<double>& filtered, const std::vector<double>& open, double rate,
                double from, double to, double fundamentalHz) {
    const auto gainDb = [&](int harmonic) {
        const double hz = harmonic * fundamentalHz;
        return 20 * std::log10(magnitudeAt(filtered, rate, from, to, hz) /
                               magnitudeAt(open, rate, from, to, hz));
    };
    const double reference = gainDb(1);
    double previous = 0;
    for (int harmonic = 2; harmonic * fundamentalHz < rate / 2; ++harmonic) {
        const double drop = reference - gainDb(harmonic);
        if (drop >= 3) {
            const double share = (3 - previous) / (drop - previous);
            return fundamentalHz * (harmonic - 1) * std::pow(harmonic / (harmonic - 1.0), share);
        }
        previous = drop;
    }
    return 0;
}

Vibrato measuredVibrato(const std::vector<double>& samples, double rate, double from, double to,
                        double hz) {
    // Upward zero crossings, each placed between its two samples.
    std::vector<double> crossings;
    const auto first = static_cast<std::size_t>(from * rate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * rate));
    for (std::size_t i = first + 1; i < last; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            crossings.push_back(static_cast<double>(i - 1) +
                                samples[i - 1] / (samples[i - 1] - samples[i]));
        }
    }
    std::vector<double> cents;
    std::vector<double> times;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        cents.push_back(1200 * std::log2(rate / (crossings[i] - crossings[i - 1]) / hz));
        times.push_back((crossings[i] + crossings[i - 1]) / 2 / rate);
    }
    Vibrato vibrato;
    if (cents.size() < 3) {
        return vibrato;
    }
    const auto [low, high] = std::minmax_element(cents.begin(), cents.end());
    vibrato.depthCents = (*high - *low) / 2;
    const double middle = (*high + *low) / 2;
    std::vector<double> rises;
    for (std::size_t i = 1; i < cents.size(); ++i) {
        if (cents[i - 1] < middle && cents[i] >= middle) {
            rises.push_back(times[i]);
        }
    }
    if (rises.size() >= 2) {
        vibrato.rateHz = static_cast<double>(rises.size() - 1) / (rises.back() - rises.front());
    }
    return vibrato;
}

InstrumentBuilder voiceFigures() {
    InstrumentBuilder instrument("VOICES");
    LayerPlan layer;
    const auto tone = [](std::uint8_t key) {
        WavesamplePlan wave;
        wave.samples = periodicTone(40150, 100.375);  // 400 periods
        wave.rootKey = key;
        wave.loop(2, position(10037, 256), position(40150));  // periods 100 to 400
        return wave;
    };

    WavesamplePlan shaped = tone(60);
    shaped.amplitudeEnvelope.soft = {0, 127, 64, 64, 64};
    shaped.amplitudeEnvelope.hard = shaped.amplitudeEnvelope.soft;
    shaped.amplitudeEnvelope.times = {30, 20, 0, 0};
    shaped.amplitudeEnvelope.releaseTime = 30;
    instrument.wavesample(1, shaped);

    WavesamplePlan velocity = tone(62);
    velocity.amplitudeEnvelope.soft.fill(64);
    instrument.wavesample(2, velocity);
    WavesamplePlan quieter = velocity;
    quieter.rootKey = 64;
    quieter.volume = 99;
    instrument.wavesample(3, quieter);

    WavesamplePlan filtered;
    filtered.samples = sawtooth(446 * 100, 446);
    filtered.rootKey = 66;
    filtered.loop(2, position(446 * 10), position(446 * 100));
    filtered.filterMode = 2;
    filtered.filterCutoff1 = 60;
    filtered.filterCutoff2 = 150;
    filtered.filterKeyAmount = 64;
    instrument.wavesample(4, filtered);
    WavesamplePlan open = filtered;
    open.rootKey = 68;
    open.filterCutoff1 = 150;
    instrument.wavesample(5, open);
    layer.map(78, 78, 4).map(80, 80, 5);

    WavesamplePlan vibrato = tone(70);
    vibrato.samples = sine(40150, 100.375);
    vibrato.lfoSpeed = 40;
    vibrato.lfoDepth = 127;
    vibrato.lfoToPitch = 8;
    instrument.wavesample(6, vibrato);

    WavesamplePlan quickened = tone(72);
    quickened.amplitudeEnvelope.soft[0] = 0;
    quickened.amplitudeEnvelope.hard[0] = 0;
    quickened.amplitudeEnvelope.times[0] = 50;
    quickened.amplitudeEnvelope.attackVelocity = 20;
    instrument.wavesample(7, quickened);

    for (const std::int8_t pan : {-127, 127}) {
        WavesamplePlan panned = tone(pan < 0 ? 74 : 76);
        panned.pan = pan;
        instrument.wavesample(pan < 0 ? 8 : 9, panned);
    }

    for (std::uint8_t number = 1; number <= 9; ++number) {
        const int key = 58 + 2 * number;
        layer.map(key, key, number);
    }
    instrument.layer(1, layer);
    return instrument;
}

std::vector<HeldNote> voiceFigureNotes() {
    return {{0.0, 2.0, 60, 127}, {3.0, 4.0, 62, 127},   {6.0, 7.0, 64, 127},
            {7.5, 9.5, 66, 127}, {10.0, 12.0, 68, 127}, {12.5, 15.0, 70, 127}};
}

void expectVoiceAsTheEps(const std::vector<double>& samples, double rate) {
    // Attack T1 30 to its peak, decay to level 64, release T5 30 over the whole range.
    const double peak = peakTime(samples, rate, 0.05, 1.0);
    expectNearEps(peak, epsTime30Seconds, 0.1, "attack");
    expectNearEps(levelDbAt(samples, rate, 1.8) - levelDbAt(samples, rate, peak), epsLevel64Db,
                  0.07, "sustain level");
    expectNearEps(timeToFall(samples, rate, 2.0, 30), epsTime30Seconds * 30 / epsLevelRangeDb, 0.05,
                  "release, 30 dB");
    expectNearEps(levelDbAt(samples, rate, 6.8) - levelDbAt(samples, rate, 3.8), epsLevel99Db, 0.07,
                  "volume 99");

    expectNearEps(cornerHz(stretchOf(samples, rate, 8.0, 1.4), stretchOf(samples, rate, 10.5, 1.4),
                           rate, 0, 1.4, voiceSawHz),
                  twoPolesAtCutoff60Hz, 0.04, "filter corner, Hz");

    const Vibrato vibrato = measuredVibrato(samples, rate, 13.0, 14.9, voiceToneHz);
    expectNearEps(vibrato.rateHz, lfoSpeed40Hz, 0.03, "vibrato rate, Hz");
    expectNearEps(vibrato.depthCents, lfoToPitch8Cents, 0.1, "vibrato depth, cents");
}

void expectFilterOpensToTheWave(const std::vector<double>& samples, double rate) {
    const double c4 = 625000.0 / 14 / 170.625;
    const auto brightness = [&](double at, double seconds) {
        return partialDb(samples, rate, at, at + seconds, 3 * c4) -
               partialDb(samples, rate, at, at + seconds, c4);
    };
    const double wave = 20 * std::log10(0.1 / 0.7);  // the stored tone's partials
    std::cout << "third partial against the first: " << brightness(0.0, 0.05) << " dB at first, "
              << brightness(3.0, 0.5) << " dB at 3 s, the wave " << wave << " dB\n";
    EXPECT_LT(brightness(0.0, 0.05), wave - 4);
    EXPECT_NEAR(brightness(3.0, 0.5), wave, 1);
}

double gateFall30Seconds() {
    const double stage1Db = 30 * epsLevelRangeDb / 127;
    return 0.1148 + epsTime30Seconds * (30 - stage1Db) / (epsLevelRangeDb - stage1Db);
}

}  // namespace wavecopy::test
