// The walk of a real disk's directories: EnsoniqDisk::find over a disk of N subdirectories in
// folders of folders (38 to a folder, breadth first), each holding one instrument, read from a
// disk image rendered a block at a time as it is asked for. Google Benchmark fits the times to
// the number of directories; the goal is a walk linear in it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../tools/EnsoniqDiskWriter.h"
#include "disk/EnsoniqDisk.h"
#include "dos/FileSystem.h"

namespace {

using namespace wavecopy;

// The blocks of a disk the writer holds, rendered where they are read.
class RenderedImage final : public dos::ReadableFile {
  public:
    explicit RenderedImage(const ensoniq::Disk& disk) : disk_(disk) {}

    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) override {
        std::size_t done = 0;
        while (done < count && offset + done < size()) {
            const std::uint64_t at = offset + done;
            const auto block = static_cast<std::uint32_t>(at / ensoniq::blockSize);
            if (block != renderedBlock_) {
                disk_.render(block, rendered_.data());
                renderedBlock_ = block;
            }
            const std::size_t within = at % ensoniq::blockSize;
            const std::size_t taken = std::min(count - done, ensoniq::blockSize - within);
            std::copy_n(rendered_.data() + within, taken, into + done);
            done += taken;
        }
        return done;
    }
    std::uint64_t size() override { return std::uint64_t{disk_.blockCount()} * ensoniq::blockSize; }

  private:
    const ensoniq::Disk& disk_;
    ensoniq::Disk::Block rendered_{};
    std::uint32_t renderedBlock_ = ~std::uint32_t{0};
};

// `folders` subdirectories, each with one instrument of one block.
std::unique_ptr<ensoniq::Disk> diskOfFolders(int folders) {
    auto disk =
        std::make_unique<ensoniq::Disk>(static_cast<std::uint32_t>(folders * 31 / 10 + 100));
    const ensoniq::DiskFile instrument =
        ensoniq::DiskFile::of(ensoniq::fileType::instrument, "ONE", ensoniq::Bytes(1));
    std::deque<std::string> parents{"/"};
    std::vector<int> children;
    int made = 0;
    int next = 0;
    while (made < folders) {
        const std::string parent = parents.front();
        const int inParent = parent == "/" ? 38 : 37;  // beside the parent's link and its file
        for (int i = 0; i < inParent && made < folders; ++i, ++made) {
            const std::string path = parent + "F" + std::to_string(next++) + "/";
            disk->addDirectory(path);
            disk->addFile(path, instrument);
            parents.push_back(path);
        }
        parents.pop_front();
    }
    return disk;
}

void walk(benchmark::State& state) {
    const auto folders = static_cast<int>(state.range(0));
    const std::unique_ptr<ensoniq::Disk> disk = diskOfFolders(folders);
    std::size_t instruments = 0;
    for (auto _ : state) {
        RenderedImage image(*disk);
        std::string damage;
        const std::unique_ptr<disk::EnsoniqDisk> found = disk::EnsoniqDisk::find(image, damage);
        instruments = found->instruments().size();
        benchmark::DoNotOptimize(instruments);
    }
    if (instruments != static_cast<std::size_t>(folders)) {
        state.SkipWithError("the walk missed folders");
    }
    state.SetComplexityN(folders);
}

BENCHMARK(walk)
    ->Name("directory walk")
    ->Arg(7500)
    ->Arg(15000)
    ->Arg(30000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
