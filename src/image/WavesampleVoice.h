#pragma once

#include <array>

namespace wavecopy {

// What shapes a wavesample's sound on the EPS, in physical terms (seconds, dB, Hz, cents), as
// image/VoiceConversion.h makes it from the stored parameters once; no writer sees an EPS unit.
// Velocities are MIDI's 0 to 127.

// A level the key's velocity sets: `soft` at the softest key, `hard` at the hardest, linearly in
// between. The amplitude's levels are dB below its full level, the filter's a share (0 to 1) of
// its envelope's full sweep.
struct VelocityLevel {
    double soft = 0;
    double hard = 0;
    double at(int velocity) const { return soft + (hard - soft) * velocity / 127.0; }
};

// A segment of an envelope: it moves to `level` in `seconds`.
struct EnvelopeSegment {
    double seconds = 0;
    VelocityLevel level;
};

// How the envelope meets the key coming up.
enum class EnvelopeMode {
    normal,  // it releases when the key comes up
    finish,  // it ignores the key coming up and releases by itself after its last segment
    repeat,  // it starts over while the key is held
};

struct VoiceEnvelope {
    VelocityLevel start;                      // where it starts on the key going down
    std::array<EnvelopeSegment, 4> segments;  // attack, then three decays to the sustain level
    // The release: first down by `releaseFall` (in the levels' unit, 0 or more) in
    // `releaseSeconds`, then to silence in `finalReleaseSeconds` (0 when the first stage reaches
    // silence).
    double releaseSeconds = 0;
    double releaseFall = 0;
    double finalReleaseSeconds = 0;
    EnvelopeMode mode = EnvelopeMode::normal;
    // The attack's time at the hardest velocity: the attack-time velocity shortens it from
    // segments[0].seconds at the softest, in between linearly in its steps.
    double hardestAttackSeconds = 0;
    // How much each key above the root lengthens (below, shortens) every time, in timecents.
    double timecentsPerKey = 0;
};

// The filter: the low-pass stages as one low-pass with their combined -3 dB corner, and a
// high-pass stage where the mode has one.
struct VoiceFilter {
    bool lowPassOpen = true;
    double lowPassHz = 0;   // at the root key, the envelope at 0
    int lowPassPoles = 0;   // of the stages that are not open
    double highPassHz = 0;  // 0: none, or open
    int highPassPoles = 0;
    double centsPerKey = 0;  // how far the low-pass corner moves a key above the root
    // Envelope 2 moves the low-pass corner by `envelopeCents` times its level (0 to 1).
    double envelopeCents = 0;
    VoiceEnvelope envelope;  // envelope 2
};

// The LFO as it moves the pitch.
enum class LfoWave { triangle, sineTriangle, sine, positiveTriangle, positiveSine, saw, square };

struct VoiceVibrato {
    LfoWave wave = LfoWave::triangle;
    double rateHz = 0;
    double depthCents = 0;     // the largest step from the note's pitch; 0 for none
    double fadeInSeconds = 0;  // the depth grows linearly from 0 over this time
};

struct WavesampleVoice {
    VoiceEnvelope amplitude;
    VoiceFilter filter;
    double volumeDb = 0;  // BOOST included
    double pan = 0;       // -1 (left) to +1 (right)
    VoiceVibrato vibrato;
};

}  // namespace wavecopy
