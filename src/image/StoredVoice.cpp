#include "image/StoredVoice.h"

#include <cstddef>

namespace wavecopy {

namespace {

// Envelopes 1 to 3 are 44 bytes each from byte 38: a type word, the start level (soft, hard),
// then time, soft and hard level of points 1 to 4, T5, a velocity switch word, L5, T6, the
// attack-time velocity, the keyboard time scaling and the mode.
constexpr std::size_t filterEnvelopeByte = 82;
constexpr std::size_t amplitudeEnvelopeByte = 126;
constexpr std::size_t lfoToPitchByte = 174;
constexpr std::size_t filterModeByte = 186;
constexpr std::size_t cutoffBytes[2] = {188, 190};
constexpr std::size_t keyAmountBytes[2] = {192, 194};
constexpr std::size_t envelopeAmountBytes[2] = {196, 198};
// From here on single bytes.
constexpr std::size_t volumeByte = 208;
constexpr std::size_t panByte = 221;
constexpr std::size_t lfoWaveByte = 224;
constexpr std::size_t boostByte = 225;
constexpr std::size_t lfoSpeedByte = 226;
constexpr std::size_t lfoDepthByte = 228;
constexpr std::size_t lfoDelayByte = 230;

int signedByte(unsigned char byte) {
    return byte < 128 ? byte : byte - 256;
}

StoredEnvelope envelopeAt(const unsigned char* at) {
    const auto word = [at](std::size_t index) { return at[2 * index]; };
    StoredEnvelope envelope;
    envelope.softLevels[0] = word(1);
    envelope.hardLevels[0] = word(2);
    for (std::size_t point = 1; point <= 4; ++point) {
        envelope.times[point - 1] = word(3 * point);
        envelope.softLevels[point] = word(3 * point + 1);
        envelope.hardLevels[point] = word(3 * point + 2);
    }
    envelope.releaseTime = word(15);
    envelope.releaseLevel = signedByte(word(17));
    envelope.finalReleaseTime = word(18);
    envelope.attackVelocity = word(19);
    envelope.keyboardTimeScaling = signedByte(word(20));
    envelope.mode = word(21);
    return envelope;
}

}  // namespace

StoredVoice storedVoiceAt(const unsigned char* header) {
    StoredVoice voice;
    voice.filterEnvelope = envelopeAt(header + filterEnvelopeByte);
    voice.amplitudeEnvelope = envelopeAt(header + amplitudeEnvelopeByte);
    voice.lfoToPitch = signedByte(header[lfoToPitchByte]);
    voice.filterMode = header[filterModeByte];
    for (std::size_t i = 0; i < 2; ++i) {
        voice.cutoffs[i] = header[cutoffBytes[i]];
        voice.keyAmounts[i] = signedByte(header[keyAmountBytes[i]]);
        voice.envelopeAmounts[i] = signedByte(header[envelopeAmountBytes[i]]);
    }
    voice.volume = header[volumeByte];
    voice.pan = signedByte(header[panByte]);
    voice.boost = header[boostByte];
    voice.lfoWave = header[lfoWaveByte];
    voice.lfoSpeed = header[lfoSpeedByte];
    voice.lfoDepth = header[lfoDepthByte];
    voice.lfoDelay = header[lfoDelayByte];
    return voice;
}

}  // namespace wavecopy
