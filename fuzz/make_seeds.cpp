// Writes the seed corpora of the fuzz targets, built from the image layouts (the fixed one and real
// Ensoniq disks) rather than kept as binary files:
//
//   make_seeds IMAGE_CORPUS_DIR DIALOGUE_CORPUS_DIR
//
// Image seeds are small images that reach every listing and export path; dialogue seeds are
// session inputs against the dialogue fixture.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "../tools/EnsoniqDiskWriter.h"
#include "../tools/EpsImageLayout.h"
#include "DialogueFixture.h"

namespace {

namespace layout = wavecopy::layout;
using wavecopy::fuzz::dialogueFixtureImage;
using wavecopy::fuzz::FixtureWave;
using wavecopy::fuzz::layOutFixtureInstrument;

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Sixty-four instruments sharing one block: the directory is read to its end.
Bytes fullDirectory() {
    layout::EpsImageLayout image;
    for (int entry = 1; entry <= layout::directoryEntries; ++entry) {
        image.directoryEntry(entry, layout::instrumentType, "INST " + std::to_string(entry), 4);
    }
    layOutFixtureInstrument(image, 4, {{32, 32, "ONLY"}});
    return image.bytes();
}

// Sixty-four pointers, not in order, so the table's one exchange with the predecessor runs.
Bytes fullWaveTable() {
    layout::EpsImageLayout image;
    image.directoryEntry(1, layout::instrumentType, "MANY", 4);
    std::vector<FixtureWave> waves;
    for (int k = 0; k < layout::wavePointers; ++k) {
        const auto pointer = static_cast<std::uint16_t>(32 + 20 * (k ^ 1));
        waves.push_back({pointer, 16, "W" + std::to_string(k)});
    }
    layOutFixtureInstrument(image, 4, waves);
    return image.bytes();
}

// A header that claims a wave above the attack limit in a file that stops early: the rest reads
// as zero bytes.
Bytes longWaveShortFile() {
    layout::EpsImageLayout image(true);
    image.directoryEntry(1, layout::instrumentType, "LONG", 4);
    const std::size_t base = image.instrumentOffset(4);
    image.pointerTable(base, {32});
    image.waveHeader(base + 32 * layout::headerBytesPerPointer, layout::lengthPartsFor(524304),
                     "LONG.WAVE");
    return image.bytes();
}

// Names the output naming must refuse or clean: wildcards, a path, a NUL, dots and blanks.
Bytes awkwardNames() {
    layout::EpsImageLayout image;
    image.directoryEntry(1, layout::instrumentType, "NAMES", 4);
    layOutFixtureInstrument(image, 4,
                            {{32, 16, "A*B?"},
                             {60, 16, "..\\..\\UP"},
                             {90, 16, std::string("NUL\0NAME", 8)},
                             {120, 16, " LEAD. . "}});
    return image.bytes();
}

// An entry whose start block lies far beyond the file's end, and a pointer that does.
Bytes farOffsets() {
    layout::EpsImageLayout image;
    image.directoryEntry(1, layout::instrumentType, "FAR", 0xFFFF);
    image.directoryEntry(2, layout::instrumentType, "NEAR", 4);
    image.pointerTable(image.instrumentOffset(4), {0xFFF0, 32});
    return image.bytes();
}

// An instrument of two waves and a copy.
wavecopy::ensoniq::InstrumentPlan seedInstrument() {
    namespace ensoniq = wavecopy::ensoniq;
    ensoniq::InstrumentPlan plan;
    plan.name = "SEED";
    plan.waves[1].name = "ONE";
    plan.waves[1].samples = std::vector<std::int16_t>(40, 1234);
    plan.waves[3].name = "THREE";
    plan.waves[3].samples = std::vector<std::int16_t>(300, -77);
    plan.waves[4] = ensoniq::WavePlan::copyOf("COPY", 1);
    return plan;
}

// A real disk with a song and the seed instrument in the root, and a fragmented copy of it in a
// subdirectory.
wavecopy::ensoniq::Disk realDisk() {
    namespace ensoniq = wavecopy::ensoniq;
    const ensoniq::InstrumentPlan plan = seedInstrument();
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::song, "SONG", Bytes(600, 5)));
    disk.addFile("/", ensoniq::instrumentFile(plan));
    disk.addDirectory("/SUB/");
    disk.addFile("/SUB/", ensoniq::instrumentFile(plan), ensoniq::Placement::fragmented(1));
    return disk;
}

// The image cut behind its last used block: the rest of the disk reads as zeros, and the seed
// stays small.
Bytes usedPart(Bytes image, std::size_t keep) {
    image.resize(std::min(image.size(), keep));
    return image;
}

constexpr std::size_t usedBlocks = 40;

Bytes realPlain() {
    return usedPart(wavecopy::ensoniq::plainImage(realDisk()), usedBlocks * 512);
}

Bytes realGkhWithAuthor() {
    return usedPart(wavecopy::ensoniq::gkhImage(realDisk(), {.author = "ME", .subject = "SEED"}),
                    100 + usedBlocks * 512);
}

Bytes realGiebler() {
    return wavecopy::ensoniq::gieblerImage(realDisk());
}

Bytes realCd() {
    return usedPart(wavecopy::ensoniq::cdImage(realDisk()), (usedBlocks / 4) * 2352);
}

// The root instrument's chain comes back to its own first block.
Bytes realLoopingChain() {
    wavecopy::ensoniq::Disk disk = realDisk();
    disk.setFatEntry(15 + 2, 15 + 2);
    return usedPart(wavecopy::ensoniq::plainImage(disk), usedBlocks * 512);
}

Bytes efeInstrument() {
    return wavecopy::ensoniq::efeFile(wavecopy::ensoniq::instrumentFile(seedInstrument()));
}

// Cut inside the instrument's second block, behind its first wave.
Bytes efeCut() {
    return usedPart(efeInstrument(), 512 + 512 + 200);
}

// The root instrument (entry 1, from block 17) as damaged and hostile disks hold it.
constexpr std::size_t rootInstrumentEntry = 3 * 512 + 26;
constexpr std::size_t rootInstrumentFile = 17 * 512;
constexpr std::size_t firstWaveHeader = rootInstrumentFile + 656 + 224;

Bytes realWith(const std::function<void(wavecopy::ensoniq::Disk&)>& change) {
    wavecopy::ensoniq::Disk disk = realDisk();
    change(disk);
    return usedPart(wavecopy::ensoniq::plainImage(disk), usedBlocks * 512);
}

// Wave 1's size claims 16 MB in a file of a few blocks.
Bytes realSizeClaim() {
    return realWith([](wavecopy::ensoniq::Disk& disk) {
        disk.putBytes(firstWaveHeader, {0xFF, 0x00, 0xFF, 0xF0});
    });
}

// Wave 3's slot points into the instrument's own header.
Bytes realSlotInHeader() {
    return realWith([](wavecopy::ensoniq::Disk& disk) {
        disk.putBytes(rootInstrumentFile + 136 + 8, {0x00, 0x00, 0x14, 0x00});
    });
}

// No size in the entry, none in the instrument, and a chain that runs on to the disk's end.
Bytes realUnsizedChain() {
    return realWith([](wavecopy::ensoniq::Disk& disk) {
        disk.putBytes(rootInstrumentEntry + 14, Bytes(4, 0));
        disk.putBytes(rootInstrumentFile, Bytes(4, 0));
        disk.putBytes(rootInstrumentFile + 40, Bytes(2, 0));
        for (std::uint32_t block = 19; block + 1 < 1600; ++block) {
            disk.setFatEntry(block, block + 1);
        }
    });
}

// Three more root entries naming the instrument's chain.
Bytes realSharedChains() {
    return realWith([](wavecopy::ensoniq::Disk& disk) {
        const wavecopy::ensoniq::Disk::Block root = disk.block(3);
        const Bytes entry(root.begin() + 26, root.begin() + 52);
        for (std::size_t copy = 3; copy <= 5; ++copy) {
            disk.putBytes(3 * 512 + 26 * copy, entry);
        }
    });
}

// A Giebler image whose kind byte says high density, and one whose map has no lead-in.
Bytes gieblerKindDisagrees() {
    Bytes image = wavecopy::ensoniq::gieblerImage(realDisk());
    image[0x1FF] = 0xCB;
    return image;
}

Bytes gieblerWithoutMap() {
    Bytes image = wavecopy::ensoniq::gieblerImage(realDisk());
    std::fill_n(image.begin() + 0x9D, 3, ' ');
    return image;
}

struct Seed {
    std::string name;
    Bytes bytes;
};

std::vector<Seed> imageSeeds() {
    return {
        {"fixture", dialogueFixtureImage(false)},
        {"fixture-tddf", dialogueFixtureImage(true)},
        {"empty", {}},
        {"tddf-only", bytesOf("TDDF")},
        {"full-directory", fullDirectory()},
        {"full-wave-table", fullWaveTable()},
        {"long-wave-short-file", longWaveShortFile()},
        {"awkward-names", awkwardNames()},
        {"far-offsets", farOffsets()},
        {"real-plain", realPlain()},
        {"real-gkh-author", realGkhWithAuthor()},
        {"real-giebler", realGiebler()},
        {"real-cd", realCd()},
        {"real-looping-chain", realLoopingChain()},
        {"efe-instrument", efeInstrument()},
        {"efe-cut", efeCut()},
        {"real-size-claim", realSizeClaim()},
        {"real-slot-in-header", realSlotInHeader()},
        {"real-unsized-chain", realUnsizedChain()},
        {"real-shared-chains", realSharedChains()},
        {"giebler-kind-disagrees", gieblerKindDisagrees()},
        {"giebler-without-map", gieblerWithoutMap()},
    };
}

std::vector<Seed> dialogueSeeds() {
    return {
        {"export", bytesOf("DEMO\n1\n1\n0\n\n")},
        {"export-twice-rename", bytesOf("DEMO\n1\n1\n1\n1\nOTHER\n1\n2\n0\n\n")},
        {"rename-same-name", bytesOf("DEMO\n1\n1\n1\n1\nSINE_440\nSINE 440\nNEW\n0\n\n")},
        {"unnamed-waves", bytesOf("DEMO\n2\n2\nNAMED\n4\n1\n\n0\n\n")},
        {"refused-choices", bytesOf("DEMO\nx\n1\n-1\n99\n3\n1e3\n&H2\n0\n\n")},
        {"too-high-instrument", bytesOf("DEMO\n9\nTDDF\n1\n2\n0\n\n")},
        {"header-image", bytesOf("TDDF.GKH\n4\n2\n\n0\n\n")},
        {"break-at-menu", bytesOf("DEMO\n1\n\x03")},
        {"break-mid-line", bytesOf("DEMO\n1\n1\n1\n1\nNE\x03W\n")},
        {"input-ends", bytesOf("DEMO\n1\n")},
        {"no-final-newline", bytesOf("DEMO\r\n1\r\n2\r\n0\r\n")},
        {"wildcard-open", bytesOf("*.GKH\n")},
        {"missing-image", bytesOf("NOSUCH\n")},
        {"other-drive", bytesOf("B:DEMO\n")},
        {"path-names", bytesOf("A:\\DEMO.GKH\n1\n1\n1\n1\n..\\..\\X\nB:Y\n0\n\n")},
        {"long-line", bytesOf("DEMO\n1\n1\n1\n1\n" + std::string(300, 'N') + "\n0\n\n")},
        {"empty", {}},
    };
}

bool writeCorpus(const std::filesystem::path& directory, const std::vector<Seed>& seeds) {
    std::filesystem::create_directories(directory);
    for (const Seed& seed : seeds) {
        std::ofstream out(directory / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::cerr << "make_seeds: cannot write " << (directory / seed.name) << '\n';
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_seeds IMAGE_CORPUS_DIR DIALOGUE_CORPUS_DIR\n";
        return 2;
    }
    return writeCorpus(argv[1], imageSeeds()) && writeCorpus(argv[2], dialogueSeeds()) ? 0 : 1;
}
