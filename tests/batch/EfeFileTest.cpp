// Instrument files (EFE) as images of one instrument: listed and exported exactly as the same
// instrument on a disk, whatever the file is called; refused with their kind when they hold no
// instrument; a file cut short told as a damaged file.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"
#include "support/HostScratch.h"

namespace wavecopy::batchtest {
namespace {

// A short wave, a copy of it, an empty slot and a long wave with guard words: 18 blocks.
ensoniq::DiskFile voices() {
    ensoniq::InstrumentPlan plan;
    plan.name = "VOICES";
    plan.waves[1].name = "AAH C3";
    plan.waves[1].samples = signedSamplesFor(100, 1);
    plan.waves[2] = ensoniq::WavePlan::copyOf("AAH COPY", 1);
    plan.waves[4].name = "OOH C5";
    plan.waves[4].samples = signedSamplesFor(3500, 2);
    plan.waves[4].guardWords = {0x0F0F, -1};
    return ensoniq::instrumentFile(plan);
}

// The same file as the one instrument of a disk, in the root directory's first entry.
Bytes onADisk(const ensoniq::DiskFile& file) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", file);
    return ensoniq::plainImage(disk);
}

// Standard output with the image's path taken out of every line.
std::string withoutPath(const std::string& output, const std::string& path) {
    std::string lines;
    for (const std::string& line : split(output, '\n')) {
        lines += line.rfind(path, 0) == 0 ? line.substr(path.size()) + "\n" : line + "\n";
    }
    return lines;
}

struct EfeCase {
    const char* name;
    const char* fileName;
    const char* typeText;
};

class EfeFiles : public ::testing::TestWithParam<EfeCase> {};

TEST_P(EfeFiles, AreListedAndExportedAsTheSameInstrumentOnADisk) {
    const ensoniq::DiskFile file = voices();
    ScratchDirectory root;
    const std::string efe = root.pathOf(GetParam().fileName);
    const std::string disk = root.pathOf("DISK.IMG");
    root.writeFile(
        GetParam().fileName,
        text(ensoniq::efeFile(file, {.typeText = GetParam().typeText, .startBlock = 250})));
    root.writeFile("DISK.IMG", text(onADisk(file)));

    const auto efeListing = runWavecopy({"--list", efe});
    const auto diskListing = runWavecopy({"--list", disk});
    EXPECT_EQ(efeListing.exitStatus, 0) << efeListing.errors;
    EXPECT_EQ(efeListing.errors, "");
    EXPECT_NE(efeListing.output.find(efe + "\t1\tVOICES\t4\tOOH C5\t"), std::string::npos)
        << efeListing.output;
    EXPECT_EQ(withoutPath(efeListing.output, efe), withoutPath(diskListing.output, disk));

    root.makeDirectory("from-efe");
    root.makeDirectory("from-disk");
    const auto efeExport = runWavecopy({"--export", root.pathOf("from-efe"), efe});
    const auto diskExport = runWavecopy({"--export", root.pathOf("from-disk"), disk});
    EXPECT_EQ(efeExport.exitStatus, 0) << efeExport.errors;
    EXPECT_EQ(efeExport.errors, "wavecopy: 2 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(withoutPath(efeExport.output, efe), withoutPath(diskExport.output, disk));
    EXPECT_EQ(filesIn(root, "from-efe"), filesIn(root, "from-disk"));
    EXPECT_EQ(filesIn(root, "from-efe").size(), 2u);
}

// The kind is the type byte; the type text is the exporting tool's word and is not read.
INSTANTIATE_TEST_SUITE_P(NamesAndTypeTexts, EfeFiles,
                         ::testing::Values(EfeCase{"Efe", "VOICES.EFE", "Instr"},
                                           EfeCase{"EfaInLowerCase", "voices.efa", "Instrument"},
                                           EfeCase{"AnyOtherName", "VOICES.INS", "Song/Seq"},
                                           EfeCase{"NoExtension", "VOICES", ""}),
                         [](const ::testing::TestParamInfo<EfeCase>& info) {
                             return std::string(info.param.name);
                         });

struct RefusedCase {
    const char* name;
    std::uint8_t type;
    const char* kind;
};

class RefusedEfeFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedEfeFiles, NameTheirKindAndTheRunGoesOn) {
    const ensoniq::DiskFile file =
        ensoniq::DiskFile::of(GetParam().type, "NOT SOUND", Bytes(3000, 0x5A));
    ScratchDirectory root;
    root.makeDirectory("out");
    root.writeFile("X.EFE", text(ensoniq::efeFile(file, {.typeText = "Instrument"})));
    root.writeFile("DISK.IMG", text(onADisk(voices())));
    const std::string refusal = "wavecopy: " + root.pathOf("X.EFE") + ": an EFE file of " +
                                GetParam().kind + ", not an instrument\n";

    const auto listing = runWavecopy({"--list", root.pathOf("X.EFE"), root.pathOf("DISK.IMG")});
    EXPECT_EQ(listing.errors, refusal);
    EXPECT_EQ(listing.exitStatus, 1);
    EXPECT_NE(listing.output.find(root.pathOf("DISK.IMG") + "\t1\tVOICES\t1\t"), std::string::npos);

    const auto result = runWavecopy(
        {"--export", root.pathOf("out"), root.pathOf("X.EFE"), root.pathOf("DISK.IMG")});
    EXPECT_EQ(result.errors, refusal + "wavecopy: 2 files written, 0 already there, 1 failed\n");
    EXPECT_EQ(result.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedEfeFiles,
                         ::testing::Values(RefusedCase{"EpsSong", 6, "a song"},
                                           RefusedCase{"Eps16PlusSong", 26, "a song"},
                                           RefusedCase{"AsrBank", 30, "a bank"},
                                           RefusedCase{"AsrAudioTrack", 31, "an audio track"},
                                           RefusedCase{"UnknownType", 99, "a file of type 99"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

// Cut after three blocks and a few bytes: the short wave lies in them; its copy's header and the
// long wave run past them.
TEST(CutEfeFile, IsADamagedFileWhoseWavesPastTheCutFail) {
    const ensoniq::DiskFile file = voices();
    ASSERT_EQ(file.blocks(), 18u);
    Bytes cut = ensoniq::efeFile(file);
    cut.resize(512 + 3 * 512 + 100);
    ScratchDirectory root;
    root.makeDirectory("out");
    root.makeDirectory("whole");
    root.writeFile("CUT.EFE", text(cut));
    root.writeFile("WHOLE.EFE", text(ensoniq::efeFile(file)));
    const std::string subject = "wavecopy: " + root.pathOf("CUT.EFE") + ": instrument 1";

    const auto result = runWavecopy({"--export", root.pathOf("out"), root.pathOf("CUT.EFE")});
    EXPECT_EQ(result.errors,
              subject + " VOICES: damaged file: the EFE file ends after 3 of its 18 blocks\n" +
                  subject + " wave 2: lies past the end of its damaged file\n" + subject +
                  " wave 4: lies past the end of its damaged file\n" +
                  "wavecopy: 1 file written, 0 already there, 2 failed\n");
    EXPECT_EQ(result.exitStatus, 1);
    ASSERT_EQ(runWavecopy({"--export", root.pathOf("whole"), root.pathOf("WHOLE.EFE")}).exitStatus,
              0);
    const std::map<std::string, std::string> written = filesIn(root, "out");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.begin()->second, filesIn(root, "whole").at(written.begin()->first));
}

// Each part in an EFE file of its own, its part number in header byte 58.
TEST(EfeFileParts, GivenTogetherAreJoinedAsTheWholeInstrument) {
    const ensoniq::DiskFile whole = voices();
    const std::vector<ensoniq::DiskFile> parts =
        ensoniq::splitIntoParts(whole, ensoniq::evenParts(whole.blocks(), 2));
    ScratchDirectory root;
    root.writeFile("PART1.EFE", text(ensoniq::efeFile(parts[0])));
    root.writeFile("PART2.EFE", text(ensoniq::efeFile(parts[1])));
    root.writeFile("DISK.IMG", text(onADisk(whole)));
    root.makeDirectory("from-parts");
    root.makeDirectory("from-disk");

    const auto joined = runWavecopy({"--export", root.pathOf("from-parts"),
                                     root.pathOf("PART2.EFE"), root.pathOf("PART1.EFE")});
    EXPECT_EQ(joined.errors, "wavecopy: 2 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(joined.exitStatus, 0);
    ASSERT_EQ(
        runWavecopy({"--export", root.pathOf("from-disk"), root.pathOf("DISK.IMG")}).exitStatus, 0);
    EXPECT_EQ(filesIn(root, "from-parts"), filesIn(root, "from-disk"));
}

}  // namespace
}  // namespace wavecopy::batchtest
