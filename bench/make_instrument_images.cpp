// Writes the images of bench/instruments: COUNT plain 1:1 floppy images, each holding one
// instrument of real disks as a player needs it: two layers with velocity windows under two patch
// selects, key maps of three runs, four wavesamples of 12,000 to 24,000 samples with fractional
// loops of every looping kind (forward, bidirectional, loop and release) and a copy; the loops'
// fractions vary from image to image, so that their unrolling takes from 1 to 512 passes.
// With --claiming, instruments that claim the most a player's file can be made to hold (those of
// bench/memory): 127 bidirectional waves on eight layers, each delayed by 65,535 ms, or (every
// other image) one 200,000-sample wave and 126 copies of it.
//
//   make_instrument_images DIR COUNT [--claiming]      (writes DIR/INST0001.IMG ...)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/InstrumentBuilder.h"

namespace {

using namespace wavecopy::test;

InstrumentBuilder benchInstrument(int n) {
    InstrumentBuilder instrument("BENCH " + std::to_string(n));
    const std::uint8_t modes[] = {2, 3, 4};
    for (int w = 1; w <= 3; ++w) {
        WavesamplePlan wave;
        wave.name = "WAVE " + std::to_string(w);
        const std::size_t count = 12000 + 4000 * static_cast<std::size_t>(w);
        const double period = 80.0 + 13.0 * w + (n % 17) * 0.37;
        wave.samples = periodicTone(count, period);
        const auto fraction = static_cast<std::uint32_t>((n * 37 + w * 101) % 512);
        const auto loopSamples = static_cast<std::uint32_t>(period * 20);
        const std::uint32_t start = static_cast<std::uint32_t>(count) - loopSamples - 400;
        wave.loop(modes[w - 1], position(start, fraction * 3 % 512),
                  position(start + loopSamples, fraction));
        wave.rootKey = static_cast<std::uint8_t>(48 + 12 * (w - 1));
        wave.fineTune = static_cast<std::int8_t>(n % 7 - 3);
        wave.homeLayer = w == 3 ? 2 : 1;
        instrument.wavesample(w, wave);
    }
    WavesamplePlan copy;
    copy.name = "COPY";
    copy.copyOf = 1;
    copy.rootKey = 55;
    copy.loopMode = 2;
    copy.homeLayer = 2;
    instrument.wavesample(4, copy);
    LayerPlan soft;
    soft.velocities(0, 80);
    instrument.layer(1, soft.map(21, 54, 1).map(55, 70, 2).map(72, 108, 3));
    LayerPlan loud;
    loud.velocities(81, 127);
    instrument.layer(2, loud.map(21, 60, 4).map(61, 108, 3));
    instrument.patchSelects(0x03, 0x01, 0, 0);
    return instrument;
}

InstrumentBuilder claimingInstrument(int n) {
    InstrumentBuilder instrument("CLAIMS " + std::to_string(n));
    const bool copies = n % 2 == 0;
    WavesamplePlan source;
    source.name = "SOURCE";
    source.samples = periodicTone(copies ? 200000 : 600, 50.0 + n);
    source.loopMode = 3;
    instrument.wavesample(1, source);
    for (int w = 2; w <= 127; ++w) {
        WavesamplePlan wave;
        wave.name = "WAVE " + std::to_string(w);
        wave.loopMode = 3;
        wave.rootKey = static_cast<std::uint8_t>(21 + w % 88);
        if (copies) {
            wave.copyOf = 1;
        } else {
            wave.samples = periodicTone(600, 40.0 + w * 0.5);
        }
        wave.homeLayer = 1 + w % 8;
        instrument.wavesample(w, wave);
    }
    for (int slot = 1; slot <= 8; ++slot) {
        LayerPlan layer;
        layer.delayMs = 65535;
        for (int key = 21; key <= 108; ++key) {
            layer.map(key, key, static_cast<std::uint8_t>(1 + (key * 8 + slot) % 127));
        }
        instrument.layer(slot, layer);
    }
    instrument.patchSelects(0xFF, 0x0F, 0xF0, 0x55);
    return instrument;
}

}  // namespace

int main(int argc, char** argv) {
    const bool claiming = argc == 4 && std::string(argv[3]) == "--claiming";
    if (argc != 3 && !claiming) {
        std::cerr << "usage: make_instrument_images DIR COUNT [--claiming]\n";
        return 2;
    }
    const int count = std::atoi(argv[2]);
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/INST%04d.IMG", n);
        const std::vector<unsigned char> image =
            (claiming ? claimingInstrument(n) : benchInstrument(n)).diskImage();
        std::ofstream out(std::string(argv[1]) + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        if (!out) {
            std::cerr << "make_instrument_images: cannot write " << argv[1] << name << '\n';
            return 1;
        }
    }
    return 0;
}
