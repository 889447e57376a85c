#pragma once

// The voice of a rendered note measured on its samples (the left channel of a player's rendering,
// -1 to 1, at `rate`): its level over time, the corner of a filter against the same wave played
// open, and a vibrato's rate and depth. And the instrument whose wavesamples show each part of
// the voice, from the figures of formats.md H6.

#include <string>
#include <vector>

#include "support/InstrumentBuilder.h"
#include "support/PlaybackPitch.h"

namespace wavecopy::test {

// A figure measured on a rendering held within `share` of the EPS's, both told on standard output
// for the record.
void expectNearEps(double measured, double eps, double share, const std::string& what);

// The `seconds` of `samples` from `from` on, as far as they go.
std::vector<double> stretchOf(const std::vector<double>& samples, double rate, double from,
                              double seconds);

// The level at `at` seconds in dB of full scale: the RMS of the 20 ms around it.
double levelDbAt(const std::vector<double>& samples, double rate, double at);

// The time in [from, to) at which the level peaks, to a millisecond.
double peakTime(const std::vector<double>& samples, double rate, double from, double to);

// How long after `from` the level first comes within `below` dB of its level at `held`.
double timeToRise(const std::vector<double>& samples, double rate, double from, double held,
                  double below);

// The first time from `from` on at which the level lies `fall` dB below its level at `from`.
double timeToFall(const std::vector<double>& samples, double rate, double from, double fall);

// The level of the partial at `hz` over [from, to) seconds, in dB (a Hann-windowed Fourier sum).
double partialDb(const std::vector<double>& samples, double rate, double from, double to,
                 double hz);

// Where the partials of a periodic note at `fundamentalHz`, filtered against open over [from,
// to), first fall 3 dB below those at the fundamental: interpolated in the logarithm of the
// frequency between the harmonics around it; 0 when none falls so far.
double cornerHz(const std::vector<double>& filtered, const std::vector<double>& open, double rate,
                double from, double to, double fundamentalHz);

// A sine note's pitch over [from, to) seconds, cycle by cycle, in cents against `hz`: how fast it
// swings (Hz) and how far either side (cents, half the swing between its extremes).
struct Vibrato {
    double rateHz = 0;
    double depthCents = 0;
};
Vibrato measuredVibrato(const std::vector<double>& samples, double rate, double from, double to,
                        double hz);

// Each on its own key (its root), one layer, rate code 14:
//   60  a tone (period 100.375) attacking from silence in T1 30 to 127, decaying in T2 20 to
//       sustain at 64, releasing in T5 30 to silence (L5 -127);
//   62  the tone at soft levels 64 and hard levels 127, every time 0;
//   64  the same at volume 99;
//   66  a sawtooth of 446 samples through filter mode 2 (two-pole low-pass stages), cutoff 1 at
//       60, cutoff 2 open, key tracking 64 (a step a key); 78 plays it an octave up;
//   68  the same sawtooth, the filter open; 80 plays it an octave up;
//   70  a sine (period 100.375) with the LFO at speed 40, depth 127, LFO to pitch 8, delay 0;
//   72  the tone attacking from silence in T1 50, its attack-time velocity 20;
//   74  the tone panned to -127, 76 to +127.
InstrumentBuilder voiceFigures();

// The EPS's figures (formats.md H6) for the values of these wavesamples.
inline constexpr double epsTime30Seconds = 0.427;
inline constexpr double epsLevel64Db = -15.8;
inline constexpr double epsLevel99Db = -7.0;
inline constexpr double epsLevelRangeDb = 71.7;
inline constexpr double twoPolesAtCutoff60Hz = 875 * 0.6436;  // one stage's corner, two in series
inline constexpr double lfoSpeed40Hz = 6.2;
inline constexpr double lfoToPitch8Cents = 8 * 100.0 / 16;
inline constexpr double voiceToneHz = 625000.0 / 14 / 100.375;
inline constexpr double voiceSawHz = 625000.0 / 14 / 446;

// The notes of voiceFigures() that expectVoiceAsTheEps measures, each at velocity 127: keys 60
// (0 to 2 s), 62 (3 to 4 s), 64 (6 to 7 s), 66 (7.5 to 9.5 s), 68 (10 to 12 s) and 70 (12.5 to
// 15 s); a rendering may play more between and after them.
std::vector<HeldNote> voiceFigureNotes();
// Those notes rendered at `rate` held against the EPS's figures: the attack, the sustain level,
// the release, volume 99, the filter's corner against the wave played open and the vibrato.
void expectVoiceAsTheEps(const std::vector<double>& samples, double rate);

// The real instrument (moogzartFigures()) as the EPS plays it: wavesample 2 (XO) through a filter
// that envelope 2 opens, its third partial held back at first and then as the wave has it; a note
// of wavesamples 1 and 5 (OO) released by its gate, 30 dB down this long after the key comes up.
void expectFilterOpensToTheWave(const std::vector<double>& samples, double rate);
double gateFall30Seconds();

}  // namespace wavecopy::test
