// Images cut short (an interrupted download, a copy that stopped, a floppy read that gave up) in
// every container whose disk gives its size: the image's end is told once, every wave, instrument
// and directory that needs a block past it fails, and every wave before it is written whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"
#include "support/HostScratch.h"
#include "support/ProgramRun.h"
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::filesOf;
using batchtest::runWavecopy;
using batchtest::split;
using scratch::ScratchDirectory;
using Bytes = std::vector<unsigned char>;

constexpr std::size_t wavesampleHeaderBytes = 288;
constexpr std::size_t instrumentHeaderBytes = 656;

std::vector<std::int16_t> wobble(std::size_t count, int seed) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(
            (i * 7919 + static_cast<unsigned>(seed) * 104729) % 60000 - 30000);
    }
    return samples;
}

// Three waves whose word counts are multiples of 8, so that the tables give their sizes exactly.
ensoniq::InstrumentPlan threeWaves(const std::string& name, std::size_t samples, int seed) {
    ensoniq::InstrumentPlan plan;
    plan.name = name;
    for (int slot = 1; slot <= 3; ++slot) {
        plan.waves[slot].name = name.substr(0, 5) + " " + std::to_string(slot);
        plan.waves[slot].samples =
            wobble(samples + 8 * static_cast<std::size_t>(slot), seed + slot);
    }
    return plan;
}

// An instrument as the disk holds it: its number, where its blocks lie and where its waves end.
struct PlacedInstrument {
    int number;
    std::string name;
    ensoniq::InstrumentPlan plan;
    ensoniq::FileRef ref;
    std::map<int, std::size_t> waveEnds;  // slot to the byte of its file after its last sample
    Bytes bytes;                          // the file as built, before it is put on the disk
};

// A folder /KITS/ made first, so that its directory lies ahead of every file; two instruments in
// the root (entries 1 and 2, so numbers 2 and 3), one in /KITS/ (number 40), one after another.
struct CutDisk {
    ensoniq::Disk disk;
    ensoniq::FileRef folder;
    std::vector<PlacedInstrument> instruments;

    explicit CutDisk(std::uint32_t blocks) : disk(blocks) {
        folder = disk.addDirectory("/KITS/");
        place("/", 2, threeWaves("PIANO", 1600, 1));
        place("/", 3, threeWaves("STRINGS", 2400, 2));
        place("/KITS/", 40, threeWaves("KICK", 800, 3));
    }

    void place(const std::string& path, int number, const ensoniq::InstrumentPlan& plan) {
        const ensoniq::BuiltInstrument built = ensoniq::buildInstrument(plan);
        PlacedInstrument placed{number, plan.name, plan, {}, {}, built.bytes};
        placed.ref = disk.addFile(
            path, ensoniq::DiskFile::of(ensoniq::fileType::instrument, plan.name, built.bytes));
        for (const auto& [slot, offset] : built.waveOffsets) {
            placed.waveEnds[slot] =
                offset + wavesampleHeaderBytes + 2 * plan.waves.at(slot).samples.size();
        }
        instruments.push_back(std::move(placed));
    }
    const PlacedInstrument& instrument(int number) const {
        for (const PlacedInstrument& placed : instruments) {
            if (placed.number == number) {
                return placed;
            }
        }
        throw std::out_of_range("no such instrument");
    }
};

enum class Kind { img, hdImg, iso, gkh, ede, eda, bin };

struct Container {
    const char* name;
    Kind kind;
    const char* file;
    std::uint32_t blocks;
};

Bytes containerOf(Kind kind, const ensoniq::Disk& disk) {
    switch (kind) {
        case Kind::img:
        case Kind::hdImg:
        case Kind::iso:
            return ensoniq::plainImage(disk);
        case Kind::gkh:
            return ensoniq::gkhImage(disk);
        case Kind::ede:
        case Kind::eda:
            return ensoniq::gieblerImage(disk);
        case Kind::bin:
            return ensoniq::cdImage(disk);
    }
    return {};
}

// The byte of the container where disk block `block` begins.
std::size_t offsetOfBlock(Kind kind, const ensoniq::Disk& disk, std::uint32_t block) {
    switch (kind) {
        case Kind::img:
        case Kind::hdImg:
        case Kind::iso:
            return std::size_t{block} * ensoniq::blockSize;
        case Kind::gkh:
            return ensoniq::gkhDataOffset(disk) + std::size_t{block} * ensoniq::blockSize;
        case Kind::ede:
        case Kind::eda: {
            const std::vector<bool> leftOut = ensoniq::gieblerLeftOut(disk);
            std::size_t stored = 0;
            for (std::uint32_t b = 0; b < block; ++b) {
                stored += leftOut[b] ? 0 : 1;
            }
            return ensoniq::giebler::headerSize + stored * ensoniq::blockSize;
        }
        case Kind::bin:
            return ensoniq::cdOffsetOf(block);
    }
    return 0;
}

// Where the image is cut: `bytesInto` bytes into disk block `block`, which the image then lacks.
struct Cut {
    std::uint32_t block;
    std::size_t bytesInto;
};

struct CutPoint {
    const char* name;
    std::function<Cut(const CutDisk&)> cut;
};

const CutPoint cutPoints[] = {
    {"InsideTheRootDirectory",
     [](const CutDisk&) {
         return Cut{4, 200};
     }},
    {"InsideTheFat",
     [](const CutDisk&) {
         return Cut{7, 100};
     }},
    {"InsideASubdirectory",
     [](const CutDisk& disk) {
         return Cut{disk.folder.firstBlock() + 1, 10};
     }},
    // At the very end of the first instrument's last block: the next one holds nothing.
    {"BetweenFiles",
     [](const CutDisk& disk) {
         return Cut{disk.instrument(3).ref.firstBlock(), 0};
     }},
    // Halfway through the samples of STRINGS's second wave.
    {"InsideAWave",
     [](const CutDisk& disk) {
         const PlacedInstrument& strings = disk.instrument(3);
         const std::size_t at = strings.waveEnds.at(2) - strings.plan.waves.at(2).samples.size();
         return Cut{strings.ref.firstBlock() + static_cast<std::uint32_t>(at / 512), at % 512};
     }},
    // Inside the wave table of the instrument's own header.
    {"InsideAnInstrumentsHeader",
     [](const CutDisk& disk) {
         return Cut{disk.instrument(3).ref.firstBlock() + 1, 20};
     }},
};

std::string summary(std::size_t written, int failed) {
    return "wavecopy: " + std::to_string(written) + (written == 1 ? " file" : " files") +
           " written, 0 already there, " + std::to_string(failed) + " failed\n";
}

std::string grouped(std::uint32_t value) {
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

// What a reading of the image cut before disk block `missing` must tell and write, from where the
// disk's directories and files lie: each line of standard error, and what it writes.
struct Expected {
    std::string start;  // what each line of standard error begins with
    std::string errors;
    std::set<std::pair<int, int>> written;  // instrument and wave
    int failed = 0;

    void tell(const std::string& line) { errors += start + line + "\n"; }
    void fail(const std::string& line) {
        tell(line);
        ++failed;
    }
};

// How a file of which only `held` of its `blocks` blocks lie inside the image is told.
std::string damagedFile(std::size_t held, std::size_t blocks) {
    return "damaged file: " + (held == 0 ? std::string("none") : "only " + std::to_string(held)) +
           " of its " + std::to_string(blocks) + " blocks lie inside the image";
}

// The image's end, told first; then each folder past it, failed where `foldersFail`; then for
// each instrument whose folder the image holds, what `instrument` expects of it given how many
// of its blocks lie inside the image.
Expected expectedReading(
    const std::string& path, const CutDisk& cut, std::uint32_t missing, bool foldersFail,
    const std::function<void(Expected&, const PlacedInstrument&, std::size_t held)>& instrument) {
    Expected expected;
    expected.start = "wavecopy: " + path + ": ";
    expected.tell("the image ends after " + grouped(missing) + " of its " +
                  grouped(cut.disk.blockCount()) + " blocks");
    const auto pastEnd = [&](const std::string& folder) {
        const std::string line = "damaged directory: folder " + folder +
                                 " lies past the end of the image; its instruments cannot be read";
        foldersFail ? expected.fail(line) : expected.tell(line);
    };
    if (missing <= ensoniq::firstFatBlock) {
        pastEnd("/");
        return expected;
    }
    const bool folderHeld = cut.folder.firstBlock() + 1 < missing;
    if (!folderHeld) {
        pastEnd("/KITS/");
    }
    for (const PlacedInstrument& placed : cut.instruments) {
        if (placed.number >= 40 && !folderHeld) {
            continue;
        }
        const std::vector<std::uint32_t> blocks = placed.ref.blocks();
        std::size_t held = 0;
        while (held < blocks.size() && blocks[held] < missing) {
            ++held;
        }
        instrument(expected, placed, held);
    }
    return expected;
}

// What a wave export must tell and write: an instrument whose header is cut fails whole; one
// cut later is told as damaged, its waves before the end written and those past it failed.
Expected expectedExport(const std::string& path, const CutDisk& cut, std::uint32_t missing) {
    return expectedReading(
        path, cut, missing, true,
        [](Expected& expected, const PlacedInstrument& placed, std::size_t held) {
            const std::size_t blocks = placed.ref.blocks().size();
            const std::string subject = "instrument " + std::to_string(placed.number);
            const std::string damage =
                subject + " " + placed.name + ": " + damagedFile(held, blocks);
            if (held * 512 < instrumentHeaderBytes) {
                expected.fail(damage);
                return;
            }
            if (held < blocks) {
                expected.tell(damage);
            }
            for (const auto& [slot, end] : placed.waveEnds) {
                if (end <= held * 512) {
                    expected.written.insert({placed.number, slot});
                } else {
                    expected.fail(subject + " wave " + std::to_string(slot) +
                                  ": runs past the end of the image");
                }
            }
        });
}

// The disk in the container, whole and cut at the point, written into a scratch folder as
// WHOLE<ext> and CUT<ext>.
struct CutImage {
    CutDisk disk;
    ScratchDirectory root;
    Cut cut;
    std::uint32_t missing;  // the disk block the cut lacks first
    std::string wholePath;
    std::string cutPath;

    CutImage(const Container& container, const CutPoint& point)
        : disk(container.blocks),
          cut(point.cut(disk)),
          missing(cut.block),
          wholePath(root.pathOf(std::string("WHOLE") + container.file)),
          cutPath(root.pathOf(std::string("CUT") + container.file)) {
        const Bytes whole = containerOf(container.kind, disk.disk);
        const std::size_t cutAt =
            offsetOfBlock(container.kind, disk.disk, cut.block) + cut.bytesInto;
        EXPECT_LT(cutAt, whole.size());
        root.writeFile(std::string("WHOLE") + container.file,
                       std::string(whole.begin(), whole.end()));
        root.writeFile(
            std::string("CUT") + container.file,
            std::string(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cutAt)));
    }

    struct Runs {
        testing::ProgramResult whole;
        testing::ProgramResult cut;
    };
    // Exports the whole image into the folder "whole" and the cut one into "cut", in `format`.
    Runs exportBoth(const std::string& format) const {
        root.makeDirectory("whole");
        root.makeDirectory("cut");
        return {runWavecopy({"--export", root.pathOf("whole"), "--format", format, wholePath}),
                runWavecopy({"--export", root.pathOf("cut"), "--format", format, cutPath})};
    }
};

class CutShortImages : public ::testing::TestWithParam<std::tuple<Container, CutPoint>> {};

TEST_P(CutShortImages, AreToldAndWriteOnlyTheWavesTheyHoldWhole) {
    const auto& [container, point] = GetParam();
    const CutImage image(container, point);
    const auto& [disk, root, cut, missing, wholePath, cutPath] = image;

    const auto [wholeRun, cutRun] = image.exportBoth("wav");
    ASSERT_EQ(wholeRun.errors, "wavecopy: 9 files written, 0 already there, 0 failed\n");

    const Expected expected = expectedExport(cutPath, disk, missing);
    EXPECT_EQ(cutRun.errors, expected.errors + summary(expected.written.size(), expected.failed));
    EXPECT_EQ(cutRun.exitStatus, 1);

    // Each wave written is the whole wave, as the whole image gives it and as the disk holds it.
    const std::map<std::pair<int, int>, std::string> wholeFiles = filesOf(wholeRun.output);
    const std::map<std::pair<int, int>, std::string> cutFiles = filesOf(cutRun.output);
    std::set<std::pair<int, int>> written;
    for (const auto& [wave, file] : cutFiles) {
        written.insert(wave);
        EXPECT_EQ(file, wholeFiles.at(wave));
        EXPECT_EQ(root.readFile("cut/" + file), root.readFile("whole/" + file)) << file;
        const readback::LibsndfileView view =
            readback::readWithLibsndfile(root.pathOf("cut/" + file));
        EXPECT_EQ(view.samples, disk.instrument(wave.first).plan.waves.at(wave.second).samples)
            << file;
    }
    EXPECT_EQ(written, expected.written);
    EXPECT_EQ(entriesOf(root.pathOf("cut")).size(), written.size());
}

// What --format efe must tell and write of the image cut before disk block `missing`, file by
// file: an export fails each file that needs a block past the end; a listing lists it and says
// so as a note, as it does the directories past the end. `written` holds the instruments whose
// files are written (or listed), each as {number, 0}.
Expected expectedEfe(const std::string& path, const CutDisk& cut, std::uint32_t missing,
                     bool listing) {
    return expectedReading(
        path, cut, missing, !listing,
        [listing](Expected& expected, const PlacedInstrument& placed, std::size_t held) {
            const std::size_t blocks = placed.ref.blocks().size();
            if (held < blocks) {
                // Every file of this disk is an instrument, numbered as the files are.
                const std::string damage = "file " + std::to_string(placed.number) + " " +
                                           placed.name + ": " + damagedFile(held, blocks);
                listing ? expected.tell(damage) : expected.fail(damage);
            }
            if (listing || held == blocks) {
                expected.written.insert({placed.number, 0});
            }
        });
}

// The lines of standard output that have `fields` fields, keyed by their second (the number of
// the file), the first (the image's path) left off.
std::map<int, std::string> linesByFile(const std::string& output, std::size_t fields) {
    std::map<int, std::string> lines;
    for (const std::string& line : split(output, '\n')) {
        const std::vector<std::string> parts = split(line, '\t');
        if (parts.size() == fields && parts[1] != "file") {
            lines[std::stoi(parts[1])] = line.substr(parts[0].size());
        }
    }
    return lines;
}

// Each file an EFE export writes of a cut-short image is the whole file, as the whole image gives
// it and with the blocks the instrument was built with; one that needs a block past the end
// fails as damaged and is not written.
TEST_P(CutShortImages, EfeExportWritesOnlyTheFilesTheyHoldWhole) {
    const auto& [container, point] = GetParam();
    const CutImage image(container, point);
    const auto& [disk, root, cut, missing, wholePath, cutPath] = image;

    const auto [wholeRun, cutRun] = image.exportBoth("efe");
    ASSERT_EQ(wholeRun.errors, "wavecopy: 3 files written, 0 already there, 0 failed\n");

    const Expected expected = expectedEfe(cutPath, disk, missing, false);
    EXPECT_EQ(cutRun.errors, expected.errors + summary(expected.written.size(), expected.failed));
    EXPECT_EQ(cutRun.exitStatus, 1);

    const std::map<int, std::string> wholeFiles = linesByFile(wholeRun.output, 3);
    const std::map<int, std::string> cutFiles = linesByFile(cutRun.output, 3);
    std::set<std::pair<int, int>> written;
    for (const auto& [number, line] : cutFiles) {
        written.insert({number, 0});
        EXPECT_EQ(line, wholeFiles.at(number));
        const std::string file = split(line, '\t').back();
        const std::string efe = root.readFile("cut/" + file);
        EXPECT_EQ(efe, root.readFile("whole/" + file)) << file;
        Bytes built = disk.instrument(number).bytes;
        built.resize((built.size() + 511) / 512 * 512, 0);
        ASSERT_EQ(efe.size(), 512 + built.size()) << file;
        EXPECT_EQ(Bytes(efe.begin() + 512, efe.end()), built) << file;
    }
    EXPECT_EQ(written, expected.written);
    EXPECT_EQ(entriesOf(root.pathOf("cut")).size(), written.size());
}

// An EFE listing of a cut-short image lists the files its directories held, as the whole image
// lists them, and tells on standard error the image's end, the directories past it and each file
// that needs a block there.
TEST_P(CutShortImages, EfeListingTellsEachFileThatNeedsABlockPastTheEnd) {
    const auto& [container, point] = GetParam();
    const CutImage image(container, point);
    const auto& [disk, root, cut, missing, wholePath, cutPath] = image;

    const auto wholeListing = runWavecopy({"--list", "--format", "efe", wholePath});
    ASSERT_EQ(wholeListing.errors, "");
    const auto listing = runWavecopy({"--list", "--format", "efe", cutPath});

    const Expected expected = expectedEfe(cutPath, disk, missing, true);
    EXPECT_EQ(listing.errors, expected.errors);
    EXPECT_EQ(listing.exitStatus, 0);
    const std::map<int, std::string> wholeRows = linesByFile(wholeListing.output, 10);
    std::map<int, std::string> expectedRows;
    for (const auto& [number, wave] : expected.written) {
        expectedRows[number] = wholeRows.at(number);
    }
    EXPECT_EQ(linesByFile(listing.output, 10), expectedRows);
}

const Container containers[] = {
    {"DoubleDensityImg", Kind::img, ".IMG", ensoniq::doubleDensityBlocks},
    {"HighDensityImg", Kind::hdImg, ".IMG", ensoniq::highDensityBlocks},
    {"HardDiskIso", Kind::iso, ".ISO", 6000},
    {"Gkh", Kind::gkh, ".GKH", ensoniq::doubleDensityBlocks},
    {"Ede", Kind::ede, ".EDE", ensoniq::doubleDensityBlocks},
    {"Eda", Kind::eda, ".EDA", ensoniq::highDensityBlocks},
    {"CdBin", Kind::bin, ".BIN", 6000},
};

INSTANTIATE_TEST_SUITE_P(Containers, CutShortImages,
                         ::testing::Combine(::testing::ValuesIn(containers),
                                            ::testing::ValuesIn(cutPoints)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// The image the tests of single cases cut: a double-density .IMG cut inside STRINGS's second wave.
const Container& doubleDensityImg = containers[0];
const CutPoint& insideAWave = cutPoints[4];

// A cut at the end of the last file leaves nothing out: the image is told, every wave written.
TEST(CutShortImage, CutBehindTheLastFileIsToldAndLosesNothing) {
    const CutDisk disk(ensoniq::doubleDensityBlocks);
    const std::uint32_t end = disk.instrument(40).ref.blocks().back() + 1;
    const Bytes whole = ensoniq::plainImage(disk.disk);
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("CUT.IMG", std::string(whole.begin(), whole.begin() + end * 512));

    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("CUT.IMG")});
    EXPECT_EQ(result.errors, "wavecopy: " + root.pathOf("CUT.IMG") + ": the image ends after " +
                                 std::to_string(end) +
                                 " of its 1,600 blocks\nwavecopy: 9 files written, 0 already "
                                 "there, 0 failed\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// A folder past the end fails an export of every instrument; where one instrument is asked for,
// it is said as a note, and the instrument the image holds is written.
TEST(CutShortImage, AFolderPastTheEndIsANoteWhereOneInstrumentIsAskedFor) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const ensoniq::FileRef first =
        disk.addFile("/", ensoniq::instrumentFile(threeWaves("PIANO", 800, 5)));
    const ensoniq::FileRef late = disk.addDirectory("/LATE/");
    disk.addFile("/LATE/", ensoniq::instrumentFile(threeWaves("KICK", 800, 6)));
    ASSERT_GT(late.firstBlock(), first.blocks().back());
    const Bytes whole = ensoniq::plainImage(disk);
    ScratchDirectory root;
    root.makeDirectory("all");
    root.makeDirectory("one");
    root.writeFile("CUT.IMG", std::string(whole.begin(), whole.begin() + late.firstBlock() * 512));
    const std::string start = "wavecopy: " + root.pathOf("CUT.IMG") + ": ";
    const std::string cutLine = start + "the image ends after " +
                                std::to_string(late.firstBlock()) + " of its 1,600 blocks\n";
    const std::string folderLine = start +
                                   "damaged directory: folder /LATE/ lies past the end of the "
                                   "image; its instruments cannot be read\n";

    const auto all = runWavecopy({"--export", root.pathOf("all"), root.pathOf("CUT.IMG")});
    EXPECT_EQ(all.errors, cutLine + folderLine + summary(3, 1));
    EXPECT_EQ(all.exitStatus, 1);
    const auto one =
        runWavecopy({"--export", root.pathOf("one"), root.pathOf("CUT.IMG"), "--instrument", "1"});
    EXPECT_EQ(one.errors, cutLine + folderLine + summary(3, 0));
    EXPECT_EQ(one.exitStatus, 0);
    const auto missing =
        runWavecopy({"--export", root.pathOf("one"), root.pathOf("CUT.IMG"), "--instrument", "40"});
    EXPECT_EQ(missing.errors, cutLine + folderLine + start + "no instrument 40\n" +
                                  "wavecopy: 0 files written, 0 already there, 1 failed\n");
    EXPECT_EQ(missing.exitStatus, 1);
}

// --list lists what the tables held give and tells on standard error what lies past the end.
TEST(CutShortImage, AListingShowsTheWavesHeldAndTellsEachOneLacked) {
    const CutImage image(doubleDensityImg, insideAWave);
    const auto& [disk, root, cut, missing, wholePath, cutPath] = image;

    const auto wholeListing = runWavecopy({"--list", root.pathOf("WHOLE.IMG")});
    const auto listing = runWavecopy({"--list", root.pathOf("CUT.IMG")});
    const std::string start = "wavecopy: " + root.pathOf("CUT.IMG") + ": ";
    const PlacedInstrument& strings = disk.instrument(3);
    const std::string held = std::to_string(cut.block - strings.ref.firstBlock());
    const std::string blocks = std::to_string(strings.ref.blocks().size());
    const std::string kick = std::to_string(disk.instrument(40).ref.blocks().size());
    EXPECT_EQ(listing.errors, start + "the image ends after " + std::to_string(cut.block) +
                                  " of its 1,600 blocks\n" + start +
                                  "instrument 3 STRINGS: damaged file: only " + held + " of its " +
                                  blocks + " blocks lie inside the image\n" + start +
                                  "instrument 3 wave 2: runs past the end of the image\n" + start +
                                  "instrument 3 wave 3: runs past the end of the image\n" + start +
                                  "instrument 40 KICK: damaged file: none of its " + kick +
                                  " blocks lie inside the image\n");
    EXPECT_EQ(listing.exitStatus, 0);

    // The rows of the waves held are those of the whole image; wave 2's header is held, so it is
    // listed as its tables give it; wave 3's is not.
    std::vector<std::string> wholeRows;
    for (const std::string& line : split(wholeListing.output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() == 13 && (fields[1] == "2" || (fields[1] == "3" && fields[3] != "3"))) {
            wholeRows.push_back(line.substr(fields[0].size()));
        }
    }
    std::vector<std::string> cutRows;
    for (const std::string& line : split(listing.output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() == 13 && (fields[1] == "2" || fields[1] == "3")) {
            cutRows.push_back(line.substr(fields[0].size()));
        }
    }
    EXPECT_EQ(cutRows, wholeRows);
}

// A whole instrument (--format sfz, sf2) that needs a block past the end fails whole; those
// before it are written as the whole image gives them.
TEST(CutShortImage, AnInstrumentFormatFailsTheInstrumentPastTheEnd) {
    const CutImage image(doubleDensityImg, insideAWave);
    const auto& [disk, root, cut, missing, wholePath, cutPath] = image;
    for (const char* format : {"sfz", "sf2"}) {
        const std::string out = std::string("cut-") + format;
        const std::string wholeOut = std::string("whole-") + format;
        root.makeDirectory(out);
        root.makeDirectory(wholeOut);
        const auto wholeRun = runWavecopy({"--export", root.pathOf(wholeOut), "--format", format,
                                           root.pathOf("WHOLE.IMG"), "--instrument", "2"});
        ASSERT_EQ(wholeRun.exitStatus, 0) << wholeRun.errors;
        const std::string written = wholeRun.errors.substr(0, wholeRun.errors.find(", 0 failed"));
        const auto result =
            runWavecopy({"--export", root.pathOf(out), "--format", format, root.pathOf("CUT.IMG")});
        const std::string start = "wavecopy: " + root.pathOf("CUT.IMG") + ": ";
        EXPECT_EQ(result.errors.substr(result.errors.find("\n") + 1),
                  start + "instrument 3 STRINGS: damaged file: only " +
                      std::to_string(cut.block - disk.instrument(3).ref.firstBlock()) + " of its " +
                      std::to_string(disk.instrument(3).ref.blocks().size()) +
                      " blocks lie inside the image\n" + start +
                      "instrument 3 wave 2: runs past the end of the image\n" + start +
                      "instrument 3 wave 3: runs past the end of the image\n" + start +
                      "instrument 3: not written without the waves past the end of its file\n" +
                      start + "instrument 40 KICK: damaged file: none of its " +
                      std::to_string(disk.instrument(40).ref.blocks().size()) +
                      " blocks lie inside the image\n" + written + ", 4 failed\n")
            << format;
        EXPECT_EQ(result.exitStatus, 1) << format;
        EXPECT_EQ(entriesOf(root.pathOf(out)), entriesOf(root.pathOf(wholeOut))) << format;
        for (const std::string& file : entriesOf(root.pathOf(wholeOut))) {
            if (file.find('.') != std::string::npos) {
                EXPECT_EQ(root.readFile(out + "/" + file), root.readFile(wholeOut + "/" + file))
                    << file;
            }
        }
    }
}

// Every part of an instrument saved over several disks is held against its own image's end: the
// join ends with what the cut part holds, and the waves past it fail.
TEST(CutShortImage, ACutShortPartEndsTheJoinedInstrument) {
    const ensoniq::DiskFile whole = ensoniq::instrumentFile(threeWaves("STRING PAD", 2400, 4));
    const std::vector<ensoniq::DiskFile> parts =
        ensoniq::splitIntoParts(whole, ensoniq::evenParts(whole.blocks(), 3));
    ScratchDirectory root;
    root.makeDirectory("whole");
    root.makeDirectory("out");
    std::vector<std::string> wholePaths;
    std::vector<std::string> paths;
    std::uint32_t partTwoEnd = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
        const ensoniq::FileRef ref = disk.addFile("/", parts[k]);
        Bytes image = ensoniq::plainImage(disk);
        const std::string name = "M" + std::to_string(k + 1) + ".IMG";
        root.writeFile("WHOLE" + name, std::string(image.begin(), image.end()));
        wholePaths.push_back(root.pathOf("WHOLE" + name));
        if (k == 1) {
            // Part 2's image ends inside its third block.
            partTwoEnd = ref.firstBlock() + 2;
            image.resize(partTwoEnd * 512 + 100);
        }
        root.writeFile(name, std::string(image.begin(), image.end()));
        paths.push_back(root.pathOf(name));
    }
    // Parts 1 and 2 hold 11 blocks each: wave 1 ends inside part 2's first block.
    ASSERT_EQ(parts[0].blocks(), 11u);
    ASSERT_EQ(parts[1].blocks(), 11u);

    const auto result = runWavecopy({"--export", root.pathOf("out"), paths[0], paths[1], paths[2]});
    const std::string partOne = "wavecopy: " + paths[0] + ": ";
    const std::string partTwo = "wavecopy: " + paths[1] + ": ";
    EXPECT_EQ(result.errors,
              partTwo +
                  "instrument 1 STRING PAD: damaged file: only 2 of its 11 blocks lie inside "
                  "the image; it is part 2 of an instrument saved over several disks\n" +
                  partOne + "instrument 1 wave 2: lies past the end of its damaged part 2\n" +
                  partOne + "instrument 1 wave 3: lies past the end of its damaged part 2\n" +
                  partTwo + "the image ends after " + std::to_string(partTwoEnd) +
                  " of its 1,600 blocks\n" + summary(1, 2));
    EXPECT_EQ(result.exitStatus, 1);

    // Wave 1, which parts 1 and 2 hold whole, is the file the whole parts give.
    ASSERT_EQ(
        runWavecopy({"--export", root.pathOf("whole"), wholePaths[0], wholePaths[1], wholePaths[2]})
            .exitStatus,
        0);
    const std::set<std::string> written = entriesOf(root.pathOf("out"));
    ASSERT_EQ(written.size(), 1u);
    for (const std::string& file : written) {
        EXPECT_EQ(root.readFile("out/" + file), root.readFile("whole/" + file)) << file;
    }

    // As EFE files the parts do not join: part 1 and part 3 are written as the parts they are,
    // part 2 fails as damaged.
    root.makeDirectory("efe");
    const auto efe = runWavecopy(
        {"--export", root.pathOf("efe"), "--format", "efe", paths[0], paths[1], paths[2]});
    EXPECT_EQ(
        efe.errors,
        "wavecopy: " + paths[0] +
            ": file 1 STRING PAD: its part 2 is damaged: written as part 1 alone, with its "
            "part number\n" +
            partTwo + "the image ends after " + std::to_string(partTwoEnd) +
            " of its 1,600 blocks\n" + partTwo +
            "file 1 STRING PAD: damaged file: only 2 of its 11 blocks lie inside the image\n" +
            summary(2, 1));
    EXPECT_EQ(efe.exitStatus, 1);
    std::vector<Bytes> efeBlocks;
    for (const std::string& line : split(efe.output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 3) {
            continue;
        }
        const std::string bytes = root.readFile("efe/" + fields[2]);
        efeBlocks.emplace_back(bytes.begin() + 512, bytes.end());
    }
    ASSERT_EQ(efeBlocks.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        Bytes part = *parts[k * 2].bytes;
        part.resize(parts[k * 2].blocks() * 512, 0);
        EXPECT_EQ(efeBlocks[k], part) << "part " << k * 2 + 1;
    }
}

// The dialogue reads a cut-short image as far as it goes: its standard output is the dialogue's,
// the cut told on standard error, a wave past the end answered "not really".
TEST(CutShortImage, TheDialogueAnswersNotReallyForAWavePastTheEnd) {
    const CutImage image(doubleDensityImg, insideAWave);
    const auto& [disk, source, cut, missing, wholePath, cutPath] = image;
    ScratchDirectory destination;
    ScratchDirectory wholeDestination;
    const auto run = [&source](const ScratchDirectory& to, const std::string& answers) {
        return testing::runProgram(
            WAVECOPY_BINARY, {"A:", "B:"},
            {{"WAVECOPY_DRIVE_A", source.path()}, {"WAVECOPY_DRIVE_B", to.path()}}, answers);
    };

    const auto result = run(destination, "CUT.IMG\n3\n2\n1\n0\n\n");
    EXPECT_NE(result.output.find("What Wave by number? 2\nnot really\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("image"), std::string::npos) << result.output;
    const std::string start = "wavecopy: A:\\CUT.IMG: ";
    EXPECT_EQ(result.errors.find(start + "the image ends after " + std::to_string(cut.block) +
                                 " of its 1,600 blocks\n"),
              0u)
        << result.errors;
    EXPECT_NE(result.errors.find(start + "instrument 3 STRINGS: damaged file: only "),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(result.exitStatus, 0);

    // Wave 1, which the image holds whole, is the file the whole image gives.
    ASSERT_EQ(run(wholeDestination, "WHOLE.IMG\n3\n1\n0\n\n").exitStatus, 0);
    ASSERT_EQ(entriesOf(destination.path()), entriesOf(wholeDestination.path()));
    for (const std::string& file : entriesOf(destination.path())) {
        EXPECT_EQ(destination.readFile(file), wholeDestination.readFile(file)) << file;
    }
}

}  // namespace
}  // namespace wavecopy
