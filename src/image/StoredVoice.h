#pragma once

#include <array>

namespace wavecopy {

// The voice parameters of a wavesample header as the sampler stores them (each in the even byte
// of its word unless said otherwise), before image/VoiceConversion.h makes them physical.

struct StoredEnvelope {
    std::array<int, 5> softLevels{};  // 0 to 127: the start level (L0), then L1 to L4
    std::array<int, 5> hardLevels{};
    std::array<int, 4> times{};   // 0 to 99: T1 to T4
    int releaseTime = 0;          // T5
    int releaseLevel = 0;         // L5, signed: where T5 goes, relative to the sustain level
    int finalReleaseTime = 0;     // T6
    int attackVelocity = 0;       // how far velocity shortens T1
    int keyboardTimeScaling = 0;  // signed
    int mode = 0;                 // 0 normal, 1 finish, 2 repeat
};

struct StoredVoice {
    StoredEnvelope filterEnvelope;     // envelope 2
    StoredEnvelope amplitudeEnvelope;  // envelope 3
    int lfoToPitch = 0;                // signed
    int filterMode = 0;                // 0 to 3
    std::array<int, 2> cutoffs{150, 150};
    std::array<int, 2> keyAmounts{};       // signed
    std::array<int, 2> envelopeAmounts{};  // signed
    int volume = 127;
    int pan = 0;  // signed, 0 = centre (the EPS-16 PLUS and ASR-10 byte)
    int boost = 0;
    int lfoWave = 0;
    int lfoSpeed = 0;
    int lfoDepth = 0;
    int lfoDelay = 0;
};

// The voice of the 288-byte wavesample header at `header`.
StoredVoice storedVoiceAt(const unsigned char* header);

}  // namespace wavecopy
