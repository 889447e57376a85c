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

namespace wavecopy::batchtest {
namespace {

// Multiplying the index by a large odd constant and keeping bits 16 to 31 scatters neighbouring
// samples over the whole 16-bit range, and the same arguments give the same samples on each run.
// The count must be at least 2, because the two extremes are stored without a check.
std::vector<std::int16_t> tone(std::size_t count, int seed) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Every bit pattern of the words shows: the extremes, odd low nibbles, a sign change.
        samples[i] =
            static_cast<std::int16_t>((i * 2654435761u + static_cast<unsigned>(seed)) >> 16);
    }
    // Both ends of the signed range are set by hand, since the arithmetic above does not promise
    // to reach them: index 0 would otherwise be 0 for the small seeds used here.
    samples[0] = 32767;
    samples[1] = -32768;
    return samples;
}

// An instrument of four waves: slot 2 left empty, a copy of wave 1 in slot 4, guard words behind
// a wave and odd bytes between the name's characters, as real instruments have them.
ensoniq::InstrumentPlan pianoPlan(const std::string& name, std::size_t longWave = 3000) {
    // Slots 1, 3 and 5 hold waves with samples of their own, so a whole instrument from this plan
    // exports as three files; the counts of 3 and 6 files in the tests below rest on that. Adding
    // a wave here changes those counts and the lists of failing waves.
    ensoniq::InstrumentPlan plan;
    plan.name = name;
    plan.waves[1].name = "PIANO C4";
    plan.waves[1].samples = tone(800, 1);
    plan.waves[1].nameFiller = 0x10;
    plan.waves[3].name = "PIANO C5";
    // The length of this wave is what sizes the instrument's file. At two bytes a sample, 3000
    // samples take 6000 bytes, while the 60000 used for the split instrument take 120000 and reach
    // across both parts.
    plan.waves[3].samples = tone(longWave, 2);
    plan.waves[3].guardWords = {0x1234, -2};
    plan.waves[4] = ensoniq::WavePlan::copyOf("PIANO COPY", 1);
    plan.waves[5].name = "HAMMER";
    plan.waves[5].samples = tone(64, 3);
    return plan;
}

enum class Storage { contiguous, fragmented, subdirectory };
// A kind fixes both the container and the disk's size. The same container function serves `ede`
// and `eda`, and another serves `img` and `hdImg`, so within each pair only the block count from
// `blocksOf` differs.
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
            // A size of its own for the CD case, 6000 blocks of 512 bytes, rather than one of the
            // two floppy sizes.
            return 6000;
        default:
            return ensoniq::doubleDensityBlocks;
    }
}

// Wraps the finished disk, so files and directories must be in place before this is called.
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
    // Reached only by a value that is none of the enumerators. As the switch has no default, a
    // compiler that warns of unhandled enumerators points here when a kind is added; without a
    // case for it, the new kind would yield an empty image.
    return {};
}

// A disk with a song, a free entry and two instruments; the second is stored as the case says.
Bytes caseImage(const DiskCase& c) {
    // Both instruments belong to every case, and the test asks the decoder for exactly two. GRAND
    // is stored the same way each time, so a failure in its waves points to the container rather
    // than to the storage under test.
    ensoniq::Disk disk(blocksOf(c.kind));
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::song, "A SONG", Bytes(1500, 7)));
    // The last argument is the entry's index in the directory, counted from 0. Index 3 becomes
    // menu number 4, which separates a number taken from the entry's place from one taken by
    // counting instruments.
    disk.addFile("/", ensoniq::instrumentFile(pianoPlan("GRAND")), {}, 3);
    std::string folder = "/";
    if (c.storage == Storage::subdirectory) {
        // The parent is made before the directory inside it. Two levels make the export descend
        // past the first subdirectory to find the instrument.
        disk.addDirectory("/KEYS/");
        disk.addDirectory("/KEYS/OLD/");
        folder = "/KEYS/OLD/";
    }
    // With 9000 samples this file has more than 35 blocks of 512 bytes, so a fragmented placement
    // has a long chain to break up. The subdirectory case is stored contiguously, which keeps the
    // two difficulties apart.
    disk.addFile(folder, ensoniq::instrumentFile(pianoPlan("UPRIGHT", 9000)),
                 c.storage == Storage::fragmented ? ensoniq::Placement::fragmented(3)
                                                  : ensoniq::Placement::contiguous());
    return containerOf(c.kind, disk);
}

// The body a wave's TX16W file must carry: (bytes + 3) div 4 + 1 pairs of words from the wave's
// first sample on, the words past the instrument's file reading as zeros.
Bytes expectedBody(const reference::Instrument& instrument, const reference::Wave& wave) {
    // The division rounds up to whole pairs and one more pair follows. A wave of 1600 bytes gives
    // 1603 / 4 + 1 = 401 pairs, or 802 words for its 800 samples; one of 10 bytes gives 4 pairs,
    // or 8 words for 5 samples.
    const std::size_t pairs = (wave.dataBytes + 3) / 4 + 1;
    std::vector<std::int16_t> words;
    for (std::size_t i = 0; i < 2 * pairs; ++i) {
        // The samples start 288 bytes after the wave's offset. Nothing stops the reading at the
        // end of the wave's own data, so the extra words are whatever follows in the instrument's
        // file.
        const std::size_t at = wave.offset + 288 + 2 * i;
        // The high byte comes first in the file. Each byte is checked against the end separately,
        // so a file ending between the two still contributes its high byte, with a zero for the
        // low one.
        const unsigned high = at < instrument.file.size() ? instrument.file[at] : 0;
        const unsigned low = at + 1 < instrument.file.size() ? instrument.file[at + 1] : 0;
        words.push_back(static_cast<std::int16_t>(high << 8 | low));
    }
    return reference::tx16wBody(words);
}

// The menu number of each decoded instrument: its entry number in the root, 40 on for the
// instruments of subdirectories in the decoder's depth-first order.
std::map<int, const reference::Instrument*> byNumber(const reference::Disk& disk) {
    // The values point into `disk.instruments`, so the disk must outlive the map and its vector
    // must not change while the map is in use.
    std::map<int, const reference::Instrument*> numbered;
    int next = 40;
    for (const reference::Instrument& instrument : disk.instruments) {
        // `next` advances only for instruments outside the root, so root instruments leave no gaps
        // in the numbers from 40 on. A root instrument at index 7 gets 8, wherever it stands in
        // the decoder's list.
        numbered[instrument.folder == "/" ? instrument.entryIndex + 1 : next++] = &instrument;
    }
    return numbered;
}

// Checks every file the export wrote against the decoder, and that every wave the decoder finds
// (at least 10 bytes, not a copy) was written.
void expectExportMatchesDecoder(const ScratchDirectory& root, const std::string& imagePath,
                                const reference::Disk& disk, const std::string& output) {
    // The files are looked for in `out` under the root, where each caller has the program export.
    // A failed ASSERT ends this function alone, and the calling test carries on after it.
    const auto numbered = byNumber(disk);
    std::set<std::pair<int, int>> expected;
    for (const auto& [number, instrument] : numbered) {
        for (const reference::Wave& wave : instrument->waves) {
            // Size is the only test made here. A copied slot such as number 4 of the piano plan
            // must therefore be absent from the decoder's waves or show fewer than 10 bytes, or
            // else it would be expected as a file.
            if (wave.dataBytes >= 10) {
                expected.insert({number, wave.slot});
            }
        }
    }
    std::set<std::pair<int, int>> written;
    for (const std::string& line : split(output, '\n')) {
        // Splitting output that ends in a newline leaves an empty last piece, which is no line of
        // the export.
        if (line.empty()) {
            continue;
        }
        // The four columns are the image's path, the instrument's menu number, the wave's slot and
        // the name of the file. The ASSERT has to come before the columns are indexed.
        const std::vector<std::string> fields = split(line, '\t');
        ASSERT_EQ(fields.size(), 4u) << line;
        EXPECT_EQ(fields[0], imagePath);
        const int number = std::stoi(fields[1]);
        const int slot = std::stoi(fields[2]);
        written.insert({number, slot});
        ASSERT_TRUE(numbered.count(number)) << line;
        const reference::Instrument& instrument = *numbered.at(number);
        const reference::Wave* wave = nullptr;
        // The wave is found by its slot number, as its position in the vector is not the same
        // thing: on the BIG disk below, slot 2 is `waves[1]`.
        for (const reference::Wave& candidate : instrument.waves) {
            wave = candidate.slot == slot ? &candidate : wave;
        }
        ASSERT_NE(wave, nullptr) << line;
        const std::string file = root.readFile("out/" + fields[3]);
        // Must hold before the cut at byte 32 below, since `substr` throws when the start lies
        // past the end of the string. Of those first 32 bytes only the opening mark is compared;
        // everything after them is compared in full.
        ASSERT_GE(file.size(), 32u);
        EXPECT_EQ(file.substr(0, 6), "LM8953");
        EXPECT_EQ(file.substr(32), text(expectedBody(instrument, *wave))) << line;
    }
    // Comparing the sets finds errors in both directions: a wave the export left out, and a line
    // for a slot that should have given no file, such as a copy.
    EXPECT_EQ(written, expected);
}

class RealDisks : public ::testing::TestWithParam<DiskCase> {};

// The program and the decoder read the same container bytes, so neither sees the plan the disk was
// built from. The six files are slots 1, 3 and 5 of both instruments.
TEST_P(RealDisks, EveryWaveIsExportedAsTheDecoderReadsIt) {
    const Bytes image = caseImage(GetParam());
    const std::optional<reference::Disk> disk = reference::decodeDisk(image);
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->instruments.size(), 2u);

    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("DISK.IMG", text(image));
    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("DISK.IMG")});
    EXPECT_EQ(result.errors, "wavecopy: 6 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(result.exitStatus, 0);
    expectExportMatchesDecoder(root, root.pathOf("DISK.IMG"), *disk, result.output);
}

// The last argument turns each case's name into the end of its test's name. GoogleTest needs these
// to be unique and free of spaces and punctuation, hence the run-together words.
INSTANTIATE_TEST_SUITE_P(
    ContainersAndStorage, RealDisks,
    ::testing::Values(DiskCase{"PlainImage", Kind::img, Storage::contiguous},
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
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

// The order in which files are added matters. `/A/B/` is entered in `/A/` between A ONE and A TWO,
// so a depth-first walk numbers B ONE 41 before it returns for A TWO as 42; a walk finishing each
// folder first would swap them.
TEST(RealDiskList, NumbersSubdirectoryInstrumentsFrom40AndNamesTheirFolder) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addDirectory("/A/");
    disk.addDirectory("/C/");
    disk.addFile("/A/", ensoniq::instrumentFile(pianoPlan("A ONE", 64)));
    disk.addDirectory("/A/B/");
    disk.addFile("/A/B/", ensoniq::instrumentFile(pianoPlan("B ONE", 64)));
    disk.addFile("/A/", ensoniq::instrumentFile(pianoPlan("A TWO", 64)));
    disk.addFile("/C/", ensoniq::instrumentFile(pianoPlan("C ONE", 64)));
    // Added last but listed first: index 7 gives menu number 8, independent of the numbers from 40
    // on.
    disk.addFile("/", ensoniq::instrumentFile(pianoPlan("ROOT", 64)), {}, 7);
    ScratchDirectory root;
    root.writeFile("TREE.IMG", text(ensoniq::plainImage(disk)));

    const auto result = runWavecopy({"--list", root.pathOf("TREE.IMG")});
    std::vector<std::string> numbersAndFolders;
    for (const std::string& line : split(result.output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        // A wave's line has 13 columns, the fourth being its slot. Keeping slot 1 alone leaves one
        // line for each instrument and drops the header.
        if (fields.size() == 13 && fields[3] == "1") {
            numbersAndFolders.push_back(fields[1] + " " + fields[2] + " " + fields[8]);
        }
    }
    EXPECT_EQ(numbersAndFolders,
              (std::vector<std::string>{"8 ROOT /", "40 A ONE /A/", "41 B ONE /A/B/",
                                        "42 A TWO /A/", "43 C ONE /C/"}));
}

}  // namespace
}  // namespace wavecopy::batchtest

namespace wavecopy::batchtest {
namespace {

// A wave whose header lies past the first mebibyte of its instrument: its offset needs the high
// nibble of the slot's last byte.
TEST(RealDiskExport, AWavePastTheFirstMebibyteIsFoundThroughTheOffsetsHighBits) {
    ensoniq::InstrumentPlan plan;
    plan.name = "BIG";
    plan.waves[1].name = "LONG ONE";
    // 560000 samples take 1120000 bytes, more than the 1048576 of a mebibyte, so the next wave's
    // header has to lie beyond it. A double-density disk of 819200 bytes could not hold this file,
    // hence the larger one.
    plan.waves[1].samples = tone(560000, 4);
    plan.waves[2].name = "BEYOND";
    plan.waves[2].samples = tone(400, 5);
    ensoniq::Disk disk(ensoniq::highDensityBlocks);
    disk.addFile("/", ensoniq::instrumentFile(plan));
    const Bytes image = ensoniq::plainImage(disk);
    const std::optional<reference::Disk> decoded = reference::decodeDisk(image);
    ASSERT_TRUE(decoded);
    // Guards the test's own premise: if the first wave were shortened, the export could still
    // match without the high bits ever being needed. The second wave stands at index 1 in the
    // decoder's list.
    ASSERT_GT(decoded->instruments[0].waves[1].offset, 1u << 20);

    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("BIG.IMG", text(image));
    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("BIG.IMG")});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    expectExportMatchesDecoder(root, root.pathOf("BIG.IMG"), *decoded, result.output);
}

// Two disks holding the halves of one instrument, and a third disk of its own.
struct SplitInstrument {
    // Declared before the vectors and so constructed first; the constructor's body uses it for
    // paths and files. `images` and `paths` run in step, index 0 being the first part, although
    // its file is named PART1.
    ScratchDirectory root;
    std::vector<Bytes> images;
    std::vector<std::string> paths;

    SplitInstrument() {
        const ensoniq::DiskFile whole = ensoniq::instrumentFile(pianoPlan("SPLIT", 60000));
        const std::vector<ensoniq::DiskFile> parts =
            ensoniq::splitIntoParts(whole, ensoniq::evenParts(whole.blocks(), 2));
        for (std::size_t k = 0; k < parts.size(); ++k) {
            ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
            // Each disk gets a small instrument of its own before its part, so the part is
            // instrument 2 on both disks and instrument 1 differs between them.
            disk.addFile("/", ensoniq::instrumentFile(pianoPlan("OWN " + std::to_string(k), 64)));
            disk.addFile("/", parts[k]);
            images.push_back(ensoniq::plainImage(disk));
            paths.push_back(root.pathOf("PART" + std::to_string(k + 1) + ".IMG"));
            root.writeFile("PART" + std::to_string(k + 1) + ".IMG", text(images.back()));
        }
        root.makeDirectory("out");
    }
};

// The second part is given first, so the program cannot rely on the order of its arguments to tell
// which part begins the instrument.
TEST(RealDiskMultiDisk, PartsGivenInAnyOrderAreJoinedAndListedOnceUnderTheFirst) {
    SplitInstrument split;
    const auto result =
        runWavecopy({"--export", split.root.pathOf("out"), split.paths[1], split.paths[0]});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;

    std::vector<reference::Instrument> parts;
    for (const Bytes& image : split.images) {
        // Index 1 is the part, after the disk's own instrument. The images are taken in the order
        // of the parts here, not in the reversed order of the command line.
        parts.push_back(reference::decodeDisk(image)->instruments[1]);
    }
    const std::optional<reference::Instrument> joined = reference::joinParts(parts);
    ASSERT_TRUE(joined);
    reference::Disk disk;
    disk.instruments = {*joined};
    // Makes `byNumber` give the joined instrument the number 2, the one it has on the first part's
    // disk.
    disk.instruments[0].entryIndex = 1;

    // The lines of the joined instrument name the first part's image and entry.
    std::string joinedLines;
    // The local variable `split` hides the function of that name, which is why the namespace is
    // written out here.
    for (const std::string& line : batchtest::split(result.output, '\n')) {
        const std::vector<std::string> fields = batchtest::split(line, '\t');
        // Only lines of instrument 2 are kept, since the decoder's disk built above holds nothing
        // else and a line for instrument 1 would fail as unknown. Lines from both images pass this
        // filter, so the check on the path shows that none stands under the second part.
        if (fields.size() == 4 && fields[1] == "2") {
            EXPECT_EQ(fields[0], split.paths[0]) << line;
            joinedLines += line + "\n";
        }
    }
    expectExportMatchesDecoder(split.root, split.paths[0], disk, joinedLines);
}

// A lone first part is no error for a listing but makes an export exit with 1. Wave 1, at 1600
// bytes, lies within the half and is still written; wave 3, at 120000 bytes, runs beyond it.
TEST(RealDiskMultiDisk, AFirstPartAloneIsListedAndItsWavesPastThePartFailTheExport) {
    SplitInstrument split;
    const auto listing = runWavecopy({"--list", split.paths[0]});
    EXPECT_EQ(listing.exitStatus, 0);
    EXPECT_NE(listing.output.find("\t2\tSPLIT\t1\tPIANO C4\t"), std::string::npos);

    const auto result = runWavecopy({"--export", split.root.pathOf("out"), split.paths[0]});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find(split.paths[0] +
                                 ": instrument 2 wave 3: lies past the part on this disk; its "
                                 "other parts are not among the images\n"),
              std::string::npos)
        << result.errors;
    EXPECT_NE(result.output.find(split.paths[0] + "\t2\t1\t"), std::string::npos);
}

// A later part of the instrument selected is the instrument there, listed with its first part.
TEST(RealDiskMultiDisk, AnInstrumentSelectedIsMissedOnlyByImagesWithoutAPartOfIt) {
    SplitInstrument split;
    const auto listing = runWavecopy({"--list", split.paths[1], split.paths[0], "--instrument=2"});
    EXPECT_EQ(listing.exitStatus, 0);
    EXPECT_EQ(listing.errors, "");
    EXPECT_NE(listing.output.find(split.paths[0] + "\t2\tSPLIT\t1\tPIANO C4\t"), std::string::npos);

    // Neither disk has an instrument 3, so each image is reported by itself, in the order given on
    // the command line: the second part's path comes first.
    const auto missing = runWavecopy({"--list", split.paths[1], split.paths[0], "--instrument=3"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.errors, "wavecopy: " + split.paths[1] + ": no instrument 3\nwavecopy: " +
                                  split.paths[0] + ": no instrument 3\n");
}

// A disk whose second instrument's chain is broken after its first block: every wave of it lies
// past that block, the copy in slot 4 included.
struct DamageCase {
    const char* name;
    // Both members are functions of the placed file because its block numbers are known only once
    // it is on the disk. This one gives the value stored as the chain's link after the first
    // block.
    std::function<std::uint32_t(const ensoniq::FileRef&)> nextOfFirst;
    // What breaks the chain, after "its chain ends after 1 of N blocks".
    std::function<std::string(const ensoniq::FileRef&)> why;
};

class DamagedChains : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedChains, AreToldAndFailOnlyTheWavesPastTheirEnd) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::instrumentFile(pianoPlan("SOUND", 64)));
    const ensoniq::FileRef broken =
        disk.addFile("/", ensoniq::instrumentFile(pianoPlan("BROKEN", 3000)));
    // The link is overwritten after the file was placed whole, so the directory entry still claims
    // every block. That is how the message can say 1 of N, with N taken from `broken`.
    disk.setFatEntry(broken.firstBlock(), GetParam().nextOfFirst(broken));
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("DAMAGED.IMG", text(ensoniq::plainImage(disk)));

    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("DAMAGED.IMG")});
    const std::string subject = "wavecopy: " + root.pathOf("DAMAGED.IMG") + ": instrument 2";
    std::string expected = subject + " BROKEN: damaged file: its chain ends after 1 of " +
                           std::to_string(broken.blocks().size()) + " blocks" +
                           GetParam().why(broken) + "\n";
    // The copy in slot 4 counts as a failure here, though in a sound instrument it gives neither a
    // file nor an error. That makes 4 failures beside the 3 files of the undamaged SOUND.
    for (const int wave : {1, 3, 4, 5}) {
        expected +=
            subject + " wave " + std::to_string(wave) + ": lies past the end of its damaged file\n";
    }
    EXPECT_EQ(result.errors, expected + "wavecopy: 3 files written, 0 already there, 4 failed\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(entriesOf(root.pathOf("out")).size(), 3u);

    // Damage does not fail a listing. Its five lines split into six pieces, the last one empty
    // after the closing newline.
    const auto listing = runWavecopy({"--list", root.pathOf("DAMAGED.IMG")});
    EXPECT_EQ(listing.exitStatus, 0);
    // The header, the first instrument's three waves and the broken one's line without a wave.
    EXPECT_EQ(split(listing.output, '\n').size(), 5 + 1u);
    // The line keeps all 13 columns: number and name are filled, the five from the slot on are
    // empty, the folder stands in the ninth and four empty ones follow. Scripts that pick columns
    // by position therefore still find the folder.
    EXPECT_NE(listing.output.find("\t2\tBROKEN\t\t\t\t\t\t/\t\t\t\t\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, DamagedChains,
    ::testing::Values(
        DamageCase{"EndsAfterOneBlock", [](const ensoniq::FileRef&) { return 1u; },
                   [](const ensoniq::FileRef&) { return std::string(); }},
        DamageCase{"FreeEntry", [](const ensoniq::FileRef&) { return 0u; },
                   [](const ensoniq::FileRef&) { return std::string(" (a free block follows)"); }},
        DamageCase{"BadBlock", [](const ensoniq::FileRef&) { return 2u; },
                   [](const ensoniq::FileRef&) { return std::string(" (a bad block follows)"); }},
        DamageCase{"OutsideTheDisk", [](const ensoniq::FileRef&) { return 99999u; },
                   [](const ensoniq::FileRef&) {
                       // Repeats the value the case stores above, so the two must be changed
                       // together.
                       return std::string(" (it points to block 99999, outside the data area)");
                   }},
        DamageCase{"LoopsOntoItself",
                   [](const ensoniq::FileRef& file) { return file.firstBlock(); },
                   [](const ensoniq::FileRef& file) {
                       // The first block links to itself, so the chain returns after a single
                       // block, and the count of 1 in the message holds for this case as for the
                       // others.
                       return " (it comes back to block " + std::to_string(file.firstBlock()) + ")";
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavecopy::batchtest

namespace wavecopy::batchtest {
namespace {

// A sound disk whose one instrument exports as three files. It serves as the good neighbour of
// each refused image and as raw material for one of them.
Bytes soundDisk(std::uint32_t blocks = ensoniq::doubleDensityBlocks) {
    ensoniq::Disk disk(blocks);
    disk.addFile("/", ensoniq::instrumentFile(pianoPlan("SOUND", 64)));
    return ensoniq::plainImage(disk);
}

struct RefusedCase {
    const char* name;
    // A function rather than finished bytes, so the image is built when its test runs, and a
    // failed EXPECT inside it is reported under that test.
    std::function<Bytes()> image;
    std::string reason;
};

class RefusedImages : public ::testing::TestWithParam<RefusedCase> {};

// The bad image comes first, so the three files show that the run went on to the next one. The
// refused image counts as one failure in the summary and makes the exit status 1.
TEST_P(RefusedImages, AreNamedWithWhatIsWrongAndTheRunGoesOn) {
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("BAD.IMG", text(GetParam().image()));
    root.writeFile("GOOD.IMG", text(soundDisk()));

    const auto result = runWavecopy(
        {"--export", root.pathOf("out"), root.pathOf("BAD.IMG"), root.pathOf("GOOD.IMG")});
    EXPECT_EQ(result.errors, "wavecopy: " + root.pathOf("BAD.IMG") + ": " + GetParam().reason +
                                 "\nwavecopy: 3 files written, 0 already there, 1 failed\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(entriesOf(root.pathOf("out")).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, RefusedImages,
    ::testing::Values(
        RefusedCase{"GkhLocationPastTheEnd",
                    [] {
                        // The location tag's offset moved past the whole file.
                        Bytes image =
                            ensoniq::gkhImage(ensoniq::Disk(ensoniq::doubleDensityBlocks));
                        for (std::size_t tag = 8; tag + 10 <= 58; tag += 10) {
                            if (image[tag] == 0x0B && image[tag + 1] == 0x0B) {
                                image[tag + 8] = 0x10;  // 0x100000 + 58
                            }
                        }
                        return image;
                    },
                    "damaged image: its disk data would start at byte 1048634, past the end of "
                    "the file (819258 bytes)"},
        RefusedCase{"IdBlockClaimingNoBlocks",
                    [] {
                        Bytes image = soundDisk();
                        std::fill_n(image.begin() + 512 + 14, 4, 0);
                        return image;
                    },
                    "damaged image: its ID block gives a disk of 0 blocks"},
        RefusedCase{"TextFile",
                    [] {
                        const std::string words = "notes on the session, nothing else\n";
                        return Bytes(words.begin(), words.end());
                    },
                    "not an Ensoniq disk image"},
        RefusedCase{"EmptyFile", [] { return Bytes(); }, "not an Ensoniq disk image"},
        RefusedCase{"ZerosOfAFloppysSize", [] { return Bytes(819200, 0); },
                    "not an Ensoniq disk image"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wavecopy::batchtest
