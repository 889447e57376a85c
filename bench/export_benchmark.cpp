// The export of a 600,000-byte wave through the real ImageReader and TxWaveWriter, against a
// baseline that makes only the system calls any program must make under the record contract: one
// 2-byte pread per record and one write per 512 bytes of output. Also the listing of a full
// 64-entry directory and of a 64-wave table. Prints the export's time over the baseline's.
//
// The drives are temporary directories (under TMPDIR, else /tmp); both sides create, write and
// close the same kind of output file on the same file system in every iteration.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "BenchImages.h"
#include "console/ByteSink.h"
#include "console/Console.h"
#include "console/EntrySource.h"
#include "console/RuntimeError.h"
#include "console/StreamScreen.h"
#include "export/TxWaveWriter.h"
#include "host/PosixFileSystem.h"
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

// Drive A: holds the three images, drive B: receives the exports; both go when the run ends.
class BenchDrives {
  public:
    BenchDrives() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/wavecopy-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        parent_ = pattern;
        std::filesystem::create_directory(source());
        std::filesystem::create_directory(destination());
        write(exportName, bench::exportImage(bench::exportSamples()));
        write(directoryName, bench::fullDirectoryImage());
        write(waveTableName, bench::fullWaveTableImage());
    }
    ~BenchDrives() {
        std::error_code ignored;
        std::filesystem::remove_all(parent_, ignored);
    }

    std::filesystem::path source() const { return parent_ / "A"; }
    std::filesystem::path destination() const { return parent_ / "B"; }

  private:
    void write(const char* name, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(source() / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path parent_;
};

const BenchDrives& drives() {
    static const BenchDrives instance;
    return instance;
}

class DiscardingSink final : public ByteSink {
  public:
    void write(std::string_view) override {}
    void flush() override {}
};

class NoEntries final : public EntrySource {
  public:
    Text readEntry(Console&) override { raise(ErrorCode::inputPastEndOfFile); }
};

// The components as the session holds them, over the benchmark's drives, with the image open.
struct OpenImage {
    explicit OpenImage(const char* imageName)
        : fileSystem({{'A', drives().source().string()}, {'B', drives().destination().string()}},
                     'A'),
          console(screen, entries),
          reader(fileSystem) {
        reader.open(Text("A:") + imageName);
        imageBase = reader.readHeaderBase();
    }

    host::PosixFileSystem fileSystem;
    DiscardingSink sink;
    StreamScreen screen{sink};
    NoEntries entries;
    Console console;
    ImageReader reader;
    double imageBase = 0;
};

double exportDataOffset() {
    return static_cast<double>(bench::headerOffset(bench::instrumentBlock, bench::firstPointer)) +
           waveDataOffset;
}

void exportWave(benchmark::State& state) {
    OpenImage image(exportName);
    TxWaveWriter writer(image.console, image.fileSystem);
    const double waveBytes = static_cast<double>(bench::exportWaveBytes);
    for (auto _ : state) {
        writer.prepare(image.reader, waveBytes, exportDataOffset() + image.imageBase);
        writer.write(image.reader, "B:LONGWAVE.w99");
    }
    state.SetBytesProcessed(state.iterations() * bench::exportWaveBytes);
}

// What a program reduced to the record contract does for the same export: create the file, read
// the record before the data, read every sample word as its own 2-byte record, pack the pairs,
// write each full 512-byte buffer and the rest, close.
void recordContractBaseline(benchmark::State& state) {
    const std::string imagePath = (drives().source() / exportName).string();
    const std::string outputPath = (drives().destination() / "BASELINE.W99").string();
    const int image = ::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (image < 0) {
        state.SkipWithError("cannot open the image");
        return;
    }
    const auto dataOffset = static_cast<off_t>(exportDataOffset());
    const long long pairs = (bench::exportWaveBytes + 3) / 4 + 1;
    std::array<unsigned char, outputBufferSize> buffer{};
    for (auto _ : state) {
        const int output =
            ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        std::size_t used = 32;  // the header; its content costs nothing here
        std::array<unsigned char, 2> record{};
        ssize_t failures = ::pread(image, record.data(), 2, dataOffset - 2) < 0;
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
        failures += ::close(output) != 0;
        if (failures != 0) {
            state.SkipWithError("a system call failed");
            break;
        }
    }
    ::close(image);
    state.SetBytesProcessed(state.iterations() * bench::exportWaveBytes);
}

void listDirectory(benchmark::State& state) {
    OpenImage image(directoryName);
    for (auto _ : state) {
        InstrumentDirectory directory;
        directory.loadAndList(image.reader, image.console);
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
        waves.loadAndList(image.reader, image.console, instrumentOffset);
        benchmark::DoNotOptimize(waves.waveCount);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

BENCHMARK(exportWave)->Name("export/600000-byte wave")->Unit(benchmark::kMillisecond);
BENCHMARK(recordContractBaseline)
    ->Name("export/record-contract baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(listDirectory)->Name("list/64-entry directory")->Unit(benchmark::kMicrosecond);
BENCHMARK(listWaveTable)->Name("list/64-wave table")->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration (the median when repetitions are asked for) so that
// the ratio can be printed after the table.
class RatioReporter final : public benchmark::ConsoleReporter {
  public:
    RatioReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                Kept& kept = times_[run.run_name.str()];
                if (median || !kept.median) {
                    kept = {run.GetAdjustedRealTime(), median};
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Both times are in the same unit (milliseconds); 0 when either did not run.
    double ratio() const {
        const auto exported = times_.find("export/600000-byte wave");
        const auto baseline = times_.find("export/record-contract baseline");
        if (exported == times_.end() || baseline == times_.end() || baseline->second.time == 0) {
            return 0;
        }
        return exported->second.time / baseline->second.time;
    }

  private:
    struct Kept {
        double time = 0;
        bool median = false;
    };
    std::map<std::string, Kept> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (const double ratio = reporter.ratio(); ratio > 0) {
        std::printf("export / record-contract baseline: %.3f (goal: at most 1.25)\n", ratio);
    }
    return 0;
}
