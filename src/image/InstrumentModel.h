#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Text.h"
#include "image/WavesampleHeader.h"
#include "image/WavesampleVoice.h"

namespace wavecopy {

// An instrument of the EPS, EPS-16 PLUS or ASR-10 as a player needs it: what sounds on which key,
// at which velocity, under which patch-select buttons, at what pitch and with what loop. It is read
// once from the instrument file (InstrumentModelReader.h) and rendered by each instrument writer;
// no writer reads the image, and whatever a target format cannot say is judged here, in these
// terms, once.
//
// Keys are MIDI note numbers (60 = C4, the EPS's middle C). Layers and wavesamples keep the numbers
// the sampler shows: layers 1 to 8, wavesamples 1 to 127 across the whole instrument.

inline constexpr int lowestMappedKey = 21;    // A0, the key map's first key
inline constexpr int highestMappedKey = 108;  // C8, its last
inline constexpr int mappedKeys = highestMappedKey - lowestMappedKey + 1;
inline constexpr int layerSlots = 8;
inline constexpr int wavesampleSlots = 127;

// The wavesample's loop mode (header byte 238) as the EPS plays it.
enum class LoopMode {
    forwardNoLoop = 0,      // plays start to end once
    backwardNoLoop = 1,     // plays end to start once
    loopForward = 2,        // loops start to end, through the release
    loopBidirectional = 3,  // forward to the loop end, back to the loop start, and so on
    loopAndRelease = 4,     // loops while the key is held; then plays on to the sample end
};

// Whether the mode loops at all.
bool loops(LoopMode mode);

// The loop of a wavesample in the samples it plays: 23.9 positions from the first sample played
// (ModelWavesample::first), start < end <= the count played. End is exclusive: the sampler goes
// from just before it back to start (or, bidirectional, turns there).
struct ModelLoop {
    SamplePosition start;
    SamplePosition end;

    // The loop's length in 512ths of a sample.
    std::uint32_t rawLength() const { return end.raw - start.raw; }
    bool isWhole() const { return start.isWhole() && end.isWhole(); }
    friend bool operator==(const ModelLoop&, const ModelLoop&) = default;
};

struct ModelWavesample {
    int number = 0;  // 1 to 127
    Text name;       // the 12 characters of the header's even bytes, as stored

    // The rate the wavesample plays at (header byte 272): 625,000 Hz / code for the codes the EPS
    // and EPS-16 PLUS write (12 to 100); any other code is not known, and 33,333 Hz stands in.
    int rateCode = 0;
    bool rateKnown = false;
    double rateHz = 0;

    int rootKey = 60;              // the key that plays the samples at their own rate (byte 170)
    int fineTune = 0;              // cents, -99 to +99 (signed byte 182)
    int lowKey = lowestMappedKey;  // the wavesample's own key range (bytes 274 and 276)
    int highKey = highestMappedKey;

    LoopMode loopMode = LoopMode::forwardNoLoop;
    int loopModeCode = 0;  // byte 238 as stored; a code above 4 is taken as forwardNoLoop

    // The header's positions as stored: sample start, sample end, loop start, loop end, in 23.9
    // samples from the first word of the data played (the source's, for a copy).
    SamplePosition start;
    SamplePosition end;
    SamplePosition loopStart;
    SamplePosition loopEnd;

    // A copy has no data of its own: it plays the data of wavesample `copyOf` (the wavesample that
    // holds them, copies of copies followed), with its own positions and parameters. 0 for a
    // wavesample with data of its own.
    int copyOf = 0;

    // Where the data it plays lie in the instrument file: the byte offset of the first stored word
    // and the number of stored words (its own, or its source's). Both lie inside the file.
    std::uint64_t dataOffset = 0;
    std::uint64_t storedWords = 0;

    // The part of the stored words played, in whole samples: [first, first + count), start and
    // end taken to the nearest sample. When start and end lie outside the stored words (or end is
    // not behind start) the whole stored region stands in and `extentOutsideStored` is set.
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    bool extentOutsideStored = false;

    // The loop in the samples played, for a mode that loops and a loop of some length once held
    // inside them; none otherwise.
    std::optional<ModelLoop> loop;

    // Whether its filter leaves the wave as it is: its low-pass stages open and no high-pass
    // stage, as its voice has them; kept for the note on a closed filter when the export leaves
    // the voice out.
    bool filterLeftOpen = true;
    bool filterOpen() const { return filterLeftOpen; }

    // What shapes its sound: envelopes, velocity, filter, volume, pan and vibrato, in physical
    // terms. None when the export leaves the voice out and writes the mapping alone.
    std::optional<WavesampleVoice> voice;
};

// The layer's pitch table (layer byte 44).
enum class PitchTable {
    standard,  // 0: every key a semitone above the one below
    noPitch,   // 1: every key plays at the root key's pitch
    custom,    // 2 to 9: pitch tables 1 to 8 of the instrument, which no target carries
};

// Keys lowKey..highKey (inclusive) of a layer playing one wavesample.
struct KeyRun {
    int lowKey = 0;
    int highKey = 0;
    int wavesample = 0;
    friend bool operator==(const KeyRun&, const KeyRun&) = default;
};

struct ModelLayer {
    int number = 0;  // 1 to 8: its slot in the layer table
    Text name;       // the 12 characters of the record's even bytes, as stored

    // The velocities (0 to 127) the layer sounds at, both ends included.
    int velocityLow = 0;
    int velocityHigh = 127;

    PitchTable pitchTable = PitchTable::standard;
    int pitchTableCode = 0;  // byte 44 as stored
    // How long after its trigger the layer starts (bytes 46-47), 0 to longestLayerDelayMs: a
    // longer one is damage, held to that.
    int delayMs = 0;

    // Started by a key going down (a key-down layer) and by a key coming up (a key-up, or release,
    // layer), from the instrument's masks.
    bool keyDown = false;
    bool keyUp = false;

    // The wavesample each key plays, keys 21 to 108 at index key - 21; 0 for none. Only
    // wavesamples the instrument holds are named here.
    std::array<int, mappedKeys> keyMap{};

    // The wavesample of `key`, 0 for none or a key outside 21 to 108.
    int wavesampleOf(int key) const;

    // Whether a key sends a velocity inside its window: velocity 0 is a key coming up.
    bool soundsAtSomeVelocity() const;
};

// The longest layer delay the EPS sets, in milliseconds.
inline constexpr int longestLayerDelayMs = 5000;

// One position of the patch-select buttons: OO (neither pressed), OX, XO, XX.
enum class PatchSelectButtons { oo = 0, ox = 1, xo = 2, xx = 3 };

// "", "_OX", "_XO", "_XX": what the buttons add to the name of a file or preset.
std::string_view patchSelectSuffix(PatchSelectButtons buttons);

// A patch select worth a file or preset of its own.
struct PatchSelect {
    PatchSelectButtons buttons = PatchSelectButtons::oo;
    std::uint8_t mask = 0;    // of the layers that sound: bit 0 = layer 1 ... bit 7 = layer 8
    std::vector<int> layers;  // their numbers, ascending
    std::string_view suffix() const { return patchSelectSuffix(buttons); }
};

// Something of the instrument the user should know, told once per instrument; the model has
// already dealt with it as described.
struct ModelNote {
    enum class Kind {
        // A copy whose source is not in the instrument: the wavesample is left out.
        copyWithoutSource,
        // A wavesample whose header claims no samples: left out, as the wave export leaves it.
        noSamples,
        // A key map names a wavesample the instrument lacks: those keys play nothing.
        keyMapNamesMissingWavesample,
        // A key map gives a wavesample keys outside its own key range: the map is followed.
        keyOutsideWavesampleRange,
        // Sample start and end outside the stored words: the whole stored region is played.
        extentOutsideStored,
        // A loop mode code above 4: played as forward, no loop.
        unknownLoopMode,
        // A loop of no length once held inside the samples played: played without a loop.
        emptyLoop,
        // A rate code the EPS does not write: played at WaveFacts::assumedRateHz.
        unknownRate,
        // A layer delay longer than the EPS sets: held to longestLayerDelayMs.
        delayBeyondRange,
        // A sounding layer whose velocity window holds no velocity a key sends: it never sounds.
        noVelocity,
        // A layer whose key map plays nothing inside the instrument's key range: it never sounds.
        noKeys,
    };
    Kind kind;
    std::string text;  // in the batch mode's words, naming the layer or wavesample
};

// A wavesample the instrument names but cannot play as the sampler wrote it: its header or its
// data lie past the end of the file, or its copies lead round in a circle. It is left out of the
// model, and each export names it as the wave export names a damaged wave.
struct DamagedWavesample {
    int number = 0;
    bool pastEnd = false;  // lies (or its source lies) past the end of the file
    std::string reason;    // in the batch mode's words
};

struct InstrumentModel {
    Text name;  // the header's 12 characters (even bytes 10 to 32), as stored

    // Keys outside lowKey..highKey do not sound the instrument (bytes 62 and 64).
    int lowKey = lowestMappedKey;
    int highKey = highestMappedKey;
    int transpose = 0;  // semitones for the whole instrument (signed byte 66)

    // The layers that sound under OO, OX, XO and XX (bytes 44, 46, 48, 50), as stored: bit 0 =
    // layer 1 ... bit 7 = layer 8; bits of absent layers included.
    std::array<std::uint8_t, 4> patchSelectMasks{};
    std::uint8_t keyDownMask = 0;  // byte 52
    std::uint8_t keyUpMask = 0;    // byte 54

    std::vector<ModelLayer> layers;            // the present ones, by number
    std::vector<ModelWavesample> wavesamples;  // the present ones, by number
    std::vector<DamagedWavesample> damaged;    // by number
    std::vector<ModelNote> notes;

    // The layer or wavesample of that number; null when the instrument has none.
    const ModelLayer* layer(int number) const;
    const ModelWavesample* wavesample(int number) const;

    // The bits of the layers that can sound at all: present, started by a key going down or
    // coming up, at some velocity a key sends, playing some key of the instrument's key range,
    // and in a patch-select mask.
    std::uint8_t soundingLayers() const;

    // The patch selects worth writing, OO first, then OX, XO, XX: each with the layers of its
    // mask that can sound; a mask with none of them is skipped, as is one that sounds the same
    // layers as a patch select taken before it.
    std::vector<PatchSelect> validPatchSelects() const;

    // The runs of keys of `layer` that play one wavesample, lowest first, inside the instrument's
    // key range: keys mapped to nothing split the runs and are left out.
    std::vector<KeyRun> keyRuns(const ModelLayer& layer) const;

    // What the EPS plays that no target carries: a sounding layer with a pitch table of its own,
    // and a wavesample that the keys of a sounding layer reach whose filter is not open.
    bool usesPitchTable() const;
    bool usesClosedFilter() const;
};

}  // namespace wavecopy
