// Writes the inputs of bench/compare: the image holding the 600,000-byte wave, and the same
// samples as raw 16-bit big-endian words for sox.
//
//   make_bench_input IMAGE RAW_SAMPLES

#include <fstream>
#include <iostream>
#include <vector>

#include "BenchImages.h"

namespace {

bool writeFile(const char* path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "make_bench_input: cannot write " << path << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_bench_input IMAGE RAW_SAMPLES\n";
        return 2;
    }
    const std::vector<std::uint16_t> samples = wavecopy::bench::exportSamples();
    std::vector<unsigned char> raw;
    raw.reserve(2 * samples.size());
    for (const std::uint16_t word : samples) {
        raw.push_back(static_cast<unsigned char>(word >> 8));
        raw.push_back(static_cast<unsigned char>(word & 0xFF));
    }
    return writeFile(argv[1], wavecopy::bench::exportImage(samples)) && writeFile(argv[2], raw) ? 0
                                                                                                : 1;
}
