// Real disks whose files claim more than they hold: every read stops where the disk's own sizes
// say, and nothing is exported that the image does not hold.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"
#include "support/HostScratch.h"

namespace wavecopy::batchtest {
namespace {

std::vector<std::int16_t> rising(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(i * 331 - 16000);
    }
    return samples;
}

// Three waves in slots 1 to 3.
ensoniq::InstrumentPlan threeWaves(const std::string& name) {
    ensoniq::InstrumentPlan plan;
    plan.name = name;
    plan.waves[1].name = "SINE 440";
    plan.waves[1].samples = rising(3000);
    plan.waves[2].name = "SQUARE";
    plan.waves[2].samples = rising(500);
    plan.waves[3].name = "NOISE";
    plan.waves[3].samples = rising(700);
    return plan;
}

// An instrument file whose own bytes were changed after it was built; the chain is sound.
struct HostileInstrument {
    const char* name;
    std::function<void(ensoniq::BuiltInstrument&)> change;
    int wave;  // the wave that is not exported
    // What standard error says of it, given the file's length in bytes.
    std::function<std::string(const ensoniq::BuiltInstrument&)> missing;
};

std::size_t fileBytesOf(const ensoniq::BuiltInstrument& built) {
    return (built.bytes.size() + 511) / 512 * 512;
}

const HostileInstrument hostileInstruments[] = {
    {"SizeFieldFarPastTheEnd",
     [](ensoniq::BuiltInstrument& built) {
         const std::size_t header = built.waveOffsets.at(1);
         built.bytes[header] = 0xFF;
         built.bytes[header + 1] = 0x00;
         built.bytes[header + 2] = 0xFF;
         built.bytes[header + 3] = 0xF0;
     },
     1,
     [](const ensoniq::BuiltInstrument& built) {
         return "its samples run to byte " + std::to_string(built.waveOffsets.at(1) + 16777200) +
                ", past the end of its file (" + std::to_string(fileBytesOf(built)) + " bytes)";
     }},
    {"SlotInsideTheInstrumentHeader",
     [](ensoniq::BuiltInstrument& built) {
         ensoniq::putPacked(&built.bytes[ensoniq::instrument::waveSlotOffset(2)],
                            ensoniq::packedOffset(320));
     },
     2,
     [](const ensoniq::BuiltInstrument&) {
         return std::string(
             "its header lies at byte 320, inside the instrument's own header (656 bytes)");
     }},
    {"SlotPastTheEnd",
     [](ensoniq::BuiltInstrument& built) {
         ensoniq::putPacked(&built.bytes[ensoniq::instrument::waveSlotOffset(3)],
                            ensoniq::packedOffset(0x40000));
     },
     3,
     [](const ensoniq::BuiltInstrument& built) {
         return "its header at byte 262144 runs past the end of its file (" +
                std::to_string(fileBytesOf(built)) + " bytes)";
     }},
};

class HostileInstruments
    : public ::testing::TestWithParam<std::tuple<HostileInstrument, std::vector<std::string>>> {};

TEST_P(HostileInstruments, AreNotExportedInAnyFormatAndTheOtherWavesAre) {
    const auto& [hostile, options] = GetParam();
    ensoniq::BuiltInstrument built = ensoniq::buildInstrument(threeWaves("HOSTILE"));
    hostile.change(built);
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::instrument, "HOSTILE", built.bytes));
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("H.IMG", text(ensoniq::plainImage(disk)));

    std::vector<std::string> arguments = {"--export", root.pathOf("out"), root.pathOf("H.IMG")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto result = runWavecopy(arguments);
    const std::string line = "wavecopy: " + root.pathOf("H.IMG") + ": instrument 1 wave " +
                             std::to_string(hostile.wave) + ": " + hostile.missing(built) + "\n";
    EXPECT_EQ(result.errors, line + "wavecopy: 2 files written, 0 already there, 1 failed\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(entriesOf(root.pathOf("out")).size(), 2u);
    for (const std::string& written : split(result.output, '\n')) {
        EXPECT_EQ(written.find("\t1\t" + std::to_string(hostile.wave) + "\t"), std::string::npos);
    }

    // A listing shows what the tables say, and says what the file lacks.
    const auto listing = runWavecopy({"--list", root.pathOf("H.IMG")});
    EXPECT_EQ(listing.errors, line);
    EXPECT_EQ(listing.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, HostileInstruments,
    ::testing::Combine(::testing::ValuesIn(hostileInstruments),
                       ::testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--format", "wav"},
                                         std::vector<std::string>{"--tx16w-rate", "50"})),
    [](const auto& info) {
        const std::vector<std::string>& options = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + (options.empty() ? ""
                                                            : options[0] == "--format"
                                                                ? "AsWav"
                                                                : "Resampled");
    });

// Sets a directory entry's size and contiguous count (bytes 14 to 17) to 0.
void clearEntrySizes(ensoniq::Disk& disk, const ensoniq::FileRef& file) {
    disk.putBytes(ensoniq::Disk::entryOffset(file) + 14, Bytes(4, 0));
}

// Where the directory gives no size, the instrument's own bytes 40-41 bound its chain.
TEST(HostileChains, AChainWithoutADirectorySizeEndsAtTheInstrumentsOwnSize) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const ensoniq::FileRef file = disk.addFile("/", ensoniq::instrumentFile(threeWaves("LONG")));
    clearEntrySizes(disk, file);
    const std::uint32_t last = file.blocks().back();
    for (std::uint32_t block = last; block < last + 200; ++block) {
        disk.setFatEntry(block, block + 1);
    }
    disk.setFatEntry(last + 200, ensoniq::fatEndOfFile);
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("L.IMG", text(ensoniq::plainImage(disk)));

    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("L.IMG")});
    EXPECT_EQ(result.errors, "wavecopy: " + root.pathOf("L.IMG") +
                                 ": instrument 1 LONG: damaged file: its chain runs on past its " +
                                 std::to_string(file.blocks().size()) +
                                 " blocks\nwavecopy: 3 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// A sparse image of a disk of 100,000 blocks whose one file, of no size in its entry or its own
// bytes, chains through 99,000 blocks: it is read no further than the largest file has.
TEST(HostileChains, AChainWithNoSizeAtAllEndsAtTheLargestFileAnyDirectoryGives) {
    constexpr std::uint32_t blocks = 100000;
    ensoniq::Disk disk(blocks);
    const ensoniq::FileRef file =
        disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::instrument, "BOMB", Bytes(1)));
    clearEntrySizes(disk, file);
    for (std::uint32_t block = file.firstBlock(); block < file.firstBlock() + 99000; ++block) {
        disk.setFatEntry(block, block + 1);
    }
    disk.setFatEntry(file.firstBlock() + 99000, ensoniq::fatEndOfFile);
    // Only the system blocks and the FAT are written; the rest of the file is a hole.
    Bytes written;
    for (std::uint32_t block = 0; block < disk.firstDataBlock(); ++block) {
        const ensoniq::Disk::Block bytes = disk.block(block);
        written.insert(written.end(), bytes.begin(), bytes.end());
    }
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("BOMB.IMG", text(written));
    ASSERT_EQ(::truncate(root.pathOf("BOMB.IMG").c_str(), off_t{blocks} * 512), 0);

    const std::string damage = "wavecopy: " + root.pathOf("BOMB.IMG") +
                               ": instrument 1 BOMB: damaged file: its chain runs on past 65535 "
                               "blocks, more than any file has\n";
    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("BOMB.IMG")});
    EXPECT_EQ(result.errors, damage + "wavecopy: 0 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(result.exitStatus, 0);
    const auto listing = runWavecopy({"--list", root.pathOf("BOMB.IMG")});
    EXPECT_EQ(listing.errors, damage);
}

// Four root entries naming one chain: the instrument is read once, under its first number, and the
// damage is said once.
TEST(HostileChains, EntriesSharingAChainAreReadOnceAndToldOnce) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const ensoniq::FileRef file = disk.addFile("/", ensoniq::instrumentFile(threeWaves("SHARED")));
    Bytes entry(26);
    const ensoniq::Disk::Block directory = disk.block(ensoniq::rootDirectoryBlock);
    std::copy_n(directory.begin(), entry.size(), entry.begin());
    for (int copy = 1; copy <= 3; ++copy) {
        entry[2] = static_cast<unsigned char>('0' + copy);
        disk.putBytes(ensoniq::Disk::entryOffset(file) + 26 * copy, entry);
    }
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("S.IMG", text(ensoniq::plainImage(disk)));

    const std::string note = "wavecopy: " + root.pathOf("S.IMG") +
                             ": damaged directory: instrument 2 1HARED names the chain of "
                             "instrument 1, and 2 more instruments name the chain of an earlier "
                             "one: each chain is read once, under the first instrument naming it\n";
    const auto listing = runWavecopy({"--list", root.pathOf("S.IMG")});
    EXPECT_EQ(listing.errors, note);
    EXPECT_EQ(split(listing.output, '\n').size(), 1 + 3 + 1u);  // and the empty rest
    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("S.IMG")});
    EXPECT_EQ(result.errors, note + "wavecopy: 3 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(result.exitStatus, 0);

    // Asked for by its number, a sharing entry is read, and what is wrong with it is said.
    const auto selected = runWavecopy({"--list", root.pathOf("S.IMG"), "--instrument", "3"});
    EXPECT_EQ(selected.errors, "wavecopy: " + root.pathOf("S.IMG") +
                                   ": instrument 3 2HARED: damaged directory: its chain is that "
                                   "of instrument 1\n");
    EXPECT_EQ(split(selected.output, '\n').size(), 1 + 3 + 1u);
}

}  // namespace
}  // namespace wavecopy::batchtest

namespace wavecopy::batchtest {
namespace {

// An instrument saved over three disks, one part on each, with bytes 40-41 as given.
struct ThreeParts {
    ScratchDirectory root;
    std::vector<std::string> paths;
    std::vector<ensoniq::FileRef> refs;
    std::vector<ensoniq::Disk> disks;

    explicit ThreeParts(std::optional<std::uint16_t> totalBlocks = std::nullopt) {
        Bytes bytes = ensoniq::buildInstrument(threeWaves("STRING PAD")).bytes;
        if (totalBlocks) {
            ensoniq::putBe16(&bytes[ensoniq::instrument::blocksOffset], *totalBlocks);
        }
        const ensoniq::DiskFile whole =
            ensoniq::DiskFile::of(ensoniq::fileType::instrument, "STRING PAD", bytes);
        const std::vector<ensoniq::DiskFile> parts =
            ensoniq::splitIntoParts(whole, ensoniq::evenParts(whole.blocks(), 3));
        root.makeDirectory("out");
        for (std::size_t k = 0; k < parts.size(); ++k) {
            disks.emplace_back(ensoniq::doubleDensityBlocks);
            refs.push_back(disks.back().addFile("/", parts[k]));
            paths.push_back(root.pathOf("M" + std::to_string(k + 1) + ".IMG"));
        }
        write();
    }
    void write() const {
        for (std::size_t k = 0; k < disks.size(); ++k) {
            root.writeFile("M" + std::to_string(k + 1) + ".IMG",
                           text(ensoniq::plainImage(disks[k])));
        }
    }
    std::string failure(std::size_t image, const std::string& what) const {
        return "wavecopy: " + paths[image] + ": instrument 1 STRING PAD: " + what + "\n";
    }
};

TEST(HostileMultiDisk, LaterPartsWithoutTheFirstAreToldAndFailAnExport) {
    ThreeParts parts;
    const auto listing = runWavecopy({"--list", parts.paths[1], parts.paths[2]});
    EXPECT_EQ(listing.errors,
              parts.failure(1, "part 2 of 3; part 1 is not among the images") +
                  parts.failure(2, "part 3 of 3 or more; part 1 is not among the images"));
    EXPECT_EQ(listing.exitStatus, 0);

    const auto result = runWavecopy({"--export", parts.root.pathOf("out"), parts.paths[1]});
    EXPECT_EQ(result.errors,
              parts.failure(1, "part 2 of 2 or more; part 1 is not among the images") +
                  "wavecopy: 0 files written, 0 already there, 1 failed\n");
    EXPECT_EQ(result.exitStatus, 1);
}

TEST(HostileMultiDisk, ADamagedPartIsNamedAndNoPartIsSaidToBeMissing) {
    ThreeParts parts;
    parts.disks[1].setFatEntry(parts.refs[1].firstBlock(), 0);
    parts.write();
    const auto result = runWavecopy(
        {"--export", parts.root.pathOf("out"), parts.paths[0], parts.paths[1], parts.paths[2]});
    const std::string damage =
        "damaged file: its chain ends after 1 of " + std::to_string(parts.refs[1].blocks().size()) +
        " blocks (a free block follows); it is part 2 of an instrument saved over several disks";
    EXPECT_EQ(result.errors.find("not among the images"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(parts.failure(1, damage)), std::string::npos) << result.errors;
    EXPECT_NE(
        result.errors.find(": instrument 1 wave 3: lies past the end of its damaged part 2\n"),
        std::string::npos)
        << result.errors;
    EXPECT_EQ(result.exitStatus, 1);
}

// Bytes 40-41 giving no more than the first part holds are damaged: the parts found are joined.
TEST(HostileMultiDisk, ASizeNoLargerThanTheFirstPartJoinsEveryPartFound) {
    ThreeParts sound;
    ASSERT_EQ(runWavecopy({"--export", sound.root.pathOf("out"), sound.paths[0], sound.paths[1],
                           sound.paths[2]})
                  .exitStatus,
              0);
    for (const std::uint16_t claimed : {0, 1}) {
        ThreeParts parts(claimed);
        const auto result = runWavecopy(
            {"--export", parts.root.pathOf("out"), parts.paths[2], parts.paths[0], parts.paths[1]});
        EXPECT_EQ(result.errors, "wavecopy: 3 files written, 0 already there, 0 failed\n")
            << claimed;
        EXPECT_EQ(result.exitStatus, 0);
        for (const char* name : {"SINE_440.W99", "SQUARE.W99", "NOISE.W99"}) {
            EXPECT_EQ(parts.root.readFile(std::string("out/") + name),
                      sound.root.readFile(std::string("out/") + name))
                << claimed << " " << name;
        }
    }
}

}  // namespace
}  // namespace wavecopy::batchtest

namespace wavecopy::batchtest {
namespace {

// A hard disk of 33,330 one-block instruments in folders of folders: their numbers run from 40
// to 33,369, past the menus' 32,767.
TEST(HostileNumbers, InstrumentsBeyondTheHighestMenuNumberAreSaidOnceAndNotWrapped) {
    ensoniq::Disk disk(36000);
    const ensoniq::DiskFile tiny =
        ensoniq::DiskFile::of(ensoniq::fileType::instrument, "TINY", Bytes(1));
    for (int outer = 0; outer < 30; ++outer) {
        const std::string folder = "/D" + std::to_string(outer) + "/";
        disk.addDirectory(folder);
        for (int inner = 0; inner < 29; ++inner) {
            const std::string subfolder = folder + "S" + std::to_string(inner) + "/";
            disk.addDirectory(subfolder);
            for (int file = 0; file < 38; ++file) {
                disk.addFile(subfolder, tiny);
            }
        }
        for (int file = 0; file < 9; ++file) {
            disk.addFile(folder, tiny);
        }
    }
    ScratchDirectory root;
    root.writeFile("HD.IMG", text(ensoniq::plainImage(disk)));

    const auto listing = runWavecopy({"--list", root.pathOf("HD.IMG")});
    EXPECT_EQ(listing.errors, "wavecopy: " + root.pathOf("HD.IMG") +
                                  ": 602 more instruments lie beyond number 32767, the highest the "
                                  "dialogue and --instrument take: they are passed by\n");
    EXPECT_EQ(listing.exitStatus, 0);
    const std::vector<std::string> lines = split(listing.output, '\n');
    ASSERT_EQ(lines.size(), 1 + 32728 + 1u);
    EXPECT_EQ(split(lines[1], '\t')[1], "40");
    EXPECT_EQ(split(lines[32728], '\t')[1], "32767");

    const auto highest = runWavecopy({"--list", root.pathOf("HD.IMG"), "--instrument", "32767"});
    EXPECT_EQ(highest.errors, "");
    EXPECT_EQ(split(highest.output, '\n').size(), 1 + 1 + 1u);
}

}  // namespace
}  // namespace wavecopy::batchtest

namespace wavecopy::batchtest {
namespace {

// An EDE whose kind byte says high density is read by its map, as its own kind byte would have it;
// one with a Giebler kind byte and no map at all is refused as damaged.
TEST(HostileGiebler, AKindByteThatDisagreesWithTheMapIsOverruledByIt) {
    // Behind free blocks, which the image leaves out: read by any other map, the file moves.
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const ensoniq::DiskFile file = ensoniq::instrumentFile(threeWaves("MOOGZART"));
    disk.addFile("/", file, ensoniq::Placement::at({{300, file.blocks()}}));
    const Bytes sound = ensoniq::gieblerImage(disk);
    ASSERT_EQ(sound[0x1FF], 0x03);
    Bytes disagreeing = sound;
    disagreeing[0x1FF] = 0xCB;
    Bytes mapless = disagreeing;
    std::fill_n(mapless.begin() + 0x9D, 3, ' ');
    ScratchDirectory root;
    root.makeDirectory("sound");
    root.makeDirectory("out");
    root.writeFile("SOUND.EDE", text(sound));
    root.writeFile("KIND.EDE", text(disagreeing));
    root.writeFile("NOMAP.EDE", text(mapless));

    ASSERT_EQ(runWavecopy({"--export", root.pathOf("sound"), root.pathOf("SOUND.EDE")}).exitStatus,
              0);
    const auto result = runWavecopy(
        {"--export", root.pathOf("out"), root.pathOf("KIND.EDE"), root.pathOf("NOMAP.EDE")});
    EXPECT_EQ(result.errors, "wavecopy: " + root.pathOf("NOMAP.EDE") +
                                 ": damaged image: its Giebler header (kind byte 0xCB) has no map "
                                 "behind CR LF 1A, at 0xA0 or at 0x60\n"
                                 "wavecopy: 3 files written, 0 already there, 1 failed\n");
    EXPECT_EQ(entriesOf(root.pathOf("out")), entriesOf(root.pathOf("sound")));
    for (const std::string& name : entriesOf(root.pathOf("sound"))) {
        EXPECT_EQ(root.readFile("out/" + name), root.readFile("sound/" + name)) << name;
    }
}

}  // namespace
}  // namespace wavecopy::batchtest

namespace wavecopy::batchtest {
namespace {

// Resampled waves are the same bytes on every run, so a run again finds them already there.
TEST(DeterministicExport, AResampledExportTwiceGivesTheSameBytesAndARunAgainWritesNothing) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::instrumentFile(threeWaves("RATES")));
    ScratchDirectory root;
    root.writeFile("R.IMG", text(ensoniq::plainImage(disk)));
    for (const char* folder : {"first", "second"}) {
        root.makeDirectory(folder);
        const auto result = runWavecopy(
            {"--export", root.pathOf(folder), root.pathOf("R.IMG"), "--tx16w-rate", "50"});
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
    }
    ASSERT_EQ(entriesOf(root.pathOf("first")).size(), 3u);
    for (const std::string& name : entriesOf(root.pathOf("first"))) {
        EXPECT_EQ(root.readFile("second/" + name), root.readFile("first/" + name)) << name;
    }
    const auto again =
        runWavecopy({"--export", root.pathOf("first"), root.pathOf("R.IMG"), "--tx16w-rate=50"});
    EXPECT_EQ(again.errors, "wavecopy: 0 files written, 3 already there, 0 failed\n");
    EXPECT_EQ(entriesOf(root.pathOf("first")).size(), 3u);
}

}  // namespace
}  // namespace wavecopy::batchtest

namespace wavecopy::batchtest {
namespace {

// Folders named "A/B" and "..": the folder column shows each as one step, apart from folder A
// holding B and from the step up.
TEST(FolderColumn, ShowsASlashOrDotsInAFoldersNameAsPartOfTheName) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const ensoniq::FileRef slash = disk.addDirectory("/AXB/");
    const ensoniq::FileRef dots = disk.addDirectory("/DOTS/");
    disk.addDirectory("/A/B/");
    for (const char* folder : {"/AXB/", "/DOTS/", "/A/B/"}) {
        disk.addFile(folder, ensoniq::instrumentFile(threeWaves("IN")));
    }
    disk.putBytes(ensoniq::Disk::entryOffset(slash) + 2, Bytes{'A', '/', 'B'});
    disk.putBytes(ensoniq::Disk::entryOffset(dots) + 2, Bytes{'.', '.', ' ', ' '});
    ScratchDirectory root;
    root.writeFile("F.IMG", text(ensoniq::plainImage(disk)));

    std::vector<std::string> folders;
    for (const std::string& line :
         split(runWavecopy({"--list", root.pathOf("F.IMG")}).output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() == 13 && fields[3] == "1") {
            folders.push_back(fields[8]);
        }
    }
    EXPECT_EQ(folders, (std::vector<std::string>{"/A\\x2FB/", "/\\x2E\\x2E/", "/A/B/"}));
}

}  // namespace
}  // namespace wavecopy::batchtest
