#pragma once

#include <vector>

#include "export/SoundFont2Records.h"
#include "image/WavesampleVoice.h"

namespace wavecopy {

// A wavesample's voice as the generators and modulators of its SoundFont 2 zones:
//
// - the amplitude envelope fitted at the hardest velocity (export/EnvelopeFit.h) as the volume
//   envelope, decay and release as rates over 96 dB; its peak and the volume as
//   initialAttenuation, written as the players apply it (0.4 of the cB it names);
// - velocity: the players' default concave curve switched off, a linear one from the peak's soft
//   level at velocity 0 to its hard level at 127 in its place (linear in dB, as the EPS's level
//   between soft and hard is taken), and the attack-time velocity on the attack;
// - the players' default velocity-to-cutoff modulator switched off: the EPS's filter does not
//   follow velocity; the low-pass stages as initialFilterFc at their combined -3 dB corner (held
//   to the format's 1,500 to 13,500 cents), key tracking as a modulator turning about key 64,
//   envelope 2 as the modulation envelope and modEnvToFilterFc;
// - pan, and the LFO's pitch modulation as the vibrato LFO, its fade-in as a delay to its middle.
//
// `settings` gets the generators before its sampleId; `modulators` the modulators.
void addVoice(const WavesampleVoice& voice, int rootKey, std::vector<Sf2Setting>& settings,
              std::vector<Sf2Modulator>& modulators);

}  // namespace wavecopy
