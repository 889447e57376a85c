#pragma once

// The instruments of the demo disk and of the made-up collection disks, shared by the program's
// own layout and the real disks. The real disks also carry what only they can hold: rate codes,
// root keys, key ranges, loops and copies of waves.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace wavecopy::demo {

struct DemoWave {
    std::string name;
    long long waveBytes;
    std::function<double(std::size_t)> shape;  // sample index to -1 .. 1
    std::uint8_t rateCode = 14;                // 625,000 / 14 = 44.64 kHz
    std::uint8_t rootKey = 60;
    std::uint8_t lowKey = 21;
    std::uint8_t highKey = 108;
    long long loopStartSample = -1;  // the loop runs from here to the end; -1: no loop
};

// A wavesample that plays the samples of wave `of` and has none of its own.
struct DemoCopy {
    int slot;
    std::string name;
    int of;
};

struct DemoInstrument {
    std::string name;
    std::vector<DemoWave> waves;  // in slots 1, 2, …
    std::vector<DemoCopy> copies;
};

inline double sine(std::size_t i, double period) {
    return std::sin(2 * std::numbers::pi * static_cast<double>(i) / period);
}

inline std::uint16_t sampleWord(double level) {
    const long value = std::lround(level * 30000.0);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
}

// The sine and the saw repeat every 64 and 128 samples: at 28.41 kHz (code 22) that is 444 and
// 222 Hz, played at A4 and A3. The loops span whole periods up to the end.
inline std::vector<DemoInstrument> demoInstruments() {
    return {
        {"SYNTH LEAD  ",
         {{.name = "SINE 440    ",
           .waveBytes = 16384,
           .shape = [](std::size_t i) { return sine(i, 64.0); },
           .rateCode = 22,
           .rootKey = 69,
           .highKey = 64,
           .loopStartSample = 8192 - 16 * 64},
          {.name = "SAW.220     ",
           .waveBytes = 16384,
           .shape = [](std::size_t i) { return 2.0 * static_cast<double>(i % 128) / 128.0 - 1.0; },
           .rateCode = 22,
           .rootKey = 57,
           .lowKey = 65,
           .loopStartSample = 8192 - 16 * 128}},
         {{4, "SINE COPY   ", 1}}},
        {"BELL        ",
         {{.name = "BELL DECAY  ",
           .waveBytes = 65536,
           .shape =
               [](std::size_t i) {
                   return std::exp(-static_cast<double>(i) / 6000.0) *
                          (0.7 * sine(i, 50.0) + 0.3 * sine(i, 17.3));
               },
           .rateCode = 16,
           .rootKey = 72,
           .highKey = 83},
          {.name = "UNNAMED WS  ",
           .waveBytes = 4096,
           .shape =
               [](std::size_t i) {
                   const double phase = static_cast<double>(i % 200) / 200.0;
                   return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
               },
           .rateCode = 25,
           .rootKey = 47,
           .lowKey = 84,
           .loopStartSample = 2048 - 10 * 200}},
         {}},
        {"STRING PAD  ",
         {{.name = "PAD.LONG    ",
           .waveBytes = 300032,
           .shape = [](std::size_t i) { return 0.5 * sine(i, 200.0) + 0.4 * sine(i, 301.0); },
           .loopStartSample = 150016 - 60200}},
         {}},
    };
}

inline std::string padded(std::string name) {
    name.resize(12, ' ');
    return name;
}

// 1 to 4 instruments of 1 to 5 waves of 1 to 33 KB, named with a sampler's usual words, so that
// names recur from disk to disk. The waves split the keyboard between them and loop over whole
// periods.
inline std::vector<DemoInstrument> variantInstruments(unsigned variant) {
    static const char* const words[] = {"PIANO", "STRINGS", "BASS",  "KICK",  "SNARE", "HAT",
                                        "PAD",   "LEAD",    "BRASS", "CHOIR", "FLUTE", "ORGAN"};
    static constexpr std::uint8_t rateCodes[] = {14, 16, 20, 25};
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
        const int waves = static_cast<int>(instrument.waves.size());
        int number = 0;
        for (DemoWave& wave : instrument.waves) {
            const double period = 20.0 + next(200);
            wave.name =
                padded(std::string(words[next(wordCount)]) + " " + std::to_string(++number));
            wave.waveBytes = 16 * (64 + static_cast<long long>(next(2048)));
            wave.shape = [period](std::size_t i) { return 0.8 * sine(i, period); };
            wave.rateCode = rateCodes[number % 4];
            wave.lowKey = static_cast<std::uint8_t>(21 + 88 * (number - 1) / waves);
            wave.highKey = static_cast<std::uint8_t>(20 + 88 * number / waves);
            wave.loopStartSample = wave.waveBytes / 2 % static_cast<long long>(period);
        }
    }
    return instruments;
}

}  // namespace wavecopy::demo
