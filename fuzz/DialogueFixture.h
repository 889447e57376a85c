#pragma once

// The fixed image the dialogue target runs against, and the seed corpora share it: three
// instruments of small waves (named, unnamed, too short, one with a blank-padded dotted name), a
// non-instrument entry and a second image with the "TDDF" header. Names are padded with blanks as
// the sampler pads them; TINY keeps NUL padding, which the output naming refuses.

#include <cstdint>
#include <string>
#include <vector>

#include "../tools/EpsImageLayout.h"

namespace wavecopy::fuzz {

inline constexpr const char* fixtureImageName = "DEMO.GKH";
inline constexpr const char* fixtureHeaderImageName = "TDDF.GKH";

struct FixtureWave {
    std::uint16_t pointer;
    long long waveBytes;
    std::string name;
};

inline void layOutFixtureInstrument(layout::EpsImageLayout& image, std::uint16_t startBlock,
                                    const std::vector<FixtureWave>& waves) {
    const std::size_t base = image.instrumentOffset(startBlock);
    std::vector<std::uint16_t> pointers;
    for (const FixtureWave& wave : waves) {
        pointers.push_back(wave.pointer);
        const std::size_t header = base + layout::headerBytesPerPointer * wave.pointer;
        image.waveHeader(header, layout::lengthPartsFor(wave.waveBytes), wave.name);
        std::vector<std::uint16_t> words;
        for (long long i = 0; i < wave.waveBytes / 2; ++i) {
            words.push_back(static_cast<std::uint16_t>(i * 2654435761u >> 7));
        }
        image.sampleWords(header + layout::sampleDataOffset, words);
    }
    image.pointerTable(base, pointers);
}

inline std::vector<unsigned char> dialogueFixtureImage(bool tddfHeader) {
    layout::EpsImageLayout image(tddfHeader);
    image.directoryEntry(1, layout::instrumentType, "PIANO", 4);
    image.directoryEntry(2, layout::instrumentType, "DRUMS", 8);
    image.directoryEntry(3, 6, "SONG", 0);
    image.directoryEntry(4, layout::instrumentType, "PAD.A  ", 12);
    layOutFixtureInstrument(image, 4, {{32, 512, "SINE 440    "}, {90, 256, "SAW.220    "}});
    layOutFixtureInstrument(
        image, 8, {{32, 128, "KICK        "}, {60, 64, "UNNAMED WS  "}, {84, -16, "CLICK       "}});
    layOutFixtureInstrument(image, 12, {{32, 96, ""}, {64, 16, "TINY"}});
    image.extendTo(16 * layout::blockSize + image.base());
    return image.bytes();
}

}  // namespace wavecopy::fuzz
