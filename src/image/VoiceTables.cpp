#include "image/VoiceTables.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace wavecopy::voiceTables {

namespace {

struct Point {
    double value;
    double figure;
};

// Envelope times in ms, measured on the EPS-16 PLUS (OS 1.30).
constexpr Point timeMs[] = {{0, 11},    {5, 60.8},   {10, 114.8}, {20, 229},
                            {30, 427},  {40, 838},   {50, 1663},  {60, 3305},
                            {70, 6611}, {80, 13124}, {90, 26335}, {99, 49366}};

// Levels in dB below 127, measured.
constexpr Point levelDecibels[] = {{0, -71.7},  {16, -47.8}, {32, -31.2}, {48, -23.3},
                                   {64, -15.8}, {80, -11.8}, {90, -9.3},  {99, -7.0},
                                   {110, -4.2}, {120, -1.7}, {127, 0}};

// The -3 dB point of one low-pass stage, computed from the measured chip coefficients and the
// chip's pole at the EPS-16 PLUS voice rate (29,761 Hz). Below 10 the steps of 10 to 20 go on;
// from 100 to 110 the steps reach the top of hearing, where the stage stands open.
constexpr Point lowPassHz[] = {{0, 9.07},  {10, 25},   {20, 69},     {30, 143},
                               {40, 273},  {50, 494},  {60, 875},    {70, 1538},
                               {80, 2711}, {90, 4893}, {100, 10100}, {110, 20000}};
constexpr double lowPassOpenCutoff = 110;

// One high-pass stage's corner, computed the same way; 0 leaves the stage open. Past 80 the steps
// of 50 to 80 go on to 96, where the chip's coefficient reaches 0 and the corner stays.
constexpr Point highPassHz[] = {{20, 28}, {50, 148}, {80, 934}, {96, 2495}};

// LFO rates, measured.
constexpr Point lfoRateHz[] = {{0, 0.053}, {19, 1.0},  {40, 6.2},
                               {64, 12.1}, {96, 20.8}, {99, 31.1}};

// The figure at `value`, between the table's points: linearly, or in the logarithm of the
// figures; the ends hold outside the table.
template <std::size_t size>
double interpolated(const Point (&table)[size], double value, bool logarithmic) {
    if (value <= table[0].value) {
        return table[0].figure;
    }
    for (std::size_t i = 1; i < size; ++i) {
        if (value <= table[i].value) {
            const Point& low = table[i - 1];
            const Point& high = table[i];
            const double share = (value - low.value) / (high.value - low.value);
            if (logarithmic) {
                return low.figure * std::pow(high.figure / low.figure, share);
            }
            return low.figure + share * (high.figure - low.figure);
        }
    }
    return table[size - 1].figure;
}

}  // namespace

double envelopeSeconds(double time) {
    return interpolated(timeMs, time, true) / 1000;
}

double levelDb(double level) {
    return interpolated(levelDecibels, level, false);
}

double lowPassStageHz(double cutoff) {
    if (cutoff >= lowPassOpenCutoff) {
        return std::numeric_limits<double>::infinity();
    }
    return interpolated(lowPassHz, cutoff, true);
}

double highPassStageHz(double cutoff) {
    if (cutoff <= 0) {
        return 0;
    }
    if (cutoff < highPassHz[0].value) {
        // From open at 0 to the first computed corner.
        return highPassHz[0].figure * cutoff / highPassHz[0].value;
    }
    return interpolated(highPassHz, cutoff, true);
}

double lfoHz(double speed) {
    return interpolated(lfoRateHz, speed, true);
}

}  // namespace wavecopy::voiceTables
