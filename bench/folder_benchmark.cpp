// Folders of any size: the file-system work of one export (the hidden probe for the output name,
// then the creation, writing and naming of the file) into a folder of 100,000 files and into an
// empty one, and the "Open" listing of the images of a folder of 100,000 files, against `ls -f`
// reading that folder. Prints the export's extra cost in the large folder and the listing's cost,
// each over the time of `ls -f`; the goal is at most 3 for both.
//
// The folders are temporary directories (under TMPDIR, else /tmp). The 100,000 files are empty,
// with 8.3 names (F0000000.W99 ...), so that every one is a visible entry the program must read
// and check; the folder also holds the image, which both drives A: and B: are.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFixtures.h"
#include "BenchImages.h"
#include "dos/FileLister.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"

extern char** environ;

namespace {

using namespace wavecopy;

constexpr int manyFiles = 100000;
constexpr double waveDataOffset = 288;
constexpr std::size_t shortWaveWords = 2048;  // a 4096-byte wave: the folder's cost shows
constexpr const char* imageName = "DISK.GKH";
constexpr const char* outputName = "B:SHORT.w99";
constexpr const char* outputFile = "SHORT.W99";

// "many": the image and 100,000 other files; "few": the image alone.
const bench::BenchFolder& folders() {
    static const bench::BenchFolder folder;
    static const bool filled = [] {
        const auto image = bench::exportImage(std::vector<std::uint16_t>(shortWaveWords, 0x1230));
        bench::writeBytes(folder.sub("few") / imageName, image);
        bench::writeBytes(folder.sub("many") / imageName, image);
        const std::string many = folder.sub("many").string();
        char name[16];
        for (int i = 0; i < manyFiles; ++i) {
            std::snprintf(name, sizeof name, "/F%07d.W99", i);
            const int fd = ::open((many + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) {
                std::perror("open");
                std::exit(1);
            }
            ::close(fd);
        }
        return true;
    }();
    static_cast<void>(filled);
    return folder;
}

void lsF(benchmark::State& state) {
    const std::string many = folders().sub("many").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-f"),
                    const_cast<char*>(many.c_str()), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        if (posix_spawnp(&child, "ls", &actions, nullptr, argv, environ) != 0 ||
            ::waitpid(child, &status, 0) != child || status != 0) {
            state.SkipWithError("ls -f failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The session's road from the probe to the closed file, as in the dialogue: the probe fails (no
// such file), page 0 comes back, the file is written and named. It is removed for the next round.
void exportInto(benchmark::State& state, const char* folder) {
    const std::filesystem::path drive = folders().sub(folder);
    bench::BenchDialogue dialogue(drive, drive);
    ImageReader reader(dialogue.fileSystem);
    reader.open(Text("A:") + imageName);
    const double dataOffset =
        static_cast<double>(bench::headerOffset(bench::instrumentBlock, bench::firstPointer)) +
        waveDataOffset;
    FileLister lister(dialogue.console, dialogue.fileSystem);
    TxWaveWriter writer(dialogue.console, dialogue.fileSystem);
    for (auto _ : state) {
        writer.prepare(reader, 2.0 * shortWaveWords, dataOffset);
        try {
            lister.probe(outputName);
            state.SkipWithError("the output file exists");
            break;
        } catch (const RuntimeError&) {
            dialogue.console.setPages(0, 0);
        }
        writer.write(reader, outputName);
        std::filesystem::remove(drive / outputFile);
    }
}

void openListing(benchmark::State& state, const char* folder) {
    const std::filesystem::path drive = folders().sub(folder);
    bench::BenchDialogue dialogue(drive, drive);
    FileLister lister(dialogue.console, dialogue.fileSystem);
    for (auto _ : state) {
        lister.list("A:*.g??");
    }
}

BENCHMARK(lsF)->Name("folder/ls -f, 100000 files")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportInto, many, "many")
    ->Name("folder/export into 100000 files")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportInto, few, "few")
    ->Name("folder/export into an empty folder")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openListing, many, "many")
    ->Name("folder/Open listing, 100000 files")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openListing, few, "few")
    ->Name("folder/Open listing, 1 file")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    folders();  // the 100,000 files are made before any timing
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ls = reporter.time("folder/ls -f, 100000 files");
    const double many = reporter.time("folder/export into 100000 files");
    const double few = reporter.time("folder/export into an empty folder");
    const double listing = reporter.time("folder/Open listing, 100000 files");
    if (ls > 0 && many > 0 && few > 0) {
        std::printf(
            "(export into 100000 files - into an empty one) / ls -f: %.2f (goal: at most 3)\n",
            (many - few) / ls);
    }
    if (ls > 0 && listing > 0) {
        std::printf("Open listing of 100000 files / ls -f: %.2f (goal: at most 3)\n", listing / ls);
    }
    return 0;
}
