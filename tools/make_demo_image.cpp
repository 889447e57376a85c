// Writes a demo Ensoniq EPS disk image for trying the program out: three instruments with named
// waves (a sine, a saw, a decaying tone, an unnamed wave, one too short to export and one longer
// than the TX16W's attack limit), a non-instrument entry, on an 800 KB floppy disk.
//
//   make_demo_image OUTPUT [--tddf] [--variant N]
//
// With --tddf the image carries the 58-byte "TDDF" header in front of the disk. --variant N (1 and
// up) makes the Nth disk of a made-up collection instead: 1 to 4 instruments of 1 to 5 waves of 1
// to 33 KB, named with a sampler's usual words, so that names recur from disk to disk.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "EpsImageLayout.h"

namespace {

namespace layout = wavecopy::layout;

constexpr std::size_t diskBytes = 1600 * layout::blockSize;  // an EPS double-density floppy
constexpr std::uint8_t songType = 6;                         // listed by the EPS, not an instrument
constexpr std::uint16_t firstInstrumentBlock = 16;
constexpr std::uint16_t firstHeaderPointer = 32;  // wave headers start 512 bytes into an instrument

struct DemoWave {
    std::string name;
    long long waveBytes;
    std::function<double(std::size_t)> shape;  // sample index to -1 .. 1
};

struct DemoInstrument {
    std::string name;
    std::vector<DemoWave> waves;
};

double sine(std::size_t i, double period) {
    return std::sin(2 * std::numbers::pi * static_cast<double>(i) / period);
}

std::uint16_t sampleWord(double level) {
    const long value = std::lround(level * 30000.0);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
}

std::vector<DemoInstrument> demoInstruments() {
    return {
        {"SYNTH LEAD  ",
         {{"SINE 440    ", 16384, [](std::size_t i) { return sine(i, 64.0); }},
          {"SAW.220     ", 16384,
           [](std::size_t i) { return 2.0 * static_cast<double>(i % 128) / 128.0 - 1.0; }}}},
        {"BELL        ",
         {{"BELL DECAY  ", 65536,
           [](std::size_t i) {
               return std::exp(-static_cast<double>(i) / 6000.0) *
                      (0.7 * sine(i, 50.0) + 0.3 * sine(i, 17.3));
           }},
          {"UNNAMED WS  ", 4096,
           [](std::size_t i) {
               const double phase = static_cast<double>(i % 200) / 200.0;
               return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
           }},
          {"CLICK       ", -16, nullptr}}},
        {"STRING PAD  ",
         {{"PAD.LONG    ", 300032,
           [](std::size_t i) { return 0.5 * sine(i, 200.0) + 0.4 * sine(i, 301.0); }}}},
    };
}

std::string padded(std::string name) {
    name.resize(layout::nameLength, ' ');
    return name;
}

std::vector<DemoInstrument> variantInstruments(unsigned variant) {
    static const char* const words[] = {"PIANO", "STRINGS", "BASS",  "KICK",  "SNARE", "HAT",
                                        "PAD",   "LEAD",    "BRASS", "CHOIR", "FLUTE", "ORGAN"};
    constexpr std::uint32_t wordCount = sizeof words / sizeof words[0];
    std::uint32_t state = variant * 2654435761u;
    const auto next = [&state](std::uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    std::vector<DemoInstrument> instruments(1 + next(4));
    for (DemoInstrument& instrument : instruments) {
        instrument.name =
            padded(std::string(words[next(wordCount)]) + " " + std::to_string(variant));
        instrument.waves.resize(1 + next(5));
        int number = 0;
        for (DemoWave& wave : instrument.waves) {
            const double period = 20.0 + next(200);
            wave.name =
                padded(std::string(words[next(wordCount)]) + " " + std::to_string(++number));
            wave.waveBytes = 16 * (64 + static_cast<long long>(next(2048)));
            wave.shape = [period](std::size_t i) { return 0.8 * sine(i, period); };
        }
    }
    return instruments;
}

// Lays out one instrument at `startBlock`; returns the first free block behind it.
std::uint16_t layOutInstrument(layout::EpsImageLayout& image, std::uint16_t startBlock,
                               const DemoInstrument& instrument) {
    const std::size_t base = image.instrumentOffset(startBlock);
    std::vector<std::uint16_t> pointers;
    std::size_t pointer = firstHeaderPointer;
    for (const DemoWave& wave : instrument.waves) {
        pointers.push_back(static_cast<std::uint16_t>(pointer));
        const std::size_t header = base + layout::headerBytesPerPointer * pointer;
        image.waveHeader(header, layout::lengthPartsFor(wave.waveBytes), wave.name);
        std::vector<std::uint16_t> words;
        if (wave.shape) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(wave.waveBytes) / 2; ++i) {
                words.push_back(sampleWord(wave.shape(i)));
            }
        }
        image.sampleWords(header + layout::sampleDataOffset, words);
        const std::size_t used = layout::sampleDataOffset + 2 * words.size();
        pointer += (used + layout::headerBytesPerPointer - 1) / layout::headerBytesPerPointer;
    }
    image.pointerTable(base, pointers);
    const std::size_t end = base + layout::headerBytesPerPointer * pointer - image.base();
    return static_cast<std::uint16_t>((end + layout::blockSize - 1) / layout::blockSize);
}

}  // namespace

int main(int argc, char** argv) {
    bool tddf = false;
    unsigned variant = 0;
    // The output is a plain name: an option there (--help, a misspelt --tddf) names no file.
    bool understood = argc >= 2 && !std::string(argv[1]).starts_with("-");
    for (int index = 2; index < argc && understood; ++index) {
        const std::string option = argv[index];
        if (option == "--tddf") {
            tddf = true;
        } else if (option == "--variant" && index + 1 < argc) {
            variant = static_cast<unsigned>(std::strtoul(argv[++index], nullptr, 10));
            understood = variant > 0;
        } else {
            understood = false;
        }
    }
    if (!understood) {
        std::cerr << "usage: make_demo_image OUTPUT [--tddf] [--variant N]\n";
            return 2;
    }

    layout::EpsImageLayout image(tddf);
    int entry = 1;
    std::uint16_t block = firstInstrumentBlock;
    for (const DemoInstrument& instrument :
         variant == 0 ? demoInstruments() : variantInstruments(variant)) {
        image.directoryEntry(entry++, layout::instrumentType, instrument.name, block);
        block = layOutInstrument(image, block, instrument);
        if (entry == 3) {
            image.directoryEntry(entry++, songType, "DEMO SONG   ", 0);
        }
    }
    image.extendTo(diskBytes + image.base());
    if (image.bytes().size() > diskBytes + image.base()) {
        std::cerr << "make_demo_image: the demo does not fit on the disk\n";
        return 1;
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.bytes().data()),
              static_cast<std::streamsize>(image.bytes().size()));
    out.close();
    if (!out) {
        std::cerr << "make_demo_image: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
