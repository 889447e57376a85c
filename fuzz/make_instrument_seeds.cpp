// Writes the seed corpus of the instrument fuzz target, bare instrument files made by the tests'
// instrument writer: every loop mode (whole and fractional loops, one at the first sample, one of
// 1/512 of a sample), copies and a circle of copies, delayed and key-up layers, patch selects,
// velocity windows, key ranges, tunings and rate codes a sampler does not write.
//
//   make_instrument_seeds CORPUS_DIR

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/InstrumentBuilder.h"

namespace {

using namespace wavecopy::test;

WavesamplePlan tone(std::size_t count, double period) {
    WavesamplePlan wave;
    wave.samples = periodicTone(count, period);
    return wave;
}

WavesamplePlan copyOf(std::uint8_t source) {
    WavesamplePlan copy;
    copy.copyOf = source;
    return copy;
}

InstrumentBuilder loopModes() {
    InstrumentBuilder instrument("LOOPS");
    LayerPlan layer;
    for (std::uint8_t mode = 0; mode <= 4; ++mode) {
        WavesamplePlan wave = tone(600, 37.25);
        wave.loop(mode, position(100, 128), position(480, 384));
        instrument.wavesample(mode + 1, wave);
        layer.map(21 + 12 * mode, 32 + 12 * mode, static_cast<std::uint8_t>(mode + 1));
    }
    return instrument.layer(1, layer);
}

InstrumentBuilder shortLoops() {
    InstrumentBuilder instrument("SHORT");
    WavesamplePlan first = tone(200, 10);
    first.loop(2, position(0), position(0, 1));
    WavesamplePlan ending = tone(40, 10);
    ending.loop(4, position(36), position(40));
    WavesamplePlan tiny = tone(3, 2);
    WavesamplePlan alternate = tone(64, 8);
    alternate.loop(3, position(1), position(4, 256));
    return instrument.wavesample(1, first)
        .wavesample(2, ending)
        .wavesample(3, tiny)
        .wavesample(4, alternate)
        .layer(1, LayerPlan{}.map(21, 40, 1).map(41, 60, 2).map(61, 80, 3).map(81, 108, 4));
}

InstrumentBuilder copiesAndLayers() {
    InstrumentBuilder instrument("COPIES");
    instrument.wavesample(1, tone(800, 50));
    WavesamplePlan copy = copyOf(1);
    copy.rootKey = 53;
    copy.fineTune = 127;
    instrument.wavesample(2, copy).wavesample(3, copyOf(4)).wavesample(4, copyOf(3));
    WavesamplePlan odd = tone(300, 20);
    odd.rateCode = 200;
    instrument.wavesample(5, odd);
    LayerPlan delayed;
    delayed.delayMs = 65535;
    LayerPlan release;
    release.velocityLow = 127;
    release.velocityHigh = 0;
    return instrument.layer(1, LayerPlan{}.map(21, 60, 1).map(61, 108, 2))
        .layer(2, delayed.map(21, 108, 3))
        .layer(3, release.map(21, 108, 5))
        .layer(4, LayerPlan{}.map(40, 80, 4))
        .patchSelects(0x03, 0x05, 0x0C, 0xFF)
        .keyDown(0x05)
        .keyUp(0x0A)
        .transpose(-128)
        .keyRange(96, 36);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_instrument_seeds CORPUS_DIR\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const InstrumentBuilder& instrument :
         {loopModes(), shortLoops(), copiesAndLayers(), moogzartFigures()}) {
        const std::vector<unsigned char> bytes = instrument.bytes();
        std::ofstream out(folder / ("seed-" + std::to_string(++written)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
