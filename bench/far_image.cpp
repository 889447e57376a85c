// Writes an image of the fixed layout whose tables reach as far as its fields can point: its one
// instrument starts at block 65535 (32 MB in), the headers of its 8 waves lie near the end of the
// pointers' reach (1 MB further), and each wave is as long as a header can say (16,776,912 bytes),
// all of them over the same samples: 51 MB in all, the samples the only bytes stored.
//
//   far_image IMAGE

#include <fstream>
#include <iostream>

#include "../tools/EpsImageLayout.h"

int main(int argc, char** argv) {
    using namespace wavecopy::layout;
    if (argc != 2) {
        std::cerr << "usage: far_image IMAGE\n";
        return 2;
    }
    constexpr int waves = 8;
    constexpr long long longestWave = 0xFFFFF0 - static_cast<long long>(sampleDataOffset);
    EpsImageLayout image;
    image.directoryEntry(1, instrumentType, "FAR AWAY", 65535);
    const std::size_t instrument = image.instrumentOffset(65535);
    std::vector<std::uint16_t> pointers;
    for (int k = 1; k <= waves; ++k) {
        pointers.push_back(static_cast<std::uint16_t>(65535 - waves + k));
    }
    image.pointerTable(instrument, pointers);
    for (int k = 1; k <= waves; ++k) {
        image.waveHeader(instrument + std::size_t{pointers[k - 1]} * headerBytesPerPointer,
                         lengthPartsFor(longestWave), "FAR " + std::to_string(k));
    }
    const std::size_t samples =
        instrument + std::size_t{pointers.back()} * headerBytesPerPointer + sampleDataOffset;
    std::vector<std::uint16_t> words(static_cast<std::size_t>(longestWave / 2));
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<std::uint16_t>(i * 40503u);
    }
    image.sampleWords(samples, words);

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.bytes().data()),
              static_cast<std::streamsize>(image.bytes().size()));
    out.close();
    if (!out) {
        std::cerr << "far_image: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
