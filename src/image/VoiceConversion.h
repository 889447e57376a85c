#pragma once

#include "image/StoredVoice.h"
#include "image/WavesampleVoice.h"

namespace wavecopy {

// The wavesample's voice in physical terms, from its stored parameters by the measured tables of
// image/VoiceTables.h. `signedPan`: the instrument is an EPS-16 PLUS's or an ASR-10's, whose pan
// byte is signed; the EPS's own pan is left centred.
WavesampleVoice voiceOf(const StoredVoice& stored, bool signedPan);

}  // namespace wavecopy
