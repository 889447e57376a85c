// The dialogue on real disks: the instruments by their entry numbers and from 40 in folders, the
// waves by their slots, the file read through its chain, and what standard error says of a damaged
// file or an instrument saved over several disks.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "support/HostScratch.h"
#include "support/ProgramRun.h"
#include "support/ReferenceDisk.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;
using testing::usage;
using Bytes = std::vector<unsigned char>;

// The figure depends on the host's disk, so it is replaced before the output is compared: " 12345
// Bytes free" becomes " N Bytes free", and everything else can be matched exactly.
std::string withFreeSpaceHidden(const std::string& output) {
    return std::regex_replace(output, std::regex(" [0-9]+ Bytes free\n"), " N Bytes free\n");
}

// A ramp from -20000 in steps of 97, of which the cast keeps the low 16 bits. With 400 samples it
// ends at 18703; with 2000 it reaches 32671 at sample 543 and goes on from -32768 at sample 544,
// so neighbouring samples always differ.
std::vector<std::int16_t> ramp(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(i * 97 - 20000);
    }
    return samples;
}

// Slot 1 and slot 3 hold waves, slot 2 is empty, slot 4 is a copy of slot 1.
ensoniq::InstrumentPlan keys(const std::string& name) {
    ensoniq::InstrumentPlan plan;
    plan.name = name;
    plan.waves[1].name = "SOFT";
    // The expected menu gives lengths as hexadecimal bytes: these 400 samples are 800 bytes, shown
    // as 320, and the 2000 of slot 3 are 4000 bytes, shown as FA0.
    plan.waves[1].samples = ramp(400);
    plan.waves[3].name = "HARD.1";
    plan.waves[3].samples = ramp(2000);
    plan.waves[4] = ensoniq::WavePlan::copyOf("SOFT COPY", 1);
    return plan;
}

// The two drives of one session, each a fresh directory on the host. A test fills the source
// before run() and can read the destination after it.
struct Drives {
    ScratchDirectory source;
    ScratchDirectory destination;

    // The answers are handed over all at once, so a script needs one for each prompt, up to the
    // empty line at Open that ends the session.
    testing::ProgramResult run(const std::string& answers) const {
        return testing::runProgram(
            WAVECOPY_BINARY, {"A:", "B:"},
            {{"WAVECOPY_DRIVE_A", source.path()}, {"WAVECOPY_DRIVE_B", destination.path()}},
            answers);
    }
};

TEST(RealDiskDialogue, ListsByEntryAndFolderNumbersAndWritesTheWaveOfTheFile) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::song, "SONG", Bytes(700, 1)));
    // The 2 moves GRAND away from the entry right after the song. It is listed as 3, which shows
    // that the numbers come from the entries and not from a count of the instruments.
    disk.addFile("/", ensoniq::instrumentFile(keys("GRAND")), {}, 2);
    disk.addDirectory("/KEYS/");
    // The file is laid out in fragments, so reading straight on from its first block instead of
    // following the chain would give other bytes.
    disk.addFile("/KEYS/", ensoniq::instrumentFile(keys("UPRIGHT")),
                 ensoniq::Placement::fragmented(1));
    const Bytes image = ensoniq::gkhImage(disk);
    Drives drives;
    drives.source.writeFile("DISK.GKH", std::string(image.begin(), image.end()));

    // Opens the disk, picks UPRIGHT and its slot 3, leaves the instrument menu with 0 and ends at
    // Open with an empty line.
    const auto result = drives.run("DISK\n40\n3\n0\n\n");
    const std::string listing = "A:\\\nDISK    .GKH      \n N Bytes free\n";
    // The empty slot 2 and the copy in slot 4 have no entry in the wave menu, and HARD.1 keeps its
    // slot number 3. "Located at" gives the start of the samples: 656 + 224, then 288 + 800 for
    // wave 1, then 288 for wave 3's own header, is 2256 or 8D0.
    EXPECT_EQ(withFreeSpaceHidden(result.output),
              listing + "Open? DISK\n" + listing + "\f" +                          //
                  " 3 GRAND       " + std::string(13, ' ') + " 40 UPRIGHT     " +  //
                  std::string(12, ' ') + "\nWhich Instrument by number? 40\n" +    //
                  "\fWaves from UPRIGHT     \n\n" +                                //
                  " 1 SOFT         320" + std::string(9, ' ') +                    //
                  " 3 HARD.1       FA0" + std::string(9, ' ') +                    //
                  "\n\nWhat Wave by number? 3\n" +                                 //
                  "Length: FA0 of HARD.1      \nLength: 2000 \n" +                 //
                  // Behind the 656-byte header, the layer's 224 bytes, wave 1's header and data.
                  "Located at 8D0\n" +                                                      //
                  "B:\\\n\nCreating: B:HARD-1.w99\n\nDone:BBC      FA0\n\n" +               //
                  " 3 GRAND       " + std::string(13, ' ') + " 40 UPRIGHT     " +           //
                  std::string(12, ' ') + "\nWhich Instrument by number? 0\n\f" + listing +  //
                  "Open? \n" + usage);
    EXPECT_EQ(result.exitStatus, 0);

    // The file holds the wave as an independent reading of the same disk finds it.
    const std::optional<reference::Disk> decoded = reference::decodeDisk(image);
    ASSERT_TRUE(decoded);
    const reference::Instrument& upright = decoded->instruments[1];
    // The decoded list leaves out the empty slot, so index 1 is the wave of slot 3; the assertion
    // makes sure of that before its data is used.
    const reference::Wave& hard = upright.waves[1];
    ASSERT_EQ(hard.slot, 3);
    std::vector<std::int16_t> words;
    // The export holds one pair of samples more than the data needs: for 4000 bytes, 4003 / 4 + 1
    // = 1001 pairs. So 2002 words are read although the wave has 2000, and the last two are
    // whatever follows it in the instrument file.
    for (std::size_t i = 0; i < 2 * ((hard.dataBytes + 3) / 4 + 1); ++i) {
        // The samples begin 288 bytes behind the wave's offset and are stored high byte first.
        const std::size_t at = hard.offset + 288 + 2 * i;
        words.push_back(static_cast<std::int16_t>(upright.file[at] << 8 | upright.file[at + 1]));
    }
    const Bytes body = reference::tx16wBody(words);
    // Only what follows the 32-byte header is compared. The dot of HARD.1 has become a dash in the
    // file name.
    EXPECT_EQ(drives.destination.readFile("HARD-1.W99").substr(32),
              std::string(body.begin(), body.end()));
}

TEST(RealDiskDialogue, ANumberNoInstrumentHasStartsOver) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::song, "SONG", Bytes(700, 1)));
    disk.addFile("/", ensoniq::instrumentFile(keys("GRAND")));
    const Bytes image = ensoniq::plainImage(disk);
    Drives drives;
    drives.source.writeFile("DISK.IMG", std::string(image.begin(), image.end()));

    // The song holds entry 1 and GRAND entry 2, so 1 is an entry of the disk but not an
    // instrument. The listing of A: right after the answer shows the return to the start, where
    // the empty line ends the program.
    const auto result = drives.run("DISK.IMG\n1\n\n");
    EXPECT_NE(result.output.find("Which Instrument by number? 1\n\fA:\\\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(RealDiskDialogue, StandardErrorTellsOfADamagedFileAndOfAPartOfSeveralDisks) {
    const ensoniq::DiskFile whole = ensoniq::instrumentFile(keys("SPLIT"));
    // Only the first of the two parts goes onto this disk, as entry 1; BROKEN follows it as entry
    // 2.
    const std::vector<ensoniq::DiskFile> parts =
        ensoniq::splitIntoParts(whole, ensoniq::evenParts(whole.blocks(), 2));
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", parts[0]);
    const ensoniq::FileRef broken = disk.addFile("/", ensoniq::instrumentFile(keys("BROKEN")));
    // Overwrites the link from the first block to the second with the mark of a free block, so the
    // chain breaks off after 1 block.
    disk.setFatEntry(broken.firstBlock(), 0);
    const Bytes image = ensoniq::plainImage(disk);
    Drives drives;
    drives.source.writeFile("DISK.IMG", std::string(image.begin(), image.end()));

    const auto result = drives.run("DISK.IMG\n1\n0\nDISK.IMG\n2\n0\n\n");
    // Standard error is compared as a whole: a message given twice, or one about anything else,
    // fails the test.
    EXPECT_EQ(result.errors,
              "wavecopy: A:\\DISK.IMG: instrument 1 SPLIT: part 1 of an instrument saved over "
              "several disks; the other parts are on other disks\n"
              "wavecopy: A:\\DISK.IMG: instrument 2 BROKEN: damaged file: its chain ends after 1 "
              "of " +
                  std::to_string(broken.blocks().size()) + " blocks (a free block follows)\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// A wave whose size runs far past its instrument's intact file is refused as a wave the menu does
// not take, and standard error says what is missing; the next wave is written as ever.
TEST(RealDiskDialogue, AWavePastTheEndOfItsFileIsNotReallyAWave) {
    ensoniq::BuiltInstrument built = ensoniq::buildInstrument(keys("CLAIMS"));
    const std::size_t header = built.waveOffsets.at(3);
    built.bytes[header] = 0xFF;
    built.bytes[header + 2] = 0xFF;
    built.bytes[header + 3] = 0xF0;
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::DiskFile::of(ensoniq::fileType::instrument, "CLAIMS", built.bytes));
    const Bytes image = ensoniq::plainImage(disk);
    Drives drives;
    drives.source.writeFile("DISK.IMG", std::string(image.begin(), image.end()));

    const auto result = drives.run("DISK.IMG\n1\n3\n1\n0\n\n");
    EXPECT_NE(
        result.output.find("What Wave by number? 3\nnot really\n\n\nWhat Wave by number? 1\n"),
        std::string::npos)
        << result.output;
    EXPECT_TRUE(drives.destination.exists("SOFT.W99"));
    EXPECT_EQ(result.errors,
              "wavecopy: A:\\DISK.IMG: instrument 1 CLAIMS wave 3: its samples run "
              "to byte " +
                  std::to_string(header + 16777200) + ", past the end of its file (" +
                  std::to_string((built.bytes.size() + 511) / 512 * 512) +
                  " bytes): not exported\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// A second entry naming the first one's chain is read when chosen, and standard error says what is
// wrong with the directory.
TEST(RealDiskDialogue, AnEntryNamingAnothersChainIsToldAsADamagedDirectory) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const ensoniq::FileRef file = disk.addFile("/", ensoniq::instrumentFile(keys("FIRST")));
    const ensoniq::Disk::Block root = disk.block(ensoniq::rootDirectoryBlock);
    Bytes entry(root.begin(), root.begin() + 26);
    std::copy_n("SECOND", 6, entry.begin() + 2);
    disk.putBytes(ensoniq::Disk::entryOffset(file) + 26, entry);
    const Bytes image = ensoniq::plainImage(disk);
    Drives drives;
    drives.source.writeFile("DISK.IMG", std::string(image.begin(), image.end()));

    const auto result = drives.run("DISK.IMG\n2\n1\n0\n\n");
    EXPECT_TRUE(drives.destination.exists("SOFT.W99"));
    EXPECT_EQ(result.errors,
              "wavecopy: A:\\DISK.IMG: instrument 2 SECOND: damaged directory: its chain is that "
              "of instrument 1\n");
    EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
}  // namespace wavecopy

namespace wavecopy {
namespace {

// A GKH whose location tag points past its end holds no disk the dialogue can reach: standard error
// says so and the file is read by the fixed layout, which finds nothing in it.
TEST(RealDiskDialogue, ADamagedContainerIsToldAndReadByTheFixedLayout) {
    Bytes image = ensoniq::gkhImage(ensoniq::Disk(ensoniq::doubleDensityBlocks));
    // Visits the 10-byte records at 8, 18, 28, 38 and 48, in front of the disk data at 58. Setting
    // byte 8 of the matching record adds 0x10 << 16 = 1048576 to the start it gives, so 58 becomes
    // 1048634.
    for (std::size_t tag = 8; tag + 10 <= 58; tag += 10) {
        if (image[tag] == 0x0B && image[tag + 1] == 0x0B) {
            image[tag + 8] = 0x10;
        }
    }
    Drives drives;
    drives.source.writeFile("DISK.GKH", std::string(image.begin(), image.end()));

    const auto result = drives.run("DISK\n1\n\n");
    EXPECT_EQ(result.errors,
              "wavecopy: A:\\DISK.GKH: damaged image: its disk data would start at byte 1048634, "
              "past the end of the file (819258 bytes)\n");
    // Nothing stands between the form feed and the prompt: the menu is empty, so 1 fits no
    // instrument and the dialogue starts over.
    EXPECT_NE(result.output.find("\f\nWhich Instrument by number? 1\n\f"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
}  // namespace wavecopy

namespace wavecopy {
namespace {

// An instrument file is opened as an image of one instrument: number 1, named by the file's
// header, its waves by their slots, the wave written as from the same instrument on a disk.
TEST(EfeDialogue, OpensTheInstrumentFileAsAnImageOfOneInstrument) {
    const ensoniq::DiskFile file = ensoniq::instrumentFile(keys("GRAND"));
    Drives drives;
    const Bytes efe = ensoniq::efeFile(file, {.typeText = "Instr"});
    drives.source.writeFile("GRAND.EFE", std::string(efe.begin(), efe.end()));
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", file);
    const Bytes image = ensoniq::plainImage(disk);
    Drives diskDrives;
    diskDrives.source.writeFile("DISK.IMG", std::string(image.begin(), image.end()));

    const auto result = drives.run("GRAND.EFE\n1\n3\n0\n\n");
    const std::string listing = "A:\\\nGRAND   .EFE      \n N Bytes free\n";
    const std::string menu =
        " 1 GRAND       " + std::string(13, ' ') + "\nWhich Instrument by number? ";
    EXPECT_EQ(withFreeSpaceHidden(result.output),
              listing + "Open? GRAND.EFE\n" + listing + "\f" + menu + "1\n" +       //
                  "\fWaves from GRAND       \n\n" +                                 //
                  " 1 SOFT         320" + std::string(9, ' ') +                     //
                  " 3 HARD.1       FA0" + std::string(9, ' ') +                     //
                  "\n\nWhat Wave by number? 3\n" +                                  //
                  "Length: FA0 of HARD.1      \nLength: 2000 \nLocated at 8D0\n" +  //
                  "B:\\\n\nCreating: B:HARD-1.w99\n\nDone:BBC      FA0\n\n" +       //
                  menu + "0\n\f" + listing + "Open? \n" + usage);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exitStatus, 0);

    ASSERT_EQ(diskDrives.run("DISK.IMG\n1\n3\n0\n\n").exitStatus, 0);
    EXPECT_EQ(drives.destination.readFile("HARD-1.W99"),
              diskDrives.destination.readFile("HARD-1.W99"));
}

// What keeps an instrument file from being read is told on standard error, as for a disk: a file
// of another kind lists no instrument, a cut one is a damaged file read as far as it goes.
TEST(EfeDialogue, StandardErrorTellsOfAFileOfAnotherKindAndOfACutFile) {
    Drives drives;
    const Bytes song =
        ensoniq::efeFile(ensoniq::DiskFile::of(ensoniq::fileType::song, "TUNE", Bytes(900, 3)),
                         {.typeText = "Song/Seq"});
    drives.source.writeFile("TUNE.EFE", std::string(song.begin(), song.end()));
    Bytes cut = ensoniq::efeFile(ensoniq::instrumentFile(keys("GRAND")));
    cut.resize(512 + 2 * 512);
    drives.source.writeFile("CUT.EFA", std::string(cut.begin(), cut.end()));

    const auto result = drives.run("TUNE.EFE\n1\nCUT.EFA\n1\n0\n\n");
    EXPECT_EQ(result.errors,
              "wavecopy: A:\\TUNE.EFE: an EFE file of a song, not an instrument\n"
              "wavecopy: A:\\CUT.EFA: instrument 1 GRAND: damaged file: the EFE file ends after 2 "
              "of its 13 blocks\n");
    // The song's menu is empty, and every number starts over.
    EXPECT_NE(result.output.find("Open? TUNE.EFE\n" + std::string("A:\\\nTUNE    .EFE      \n")),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\f\nWhich Instrument by number? 1\n\fA:\\\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\fWaves from GRAND       \n\n 1 SOFT         320"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
}  // namespace wavecopy
