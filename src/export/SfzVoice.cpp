#include "export/SfzVoice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/EnvelopeFit.h"
#include "image/VoiceTables.h"

namespace wavecopy {

namespace {

constexpr int velocityCurvePoints[] = {1, 16, 32, 48, 64, 80, 96, 112};

// A number as SFZ reads it: up to four decimals, trailing zeros dropped.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string shown = text;
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') {
        shown.pop_back();
    }
    return shown == "-0" ? "0" : shown;
}

std::string opcode(const char* name, double value) {
    return std::string(" ") + name + "=" + number(value);
}

// A time opcode, held to SFZ's 100 seconds.
std::string timeOpcode(const char* name, double seconds) {
    return opcode(name, std::clamp(seconds, 0.0, 100.0));
}

// An opcode SFZ gives whole numbers (cents of the filter and the LFO).
std::string wholeOpcode(const char* name, double value) {
    return std::string(" ") + name + "=" + std::to_string(std::lround(value));
}

// An amplitude `db` below the peak as SFZ's percent.
double percentOf(double db) {
    return 100 * std::pow(10.0, db / 20);
}

std::string amplitudeOpcodes(const WavesampleVoice& voice) {
    const VoiceEnvelope& envelope = voice.amplitude;
    const EnvelopeFit hard = fitEnvelope(envelope, 127, envelope.hardestAttackSeconds,
                                         -voiceTables::levelRangeDb, amplitudeFullFall);
    const EnvelopeFit soft = fitEnvelope(envelope, 0, envelope.segments[0].seconds,
                                         -voiceTables::levelRangeDb, amplitudeFullFall);
    std::string text;
    if (hard.rises) {
        text += opcode("ampeg_start", percentOf(hard.start - hard.peak));
    }
    text += timeOpcode("ampeg_attack", hard.attackSeconds);
    if (hard.holdSeconds > 0) {
        text += timeOpcode("ampeg_hold", hard.holdSeconds);
    }
    if (hard.sustainFall > 0) {
        text += timeOpcode("ampeg_decay", hard.decaySeconds) +
                opcode("ampeg_sustain", percentOf(-hard.sustainFall));
    }
    text += timeOpcode("ampeg_release", hard.releaseSeconds);
    if (envelope.hardestAttackSeconds != envelope.segments[0].seconds) {
        text += opcode("ampeg_vel2attack",
                       std::clamp(hard.attackSeconds - soft.attackSeconds, -100.0, 100.0));
    }
    const double softer = hard.peak - soft.peak;
    if (std::abs(softer) < 0.05) {
        text += " amp_veltrack=0";
    } else {
        for (const int velocity : velocityCurvePoints) {
            text += " amp_velcurve_" + std::to_string(velocity) + "=" +
                    number(std::pow(10.0, -softer * (127 - velocity) / 127 / 20));
        }
        text += " amp_velcurve_127=1";
    }
    text += opcode("volume", std::clamp(hard.peak + voice.volumeDb, -144.0, 6.0));
    return text;
}

std::string filterOpcodes(const VoiceFilter& filter, int rootKey) {
    if (filter.lowPassOpen) {
        return "";
    }
    std::string text = " fil_type=lpf_2p" + opcode("cutoff", filter.lowPassHz);
    if (std::abs(filter.centsPerKey) >= 0.5) {
        text += wholeOpcode("fil_keytrack", std::clamp(filter.centsPerKey, 0.0, 1200.0)) +
                " fil_keycenter=" + std::to_string(rootKey);
    }
    const EnvelopeFit fit =
        fitEnvelope(filter.envelope, 127, filter.envelope.segments[0].seconds, 0, 1);
    const double sweep = filter.envelopeCents * fit.peak;
    if (std::abs(sweep) < 1) {
        return text;
    }
    text += wholeOpcode("fileg_depth", std::clamp(sweep, -12000.0, 12000.0)) +
            timeOpcode("fileg_attack", fit.attackSeconds);
    if (fit.holdSeconds > 0) {
        text += timeOpcode("fileg_hold", fit.holdSeconds);
    }
    if (fit.sustainFall > 0 && fit.peak > 0) {
        text += timeOpcode("fileg_decay", fit.decaySeconds * fit.peak) +
                opcode("fileg_sustain", 100 * (1 - std::min(1.0, fit.sustainFall / fit.peak)));
    }
    return text + timeOpcode("fileg_release", fit.releaseSeconds);
}

std::string vibratoOpcodes(const VoiceVibrato& vibrato) {
    if (std::abs(vibrato.depthCents) < 0.5) {
        return "";
    }
    std::string text =
        opcode("pitchlfo_freq", std::min(vibrato.rateHz, 20.0)) +
        wholeOpcode("pitchlfo_depth", std::clamp(vibrato.depthCents, -1200.0, 1200.0));
    if (vibrato.fadeInSeconds > 0) {
        text += timeOpcode("pitchlfo_fade", vibrato.fadeInSeconds);
    }
    return text;
}

}  // namespace

std::string sfzVoiceOpcodes(const WavesampleVoice& voice, int rootKey) {
    std::string text = amplitudeOpcodes(voice);
    if (std::abs(voice.pan) > 0.0005) {
        text += opcode("pan", voice.pan * 100);
    }
    return text + filterOpcodes(voice.filter, rootKey) + vibratoOpcodes(voice.vibrato);
}

}  // namespace wavecopy
