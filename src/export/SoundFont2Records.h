#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/FileContent.h"

namespace wavecopy {

// A SoundFont 2.01 bank as plain data, and its file: RIFF "sfbk" with the INFO, sdta and pdta
// lists, every pdta record written by a function of its own in the fixed layout of the format.
// What the bank says (which zones, which generators) is the caller's; this file only lays it out.

// The generators an instrument export sets (SoundFont 2.01, section 8.1.2).
enum class Sf2Generator : std::uint16_t {
    vibLfoToPitch = 6,
    initialFilterFc = 8,
    modEnvToFilterFc = 11,
    pan = 17,
    delayVibLfo = 23,
    freqVibLfo = 24,
    attackModEnv = 26,
    holdModEnv = 27,
    decayModEnv = 28,
    sustainModEnv = 29,
    releaseModEnv = 30,
    attackVolEnv = 34,
    holdVolEnv = 35,
    decayVolEnv = 36,
    sustainVolEnv = 37,
    releaseVolEnv = 38,
    instrument = 41,
    keyRange = 43,
    velRange = 44,
    initialAttenuation = 48,
    coarseTune = 51,
    fineTune = 52,
    sampleId = 53,
    sampleModes = 54,
    scaleTuning = 56,
    overridingRootKey = 58,
};

// sampleModes: how a zone plays its sample's loop.
enum class Sf2SampleMode : std::uint16_t {
    noLoop = 0,
    loopContinuously = 1,
    loopUntilRelease = 3,
};

// One generator of a zone: its amount is the 16-bit word as stored (a range's low byte first, a
// signed amount in two's complement).
struct Sf2Setting {
    Sf2Generator generator;
    std::uint16_t amount = 0;
};

Sf2Setting sf2Range(Sf2Generator generator, int low, int high);
Sf2Setting sf2Signed(Sf2Generator generator, int amount);

// A modulator of a zone (SoundFont 2.01, section 8.2): its sources as the format codes them
// (type, polarity, direction, CC flag and index), its destination generator and amount.
struct Sf2Modulator {
    std::uint16_t source = 0;
    Sf2Generator destination = Sf2Generator::initialAttenuation;
    std::int16_t amount = 0;
    std::uint16_t amountSource = 0;
    friend bool operator==(const Sf2Modulator&, const Sf2Modulator&) = default;
};

// A zone: its generators in the order the format wants (keyRange first, velRange next, the
// instrument or sampleId last); the caller gives them so.
struct Sf2Zone {
    std::vector<Sf2Setting> settings;
    std::vector<Sf2Modulator> modulators;
};

// A sample of the bank: the length of its mono 16-bit data, which are made as the file is written
// (sf2Content), and the loop in it (end exclusive, as shdr has it).
struct Sf2Sample {
    std::string name;
    std::uint64_t length = 0;  // points
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint32_t rateHz = 44100;
    std::uint8_t originalPitch = 60;
    std::int8_t pitchCorrection = 0;
};

struct Sf2Instrument {
    std::string name;
    std::vector<Sf2Zone> zones;  // each ending with sampleId
};

struct Sf2Preset {
    std::string name;
    std::uint16_t program = 0;
    std::uint16_t bank = 0;
    std::vector<Sf2Zone> zones;  // each ending with instrument
};

struct Sf2Bank {
    std::string name;      // INAM
    std::string software;  // ISFT
    std::vector<Sf2Sample> samples;
    std::vector<Sf2Instrument> instruments;
    std::vector<Sf2Preset> presets;
};

// The zero samples the format wants behind every sample's data.
inline constexpr std::size_t sf2SamplePadding = 46;

// The file of the bank, the samples' data made one at a time as it is written: `dataOf(i)` gives
// the `length` points of sample i, `largestSample` the most points any has. Raises overflow at
// once when the file would not fit the format's 32-bit sizes.
using Sf2SampleData = std::function<std::vector<std::int16_t>(std::size_t sample)>;
FileContent sf2Content(Sf2Bank bank, Sf2SampleData dataOf, std::uint64_t largestSample);

}  // namespace wavecopy
