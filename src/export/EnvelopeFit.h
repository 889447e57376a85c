#pragma once

#include "image/WavesampleVoice.h"

namespace wavecopy {

// A five-point EPS envelope as the one attack-hold-decay-sustain-release envelope SFZ and
// SoundFont 2 give a region, at one velocity. Decay and release are the formats' rates: the time
// a fall over `fullFall` (96 dB for SoundFont 2's amplitude, the whole sweep for a modulation
// envelope) would take at the EPS's slope. The intermediate points of the decay are lost: the
// decay runs straight from the end of the hold to the sustain level in the EPS's time.
struct EnvelopeFit {
    double peak = 0;     // the highest level, in the envelope's unit
    double start = 0;    // where the attack starts (the start level); none when not rising
    bool rises = false;  // the attack rises from the start level
    double attackSeconds = 0;
    double holdSeconds = 0;
    double decaySeconds = 0;  // the rate, as above
    double sustainFall = 0;   // how far below the peak it sustains, 0 or more
    double releaseSeconds = 0;
};

// The fall over which SoundFont 2 and SFZ time an amplitude envelope's decay and release, in dB.
inline constexpr double amplitudeFullFall = 96;

// `floor` is the envelope's silence (level 0) in its unit: -71.7 dB for the amplitude, 0 for a
// filter's share. `attackSeconds` stands in for the envelope's own attack time.
EnvelopeFit fitEnvelope(const VoiceEnvelope& envelope, int velocity, double attackSeconds,
                        double floor, double fullFall);

}  // namespace wavecopy
