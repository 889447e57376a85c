// The export of a 600,000-byte wave through the real ImageReader and TxWaveWriter, against a
// baseline that makes only the system calls any program must make under the record contract and
// for a file that appears whole: one 2-byte pread per record, one write per 512 bytes of output,
// and the unnamed file synced, linked under its name and its folder synced. Also the listing of a
// full 64-entry directory and of a 64-wave table. Prints the export's time over the baseline's.
//
// The drives are temporary directories (under TMPDIR, else /tmp); both sides create, write, name
// and remove the same kind of output file on the same file system in every iteration.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>
#include <filesystem>
#include <string>

#include "BenchFixtures.h"
#include "BenchImages.h"
#include "export/TwelveBitPacking.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"
#include "image/InstrumentDirectory.h"
#include "image/WaveTable.h"

namespace {

using namespace wavecopy;

constexpr double waveDataOffset = 288;
constexpr std::size_t outputBufferSize = 512;
constexpr const char* exportName = "EXPORT.GKH";
constexpr const char* directoryName = "DIR64.GKH";
constexpr const char* waveTableName = "WAVES64.GKH";

// Drive A: holds the three images, drive B: receives the exports.
const bench::BenchFolder& drives() {
    static const bench::BenchFolder folder;
    static const bool written = [] {
        bench::writeBytes(folder.sub("A") / exportName, bench::exportImage(bench::exportSamples()));
        bench::writeBytes(folder.sub("A") / directoryName, bench::fullDirectoryImage());
        bench::writeBytes(folder.sub("A") / waveTableName, bench::fullWaveTableImage());
        folder.sub("B");
        return true;
    }();
    static_cast<void>(written);
    return folder;
}

// The components as the session holds them, over the benchmark's drives, with the image open.
struct OpenImage {
    explicit OpenImage(const char* imageName)
        : dialogue(drives().sub("A"), drives().sub("B")), reader(dialogue.fileSystem) {
        reader.open(Text("A:") + imageName);
        imageBase = reader.readHeaderBase();
    }

    bench::BenchDialogue dialogue;
    ImageReader reader;
    double imageBase = 0;
};

double exportDataOffset() {
    return static_cast<double>(bench::headerOffset(bench::instrumentBlock, bench::firstPointer)) +
           waveDataOffset;
}

void exportWave(benchmark::State& state) {
    OpenImage image(exportName);
    TxWaveWriter writer(image.dialogue.console, image.dialogue.fileSystem);
    const double waveBytes = static_cast<double>(bench::exportWaveBytes);
    const std::filesystem::path written = drives().sub("B") / "LONGWAVE.W99";
    for (auto _ : state) {
        writer.prepare(image.reader, waveBytes, exportDataOffset() + image.imageBase);
        writer.write(image.reader, "B:LONGWAVE.w99");
        std::filesystem::remove(written);  // a file is never replaced: the next one is new
    }
    state.SetBytesProcessed(state.iterations() * bench::exportWaveBytes);
}

// What a program reduced to the record contract does for the same export, writing its file whole
// or not at all: create the file unnamed, read the record before the data, read every sample word
// as its own 2-byte record, pack the pairs, write each full 512-byte buffer and the rest, sync,
// link it under its name, sync the folder; then remove it for the next round.
void recordContractBaseline(benchmark::State& state) {
    const std::string imagePath = (drives().sub("A") / exportName).string();
    const std::string folderPath = drives().sub("B").string();
    const int image = ::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC);
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (image < 0 || folder < 0) {
        state.SkipWithError("cannot open the image or the folder");
        return;
    }
    const auto dataOffset = static_cast<off_t>(exportDataOffset());
    const long long pairs = (bench::exportWaveBytes + 3) / 4 + 1;
    std::array<unsigned char, outputBufferSize> buffer{};
    for (auto _ : state) {
        const int output = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        std::size_t used = 32;  // the header; its content costs nothing here
        std::array<unsigned char, 2> record{};
        ssize_t failures = output < 0;
        failures += ::pread(image, record.data(), 2, dataOffset - 2) < 0;
        off_t position = dataOffset;
        for (long long pair = 0; pair < pairs; ++pair) {
            std::array<unsigned char, 2> first{};
            std::array<unsigned char, 2> second{};
            failures += ::pread(image, first.data(), 2, position) < 0;
            failures += ::pread(image, second.data(), 2, position + 2) < 0;
            position += 4;
            const unsigned char packed[3] = {
                first[0], static_cast<unsigned char>((first[1] & 0xF0) | (second[1] >> 4)),
                second[0]};
            for (const unsigned char byte : packed) {
                if (used == buffer.size()) {
                    failures += ::write(output, buffer.data(), used) != static_cast<ssize_t>(used);
                    used = 0;
                }
                buffer[used++] = byte;
            }
        }
        failures += ::write(output, buffer.data(), used) != static_cast<ssize_t>(used);
        failures += ::fsync(output) != 0;
        const std::string self = "/proc/self/fd/" + std::to_string(output);
        failures += ::linkat(AT_FDCWD, self.c_str(), folder, "BASELINE.W99", AT_SYMLINK_FOLLOW);
        failures += ::close(output) != 0;
        failures += ::fsync(folder) != 0;
        failures += ::unlinkat(folder, "BASELINE.W99", 0) != 0;
        if (failures != 0) {
            state.SkipWithError("a system call failed");
            break;
        }
    }
    ::close(folder);
    ::close(image);
    state.SetBytesProcessed(state.iterations() * bench::exportWaveBytes);
}

void listDirectory(benchmark::State& state) {
    OpenImage image(directoryName);
    for (auto _ : state) {
        InstrumentDirectory directory;
        directory.loadAndList(image.reader, image.dialogue.console);
        benchmark::DoNotOptimize(directory.instrumentCount);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void listWaveTable(benchmark::State& state) {
    OpenImage image(waveTableName);
    const double instrumentOffset =
        static_cast<double>(bench::instrumentBlock * layout::blockSize) + image.imageBase;
    for (auto _ : state) {
        WaveTable waves;
        waves.loadAndList(image.reader, image.dialogue.console, instrumentOffset);
        benchmark::DoNotOptimize(waves.waveCount);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

// The packing of 1 MiB of sample words, the loop both modes' writer runs, next to a copy of the
// same bytes: the input bytes per second of each.
constexpr std::size_t packedInput = 1 << 20;

void packTwelveBits(benchmark::State& state) {
    std::vector<unsigned char> words(packedInput);
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<unsigned char>(i * 131);
    }
    std::vector<unsigned char> packed(packedInput / 4 * 3);
    for (auto _ : state) {
        packTwelveBitPairs(words.data(), words.size() / 4, packed.data());
        benchmark::DoNotOptimize(packed.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packedInput));
}

void copyBytes(benchmark::State& state) {
    std::vector<unsigned char> from(packedInput, 0x5A);
    std::vector<unsigned char> to(packedInput);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packedInput));
}

BENCHMARK(exportWave)->Name("export/600000-byte wave")->Unit(benchmark::kMillisecond);
BENCHMARK(recordContractBaseline)
    ->Name("export/record-contract baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(listDirectory)->Name("list/64-entry directory")->Unit(benchmark::kMicrosecond);
BENCHMARK(listWaveTable)->Name("list/64-wave table")->Unit(benchmark::kMicrosecond);
BENCHMARK(packTwelveBits)->Name("pack/1 MiB of sample words")->Unit(benchmark::kMicrosecond);
BENCHMARK(copyBytes)->Name("pack/memcpy of 1 MiB")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double exported = reporter.time("export/600000-byte wave");
    const double baseline = reporter.time("export/record-contract baseline");
    if (exported > 0 && baseline > 0) {
        std::printf("export / record-contract baseline: %.3f (goal: at most 1.25)\n",
                    exported / baseline);
    }
    return 0;
}
