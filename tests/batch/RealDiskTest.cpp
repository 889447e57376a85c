// Real disks in every container and every way of storing an instrument, built as the sampler lays
// them out, exported by the program and held against an independent decoding of the same bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"
#include "support/HostScratch.h"
#include "support/ReferenceDisk.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::runWavecopy;
using batchtest::split;
using scratch::ScratchDirectory;
using Bytes = std::vector<unsigned char>;

std::vector<std::int16_t> tone(std::size_t count, int seed) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Every bit pattern of the words shows: the extremes, odd low nibbles, a sign change.
        samples[i] = static_cast<std::int16_t>((i * 2654435761u + static_cast<unsigned>(seed)) >> 16);
    }
    samples[0] = 32767;
    samples[1] = -32768;
    return samples;
}

// An instrument of four waves: slot 2 left empty, a copy of wave 1 in slot 4, guard words behind
// a wave and odd bytes between the name's characters, as real instruments have them.
ensoniq::InstrumentSpec pianoSpec(const std::string& name, std::size_t longWave = 3000) {
    ensoniq::InstrumentSpec spec;
    spec.name = name;
    spec.waves[1].name = "PIANO C4";
    spec.waves[1].samples = tone(800, 1);
    spec.waves[1].nameFiller = 0x10;
    spec.waves[3].name = "PIANO C5";
    spec.waves[3].samples = tone(longWave, 2);
    spec.waves[3].guardWords = {0x1234, -2};
    spec.waves[4] = ensoniq::WaveSpec::copyOf("PIANO COPY", 1);
    spec.waves[5].name = "HAMMER";
    spec.waves[5].samples = tone(64, 3);
    return spec;
}

enum class Storage { contiguous, fragmented, subdirectory };
enum class Kind { img, hdImg, gkh, gkhWithAuthor, ede, eda, cd };

struct DiskCase {
    const char* name;
    Kind kind;
    Storage storage;
};

std::uint32_t blocksOf(Kind kind) {
    switch (kind) {
        case Kind::hdImg:
        case Kind::eda:
            return ensoniq::highDensityBlocks;
        case Kind::cd:
            return 6000;
        default:
            return ensoniq::doubleDensityBlocks;
    }
}

Bytes containerOf(Kind kind, const ensoniq::Disk& disk) {
    switch (kind) {
        case Kind::img:
        case Kind::hdImg:
            return ensoniq::plainImage(disk);
        case Kind::gkh:
            return ensoniq::gkhImage(disk);
        case Kind::gkhWithAuthor:
            return ensoniq::gkhImage(disk, {.author = "A. SAMPLIST", .subject = "PIANOS"});
        case Kind::ede:
        case Kind::eda:
            return ensoniq::gieblerImage(disk);
        case Kind::cd:
            return ensoniq::cdImage(disk);
    }
    return {};
}

// A disk with a song, a free entry and two instruments; the second is stored as the case says.
Bytes caseImage(const DiskCase& c) {
    ensoniq::Disk disk(blocksOf(c.kind));
    disk.addFile("/", ensoniq::FileSpec::of(ensoniq::fileType::song, "A SONG", Bytes(1500, 7)));
    disk.addFile("/", ensoniq::instrumentFile(pianoSpec("GRAND")), {}, 3);
    std::string folder = "/";
    if (c.storage == Storage::subdirectory) {
        disk.addDirectory("/KEYS/");
        disk.addDirectory("/KEYS/OLD/");
        folder = "/KEYS/OLD/";
    }
    disk.addFile(folder, ensoniq::instrumentFile(pianoSpec("UPRIGHT", 9000)),
                 c.storage == Storage::fragmented ? ensoniq::Placement::fragmented(3)
                                                  : ensoniq::Placement::contiguous());
    return containerOf(c.kind, disk);
}

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The body a wave's TX16W file must carry: (bytes + 3) div 4 + 1 pairs of words from the wave's
// first sample on, the words past the instrument's file reading as zeros.
Bytes expectedBody(const reference::Instrument& instrument, const reference::Wave& wave) {
    const std::size_t pairs = (wave.dataBytes + 3) / 4 + 1;
    std::vector<std::int16_t> words;
    for (std::size_t i = 0; i < 2 * pairs; ++i) {
        const std::size_t at = wave.offset + 288 + 2 * i;
        const unsigned high = at < instrument.file.size() ? instrument.file[at] : 0;
        const unsigned low = at + 1 < instrument.file.size() ? instrument.file[at + 1] : 0;
        words.push_back(static_cast<std::int16_t>(high << 8 | low));
    }
    return reference::tx16wBody(words);
}

// The menu number of each decoded instrument: its entry number in the root, 40 on for the
// instruments of subdirectories in the decoder's depth-first order.
std::map<int, const reference::Instrument*> byNumber(const reference::Disk& disk) {
    std::map<int, const reference::Instrument*> numbered;
    int next = 40;
    for (const reference::Instrument& instrument : disk.instruments) {
        numbered[instrument.folder == "/" ? instrument.entryIndex + 1 : next++] = &instrument;
    }
    return numbered;
}

// Checks every file the export wrote against the decoder, and that every wave the decoder finds
// (at least 10 bytes, not a copy) was written.
void expectExportMatchesDecoder(const ScratchDirectory& root, const std::string& imagePath,
                                const reference::Disk& disk, const std::string& output) {
    const auto numbered = byNumber(disk);
    std::set<std::pair<int, int>> expected;
    for (const auto& [number, instrument] : numbered) {
        for (const reference::Wave& wave : instrument->waves) {
            if (wave.dataBytes >= 10) {
                expected.insert({number, wave.slot});
            }
        }
    }
    std::set<std::pair<int, int>> written;
    for (const std::string& line : split(output, '\n')) {
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> fields = split(line, '\t');
        ASSERT_EQ(fields.size(), 4u) << line;
        EXPECT_EQ(fields[0], imagePath);
        const int number = std::stoi(fields[1]);
        const int slot = std::stoi(fields[2]);
        written.insert({number, slot});
        ASSERT_TRUE(numbered.count(number)) << line;
        const reference::Instrument& instrument = *numbered.at(number);
        const reference::Wave* wave = nullptr;
        for (const reference::Wave& candidate : instrument.waves) {
            wave = candidate.slot == slot ? &candidate : wave;
        }
        ASSERT_NE(wave, nullptr) << line;
        const std::string file = root.readFile("out/" + fields[3]);
        ASSERT_GE(file.size(), 32u);
        EXPECT_EQ(file.substr(0, 6), "LM8953");
        EXPECT_EQ(file.substr(32), text(expectedBody(instrument, *wave))) << line;
    }
    EXPECT_EQ(written, expected);
}

class RealDisks : public testing::TestWithParam<DiskCase> {};

TEST_P(RealDisks, EveryWaveIsExportedAsTheDecoderReadsIt) {
    const Bytes image = caseImage(GetParam());
    const std::optional<reference::Disk> disk = reference::decodeDisk(image);
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->instruments.size(), 2u);

    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("DISK.IMG", text(image));
    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("DISK.IMG")});
    EXPECT_EQ(result.errors, "wavecopy: 6 files written, 0 failed\n");
    EXPECT_EQ(result.exitStatus, 0);
    expectExportMatchesDecoder(root, root.pathOf("DISK.IMG"), *disk, result.output);
}

INSTANTIATE_TEST_SUITE_P(
    ContainersAndStorage, RealDisks,
    testing::Values(DiskCase{"PlainImage", Kind::img, Storage::contiguous},
                    DiskCase{"PlainImageFragmented", Kind::img, Storage::fragmented},
                    DiskCase{"PlainImageInASubdirectory", Kind::img, Storage::subdirectory},
                    DiskCase{"HighDensityImage", Kind::hdImg, Storage::fragmented},
                    DiskCase{"Gkh", Kind::gkh, Storage::contiguous},
                    DiskCase{"GkhFragmented", Kind::gkh, Storage::fragmented},
                    DiskCase{"GkhWithAuthorAndSubject", Kind::gkhWithAuthor, Storage::fragmented},
                    DiskCase{"GkhInASubdirectory", Kind::gkh, Storage::subdirectory},
                    DiskCase{"Ede", Kind::ede, Storage::contiguous},
                    DiskCase{"EdeFragmented", Kind::ede, Storage::fragmented},
                    DiskCase{"Eda", Kind::eda, Storage::subdirectory},
                    DiskCase{"CdRom", Kind::cd, Storage::fragmented},
                    DiskCase{"CdRomInASubdirectory", Kind::cd, Storage::subdirectory}),
    [](const testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

TEST(RealDiskList, NumbersSubdirectoryInstrumentsFrom40AndNamesTheirFolder) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addDirectory("/A/");
    disk.addDirectory("/C/");
    disk.addFile("/A/", ensoniq::instrumentFile(pianoSpec("A ONE", 64)));
    disk.addDirectory("/A/B/");
    disk.addFile("/A/B/", ensoniq::instrumentFile(pianoSpec("B ONE", 64)));
    disk.addFile("/A/", ensoniq::instrumentFile(pianoSpec("A TWO", 64)));
    disk.addFile("/C/", ensoniq::instrumentFile(pianoSpec("C ONE", 64)));
    disk.addFile("/", ensoniq::instrumentFile(pianoSpec("ROOT", 64)), {}, 7);
    ScratchDirectory root;
    root.writeFile("TREE.IMG", text(ensoniq::plainImage(disk)));

    const auto result = runWavecopy({"--list", root.pathOf("TREE.IMG")});
    std::vector<std::string> numbersAndFolders;
    for (const std::string& line : split(result.output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() == 9 && fields[3] == "1") {
            numbersAndFolders.push_back(fields[1] + " " + fields[2] + " " + fields[8]);
        }
    }
    EXPECT_EQ(numbersAndFolders,
              (std::vector<std::string>{"8 ROOT /", "40 A ONE /A/", "41 B ONE /A/B/",
                                        "42 A TWO /A/", "43 C ONE /C/"}));
}

}  // namespace
}  // namespace wavecopy
