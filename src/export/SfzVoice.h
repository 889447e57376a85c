#pragma once

#include <string>

#include "image/WavesampleVoice.h"

namespace wavecopy {

// A wavesample's voice as the SFZ v1 opcodes of its regions, each " name=value":
//
// - the amplitude envelope fitted at the hardest velocity (export/EnvelopeFit.h) as ampeg_start,
//   ampeg_attack, ampeg_hold, ampeg_decay, ampeg_sustain and ampeg_release (decay and release at
//   the EPS's slope over 96 dB, as SoundFont 2 times them), the attack-time velocity as
//   ampeg_vel2attack;
// - velocity: amp_veltrack=0 where the soft and hard levels agree, else points of amp_velcurve_N
//   from the soft level at velocity 1 to the hard one at 127, linear in dB;
// - the peak and the volume as volume (dB), pan;
// - the low-pass stages as fil_type=lpf_2p at their combined -3 dB corner, fil_keytrack around
//   the root key, envelope 2 as fileg_* with fileg_depth;
// - the LFO's pitch modulation as pitchlfo_freq, pitchlfo_depth and pitchlfo_fade.
// Each value is held to the opcode's range (times to 100 s, the LFO to 20 Hz).
std::string sfzVoiceOpcodes(const WavesampleVoice& voice, int rootKey);

}  // namespace wavecopy
