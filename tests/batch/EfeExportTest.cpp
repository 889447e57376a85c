// --format efe: every file of a disk, of every kind, as an EFE file whose header is the one the
// disk utilities write and whose blocks are those of the file's chain; read back, the same file
// and the same instrument. Instruments saved over several disks joined into one EFE file; listed
// by --list --format efe; re-runs, dry runs and jobs as for the other formats.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"
#include "disk/EnsoniqDisk.h"
#include "disk/MemoryFile.h"
#include "support/HostScratch.h"

namespace wavecopy::batchtest {
namespace {

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes pattern(std::size_t count, unsigned seed) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>((i * 7 + seed * 13 + i / 251) & 0xFF);
    }
    return bytes;
}

// Two waves and a copy of one, over 18 blocks.
ensoniq::DiskFile voices(const std::string& name = "VOICES") {
    ensoniq::InstrumentPlan plan;
    plan.name = name;
    plan.waves[1].name = "AAH C3";
    plan.waves[1].samples = signedSamplesFor(100, 1);
    plan.waves[2] = ensoniq::WavePlan::copyOf("AAH COPY", 1);
    plan.waves[4].name = "OOH C5";
    plan.waves[4].samples = signedSamplesFor(3500, 2);
    return ensoniq::instrumentFile(plan);
}

// A file of the disk as the test knows it: where the writer put it and what the header and a
// listing must say of it. The type texts are those the sheet of the EFE header gives each kind;
// a kind it gives none gets blanks.
struct KnownFile {
    std::string folder;  // as --list shows it
    int number;          // the file number
    std::uint8_t type;
    std::string name;
    std::string kind;
    std::string typeText;
    std::string instrument;  // its number, for an instrument
    ensoniq::FileRef ref;
};

// Files of every kind: in the root directory, one of them fragmented, in a subdirectory and in
// one inside that.
struct EveryKindDisk {
    ensoniq::Disk disk{ensoniq::doubleDensityBlocks};
    std::vector<KnownFile> files;
    Bytes image;

    EveryKindDisk() {
        struct Root {
            std::uint8_t type;
            const char* name;
            std::size_t bytes;
            const char* kind;
            const char* typeText;
        };
        const Root roots[] = {
            {1, "EPSOS", 9000, "operating system", "O.S."},
            {4, "BANK1", 700, "bank", "Bank"},
            {5, "SEQ1", 1100, "sequence", "Sequence"},
            {6, "SONG1", 3000, "song", "Song/Seq"},
            {7, "SYSEX1", 200, "system exclusive file", "System Ex."},
            {9, "MACRO1", 512, "macro", "Macro"},
            {24, "EFFECT1", 1500, "effect", "Effect"},
            {31, "TRACK1", 20000, "audio track", ""},
            {32, "ASROS", 4096, "operating system", "O.S."},
            {99, "ODD99", 600, "file of type 99", ""},
        };
        int entry = 0;
        for (const Root& root : roots) {
            ++entry;
            const ensoniq::DiskFile file =
                ensoniq::DiskFile::of(root.type, root.name, pattern(root.bytes, root.type));
            files.push_back({"/", entry, root.type, root.name, root.kind, root.typeText, "",
                             disk.addFile("/", file)});
        }
        files.push_back({"/", ++entry, 3, "VOICES", "instrument", "Instrument",
                         std::to_string(entry),
                         disk.addFile("/", voices(), ensoniq::Placement::fragmented(5))});
        disk.addDirectory("/SONGS/");
        files.push_back(
            {"/SONGS/", 40, 26, "SONGA", "song", "Song/Seq", "",
             disk.addFile("/SONGS/", ensoniq::DiskFile::of(26, "SONGA", pattern(2500, 26)))});
        files.push_back({"/SONGS/", 41, 3, "PAD", "instrument", "Instrument", "40",
                         disk.addFile("/SONGS/", voices("PAD"))});
        disk.addDirectory("/SONGS/OLD/");
        files.push_back(
            {"/SONGS/OLD/", 42, 30, "BANKC", "bank", "Bank", "",
             disk.addFile("/SONGS/OLD/", ensoniq::DiskFile::of(30, "BANKC", pattern(900, 30)))});
        image = ensoniq::plainImage(disk);
    }

    // The file's blocks as the disk holds them, read through the writer's own block list.
    Bytes blocksOf(const KnownFile& file) const {
        Bytes bytes;
        for (const std::uint32_t block : file.ref.blocks()) {
            const ensoniq::Disk::Block rendered = disk.block(block);
            bytes.insert(bytes.end(), rendered.begin(), rendered.end());
        }
        return bytes;
    }

    std::string treePath(const KnownFile& file) const {
        return "DISK" + file.folder + file.name + ".EFE";
    }
};

std::uint32_t bigEndian16(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

std::string textAt(const Bytes& bytes, std::size_t at, std::size_t count) {
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// The header as the sheet of the EFE format lays it out, byte by byte.
void expectEfeHeader(const Bytes& efe, std::uint8_t type, const std::string& name,
                     const std::string& typeText, std::uint32_t size, std::uint32_t contiguous,
                     std::uint32_t start, std::uint8_t part) {
    ASSERT_GE(efe.size(), 512u);
    EXPECT_EQ(textAt(efe, 0, 2), "\r\n");
    EXPECT_EQ(textAt(efe, 2, 16), padded("Eps File:", 16));
    EXPECT_EQ(textAt(efe, 18, 16), padded(name, 16));
    EXPECT_EQ(textAt(efe, 34, 13), padded(typeText, 13));
    EXPECT_EQ(textAt(efe, 47, 2), "\r\n");
    EXPECT_EQ(efe[49], 0x1A);
    EXPECT_EQ(efe[50], type);
    EXPECT_EQ(efe[51], 0);
    EXPECT_EQ(bigEndian16(efe, 52), size);
    EXPECT_EQ(bigEndian16(efe, 54), contiguous);
    EXPECT_EQ(bigEndian16(efe, 56), start);
    EXPECT_EQ(efe[58], part);
    EXPECT_EQ(Bytes(efe.begin() + 59, efe.begin() + 512), Bytes(512 - 59, 0));
    EXPECT_EQ((efe.size() - 512) % 512, 0u);
    EXPECT_EQ(bigEndian16(efe, 52), (efe.size() - 512) / 512);
}

// What wavecopy's own reader of disks makes of an EFE file: its one file and that file's bytes.
struct ReadBack {
    disk::DiskFile file;
    Bytes bytes;
    std::string damage;
};

ReadBack readBack(const Bytes& efe) {
    disk::MemoryFile container(efe);
    std::string containerDamage;
    const std::unique_ptr<disk::EnsoniqDisk> found =
        disk::EnsoniqDisk::find(container, containerDamage);
    if (!found || found->files().size() != 1) {
        ADD_FAILURE() << "no one file in the EFE file: " << containerDamage;
        return {};
    }
    ReadBack back{found->files().front(), {}, {}};
    const disk::FileChain chain = found->chainOf(back.file);
    back.bytes = found->readFile(chain);
    back.damage = chain.damage;
    return back;
}

TEST(EfeExport, WritesEveryFileOfEveryKindWithTheHeaderAndTheBlocksOfItsChain) {
    const EveryKindDisk every;
    ScratchDirectory root;
    root.writeFile("DISK.IMG", text(every.image));
    root.makeDirectory("out");
    const std::string disk = root.pathOf("DISK.IMG");

    const auto result =
        runWavecopy({"--export", root.pathOf("out"), "--format", "efe", "--tree", disk});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "wavecopy: " + std::to_string(every.files.size()) +
                                 " files written, 0 already there, 0 failed\n");
    std::string lines;
    for (const KnownFile& file : every.files) {
        lines += disk + "\t" + std::to_string(file.number) + "\t" + every.treePath(file) + "\n";
    }
    EXPECT_EQ(result.output, lines);

    for (const KnownFile& file : every.files) {
        SCOPED_TRACE(file.name);
        const Bytes efe = bytesOf(root.readFile("out/" + every.treePath(file)));
        const Bytes blocks = every.blocksOf(file);
        expectEfeHeader(efe, file.type, file.name, file.typeText,
                        static_cast<std::uint32_t>(file.ref.blocks().size()),
                        file.ref.runs.front().count, file.ref.firstBlock(), 0);
        EXPECT_EQ(Bytes(efe.begin() + 512, efe.end()), blocks);

        const ReadBack back = readBack(efe);
        EXPECT_EQ(back.file.type, file.type);
        EXPECT_EQ(back.file.name, padded(file.name, 12));
        EXPECT_EQ(back.file.part, 0);
        EXPECT_EQ(back.damage, "");
        EXPECT_EQ(back.bytes, blocks);
    }
}

// On a hard disk a file may start past block 65535, which the header's 16 bits cannot hold.
TEST(EfeExport, AStartBlockPastTheHeadersSixteenBitsIsWrittenAsZero) {
    ensoniq::Disk disk(70000);
    const ensoniq::FileRef high =
        disk.addFile("/", ensoniq::DiskFile::of(6, "FARSONG", pattern(1024, 6)),
                     ensoniq::Placement::at({{66000, 2}}));
    ScratchDirectory root;
    root.writeFile("HARD.IMG", text(ensoniq::plainImage(disk)));
    root.makeDirectory("out");
    const auto result =
        runWavecopy({"--export", root.pathOf("out"), "--format", "efe", root.pathOf("HARD.IMG")});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    const Bytes efe = bytesOf(root.readFile("out/FARSONG.EFE"));
    expectEfeHeader(efe, 6, "FARSONG", "Song/Seq", 2, 2, 0, 0);
    const ensoniq::Disk::Block first = disk.block(high.firstBlock());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), efe.begin() + 512));
}

// The instruments of the EFE files are the instruments of the disk, every wave bit for bit, and
// an EFE file exported again is the same file.
TEST(EfeExport, AnInstrumentReadBackIsTheSameInstrumentAndExportsAgainAsTheSameFile) {
    const EveryKindDisk every;
    ScratchDirectory root;
    root.writeFile("DISK.IMG", text(every.image));
    for (const char* folder : {"efe", "again", "from-disk", "from-efe"}) {
        root.makeDirectory(folder);
    }
    const std::string disk = root.pathOf("DISK.IMG");
    ASSERT_EQ(runWavecopy({"--export", root.pathOf("efe"), "--format=efe", disk}).exitStatus, 0);
    const std::string efe = root.pathOf("efe/VOICES.EFE");

    const auto fromDisk = runWavecopy(
        {"--export", root.pathOf("from-disk"), "--format", "wav", "--instrument", "11", disk});
    const auto fromEfe = runWavecopy({"--export", root.pathOf("from-efe"), "--format", "wav", efe});
    EXPECT_EQ(fromDisk.exitStatus, 0) << fromDisk.errors;
    EXPECT_EQ(fromEfe.exitStatus, 0) << fromEfe.errors;
    EXPECT_EQ(filesIn(root, "from-efe"), filesIn(root, "from-disk"));
    EXPECT_EQ(filesIn(root, "from-efe").size(), 2u);

    std::vector<std::string> efeFiles;
    for (const std::string& name : entriesOf(root.pathOf("efe"))) {
        efeFiles.push_back(root.pathOf("efe/" + name));
    }
    std::vector<std::string> arguments{"--export", root.pathOf("again"), "--format", "efe"};
    arguments.insert(arguments.end(), efeFiles.begin(), efeFiles.end());
    const auto again = runWavecopy(arguments);
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    EXPECT_EQ(filesIn(root, "again"), filesIn(root, "efe"));
    EXPECT_EQ(filesIn(root, "again").size(), every.files.size());
}

TEST(EfeListing, ShowsEveryFileOfEveryKindAndTheNameItsEfeFileGets) {
    const EveryKindDisk every;
    ScratchDirectory root;
    root.writeFile("DISK.IMG", text(every.image));
    const std::string disk = root.pathOf("DISK.IMG");

    const auto listing = runWavecopy({"--list", "--format", "efe", disk});
    EXPECT_EQ(listing.exitStatus, 0) << listing.errors;
    EXPECT_EQ(listing.errors, "");
    std::string expected =
        "image\tfile\tname\tkind\ttype\tblocks\tpart\tinstrument\tefe_file\tfolder\n";
    for (const KnownFile& file : every.files) {
        expected += disk + "\t" + std::to_string(file.number) + "\t" + file.name + "\t" +
                    file.kind + "\t" + std::to_string(file.type) + "\t" +
                    std::to_string(file.ref.blocks().size()) + "\t0\t" + file.instrument + "\t" +
                    file.name + ".EFE\t" + file.folder + "\n";
    }
    EXPECT_EQ(listing.output, expected);

    // --list alone lists the waves of the instruments, as it always has.
    const auto waves = runWavecopy({"--list", disk});
    EXPECT_EQ(waves.exitStatus, 0) << waves.errors;
    const std::vector<std::string> lines = split(waves.output, '\n');
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("image\tinstrument\tinstrument_name\twave\t", 0), 0u);
    EXPECT_EQ(waves.output.find("SONG1"), std::string::npos);
    EXPECT_NE(waves.output.find(disk + "\t11\tVOICES\t4\tOOH C5\t"), std::string::npos);

    const auto one = runWavecopy({"--list", "--format=efe", "--instrument", "40", disk});
    EXPECT_EQ(one.exitStatus, 0) << one.errors;
    EXPECT_EQ(split(one.output, '\n').size(), 3u) << one.output;
    EXPECT_NE(one.output.find(disk + "\t41\tPAD\tinstrument\t3\t18\t0\t40\tPAD.EFE\t/SONGS/\n"),
              std::string::npos)
        << one.output;
}

// An instrument too large for one disk, in three parts on three images.
struct SplitInstrument {
    ScratchDirectory root;
    ensoniq::DiskFile whole = voices("SPLIT");
    std::vector<std::string> paths;
    std::vector<ensoniq::FileRef> refs;

    SplitInstrument() {
        const std::vector<ensoniq::DiskFile> parts =
            ensoniq::splitIntoParts(whole, ensoniq::evenParts(whole.blocks(), 3));
        for (std::size_t k = 0; k < parts.size(); ++k) {
            ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
            disk.addFile("/", ensoniq::DiskFile::of(6, "SONG" + std::to_string(k + 1),
                                                    pattern(1000, static_cast<unsigned>(k))));
            refs.push_back(disk.addFile("/", parts[k]));
            const std::string name = "PART" + std::to_string(k + 1) + ".IMG";
            root.writeFile(name, text(ensoniq::plainImage(disk)));
            paths.push_back(root.pathOf(name));
        }
        root.makeDirectory("out");
    }

    Bytes wholeBlocks() const {
        Bytes bytes = *whole.bytes;
        bytes.resize(std::size_t{whole.blocks()} * 512, 0);
        return bytes;
    }
};

TEST(EfeExportParts, AllOnTheCommandLineInAnyOrderBecomeOneEfeFileOfTheWholeInstrument) {
    SplitInstrument split;
    const auto listing =
        runWavecopy({"--list", "--format", "efe", split.paths[2], split.paths[0], split.paths[1]});
    EXPECT_EQ(listing.exitStatus, 0) << listing.errors;
    EXPECT_NE(listing.output.find(split.paths[2] + "\t2\tSPLIT\tinstrument\t3\t6\t3\t2\t\t/\n"),
              std::string::npos)
        << listing.output;
    EXPECT_NE(
        listing.output.find(split.paths[0] + "\t2\tSPLIT\tinstrument\t3\t6\t1\t2\tSPLIT.EFE\t/\n"),
        std::string::npos)
        << listing.output;

    const auto result = runWavecopy({"--export", split.root.pathOf("out"), "--format", "efe",
                                     split.paths[2], split.paths[0], split.paths[1]});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "wavecopy: 4 files written, 0 already there, 0 failed\n");
    EXPECT_NE(result.output.find(split.paths[0] + "\t2\tSPLIT.EFE\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(entriesOf(split.root.pathOf("out")),
              (std::set<std::string>{"SONG1.EFE", "SONG2.EFE", "SONG3.EFE", "SPLIT.EFE"}));

    const Bytes efe = bytesOf(split.root.readFile("out/SPLIT.EFE"));
    expectEfeHeader(efe, 3, "SPLIT", "Instrument", split.whole.blocks(), 6,
                    split.refs[0].firstBlock(), 0);
    EXPECT_EQ(Bytes(efe.begin() + 512, efe.end()), split.wholeBlocks());
    const ReadBack back = readBack(efe);
    EXPECT_EQ(back.bytes, split.wholeBlocks());
    EXPECT_EQ(back.file.part, 0);
}

// Without all of them, each part found is written as the file it is on its own disk, with its
// part number, so that the EFE files given together later join as the images would.
TEST(EfeExportParts, WithAPartMissingAreEachWrittenAsThePartTheyAre) {
    SplitInstrument split;
    const auto result = runWavecopy(
        {"--export", split.root.pathOf("out"), "--format", "efe", split.paths[0], split.paths[2]});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors,
              "wavecopy: " + split.paths[0] +
                  ": file 2 SPLIT: its part 2 is not among the images: written as part 1 alone, "
                  "with its part number\n"
                  "wavecopy: 4 files written, 0 already there, 0 failed\n");
    const Bytes first = bytesOf(split.root.readFile("out/SPLIT.EFE"));
    const Bytes third = bytesOf(split.root.readFile("out/SPLIT (2).EFE"));
    expectEfeHeader(first, 3, "SPLIT", "Instrument", 6, 6, split.refs[0].firstBlock(), 1);
    expectEfeHeader(third, 3, "SPLIT", "Instrument", 6, 6, split.refs[2].firstBlock(), 3);
    const Bytes whole = split.wholeBlocks();
    EXPECT_EQ(Bytes(first.begin() + 512, first.end()), Bytes(whole.begin(), whole.begin() + 3072));
    EXPECT_EQ(Bytes(third.begin() + 512, third.end()), Bytes(whole.begin() + 6144, whole.end()));

    // The middle part alone, and then the three EFE files together: the whole instrument.
    split.root.makeDirectory("middle");
    const auto middle =
        runWavecopy({"--export", split.root.pathOf("middle"), "--format", "efe", split.paths[1]});
    EXPECT_EQ(middle.exitStatus, 0) << middle.errors;
    EXPECT_EQ(middle.errors.find("file 2 SPLIT: part 2 of 2 or more; part 1 is not among the "
                                 "images: written as that part alone\n"),
              std::string("wavecopy: ").size() + split.paths[1].size() + 2)
        << middle.errors;
    split.root.makeDirectory("joined");
    const auto joined =
        runWavecopy({"--export", split.root.pathOf("joined"), "--format", "efe",
                     split.root.pathOf("out/SPLIT (2).EFE"), split.root.pathOf("middle/SPLIT.EFE"),
                     split.root.pathOf("out/SPLIT.EFE")});
    EXPECT_EQ(joined.exitStatus, 0) << joined.errors;
    EXPECT_EQ(entriesOf(split.root.pathOf("joined")), (std::set<std::string>{"SPLIT.EFE"}));
    const Bytes efe = bytesOf(split.root.readFile("joined/SPLIT.EFE"));
    EXPECT_EQ(Bytes(efe.begin() + 512, efe.end()), whole);
    EXPECT_EQ(efe[58], 0);
}

// A later part met before its first, with a part between them missing, is a file of its own: the
// listing names it as the export writes it.
TEST(EfeExportParts, ALaterPartBeforeItsFirstWithAPartMissingIsListedAndWrittenAlone) {
    SplitInstrument split;
    const std::vector<std::string> images = {split.paths[2], split.paths[0]};
    std::vector<std::string> listArguments = {"--list", "--format", "efe"};
    listArguments.insert(listArguments.end(), images.begin(), images.end());
    const auto listing = runWavecopy(listArguments);
    EXPECT_EQ(listing.exitStatus, 0) << listing.errors;
    const std::string thirdLine = split.paths[2] + "\t2\tSPLIT\tinstrument\t3\t6\t3\t2\t";
    const std::size_t third = listing.output.find(thirdLine);
    ASSERT_NE(third, std::string::npos) << listing.output;
    const std::size_t nameStart = third + thirdLine.size();
    const std::string thirdName =
        listing.output.substr(nameStart, listing.output.find('\t', nameStart) - nameStart);
    EXPECT_FALSE(thirdName.empty()) << listing.output;

    std::vector<std::string> exportArguments = {"--export", split.root.pathOf("out"), "--format",
                                                "efe"};
    exportArguments.insert(exportArguments.end(), images.begin(), images.end());
    const auto result = runWavecopy(exportArguments);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_NE(result.output.find(split.paths[2] + "\t2\t" + thirdName + "\n"), std::string::npos)
        << result.output;
    const Bytes written = bytesOf(split.root.readFile("out/" + thirdName));
    expectEfeHeader(written, 3, "SPLIT", "Instrument", 6, 6, split.refs[2].firstBlock(), 3);
}

TEST(EfeExportDamage, AFileCutShortFailsAsDamagedAndTheRestAreWritten) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addFile("/", ensoniq::DiskFile::of(6, "GOOD", pattern(1500, 1)));
    const ensoniq::FileRef broken = disk.addFile("/", voices("BROKEN"));
    // Its fourth block's FAT entry is free: the chain ends with that block.
    disk.setFatEntry(broken.blocks()[3], ensoniq::fatFree);
    ScratchDirectory root;
    root.writeFile("DISK.IMG", text(ensoniq::plainImage(disk)));
    Bytes cut = ensoniq::efeFile(voices("CUT"));
    cut.resize(512 + 4 * 512 + 10);
    root.writeFile("CUT.EFE", text(cut));
    root.makeDirectory("out");

    const auto result = runWavecopy({"--export", root.pathOf("out"), "--format", "efe",
                                     root.pathOf("DISK.IMG"), root.pathOf("CUT.EFE")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.errors,
              "wavecopy: " + root.pathOf("DISK.IMG") +
                  ": file 2 BROKEN: damaged file: its chain ends after 4 of 18 blocks (a free "
                  "block follows)\n"
                  "wavecopy: " +
                  root.pathOf("CUT.EFE") +
                  ": file 1 CUT: damaged file: the EFE file ends after 4 of its 18 blocks\n"
                  "wavecopy: 1 file written, 0 already there, 2 failed\n");
    EXPECT_EQ(entriesOf(root.pathOf("out")), (std::set<std::string>{"GOOD.EFE"}));
}

TEST(EfeExportRefusals, ImagesWithoutFilesOfADiskAndOptionsOfWaves) {
    ScratchDirectory root;
    root.makeDirectory("out");
    disk1().writeTo(root, "FIXED.GKH");
    root.writeFile("notes.txt", "shopping list\n");
    const auto result = runWavecopy({"--export", root.pathOf("out"), "--format", "efe",
                                     root.pathOf("FIXED.GKH"), root.pathOf("notes.txt")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.errors, "wavecopy: " + root.pathOf("FIXED.GKH") +
                                 ": not a real disk: its instruments are no files of a disk to "
                                 "write as --format efe\n"
                                 "wavecopy: " +
                                 root.pathOf("notes.txt") +
                                 ": not an Ensoniq disk image\n"
                                 "wavecopy: 0 files written, 0 already there, 2 failed\n");
    EXPECT_TRUE(entriesOf(root.pathOf("out")).empty());

    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals{
        {{"--export", "out", "--format", "efe", "--instrument", "1", "--wave", "2", "a"},
         "--wave goes with the formats of waves, not --format efe, which writes whole files"},
        {{"--export", "out", "--format=efe", "--looped", "a"},
         "--looped goes with --format w99 only"},
        {{"--export", "out", "--tx16w-rate", "33", "--format=efe", "a"},
         "--tx16w-rate goes with --format w99 only"},
    };
    for (const auto& [arguments, complaint] : refusals) {
        const auto refused = runWavecopy(arguments);
        EXPECT_EQ(refused.exitStatus, 2);
        EXPECT_EQ(refused.errors,
                  "wavecopy: " + complaint + "\nTry 'wavecopy --help' for more information.\n");
    }
}

// Many files, so that the jobs have something to overlap.
Bytes manyFilesImage() {
    ensoniq::Disk disk(ensoniq::highDensityBlocks);
    for (int k = 0; k < 30; ++k) {
        const std::uint8_t type = k % 3 == 0 ? 3 : static_cast<std::uint8_t>(23 + k % 4);
        const std::string name = "FILE" + std::to_string(k);
        disk.addFile("/", type == 3
                              ? voices(name)
                              : ensoniq::DiskFile::of(
                                    type, name, pattern(600 + 700u * k, static_cast<unsigned>(k))));
    }
    return ensoniq::plainImage(disk);
}

TEST(EfeExportRuns, DryRunsRerunsAndJobsNameAndWriteAsOneJobDoes) {
    ScratchDirectory root;
    root.writeFile("MANY.IMG", text(manyFilesImage()));
    const std::string image = root.pathOf("MANY.IMG");
    for (const char* folder : {"one", "eight", "dry"}) {
        root.makeDirectory(folder);
    }

    const auto dry =
        runWavecopy({"--export", root.pathOf("dry"), "--format", "efe", "--dry-run", image});
    EXPECT_EQ(dry.exitStatus, 0) << dry.errors;
    EXPECT_EQ(dry.errors, "wavecopy: 30 files would be written, 0 already there, 0 failed\n");
    EXPECT_TRUE(entriesOf(root.pathOf("dry")).empty());

    const auto one =
        runWavecopy({"--export", root.pathOf("one"), "--format", "efe", "-j", "1", image});
    const auto eight =
        runWavecopy({"--export", root.pathOf("eight"), "--format", "efe", "--jobs", "8", image});
    EXPECT_EQ(one.exitStatus, 0) << one.errors;
    EXPECT_EQ(eight.exitStatus, 0) << eight.errors;
    EXPECT_EQ(eight.errors, one.errors);
    EXPECT_EQ(split(eight.output, '\n').size(), 31u);
    EXPECT_EQ(eight.output, one.output);
    EXPECT_EQ(dry.output, one.output);
    EXPECT_EQ(filesIn(root, "eight"), filesIn(root, "one"));

    // Again: every file is there with its bytes. A file of other bytes under a name passes the
    // name by.
    root.writeFile("one/FILE1.EFE", "other bytes");
    const auto again =
        runWavecopy({"--export", root.pathOf("one"), "--format", "efe", "--jobs", "4", image});
    EXPECT_EQ(again.exitStatus, 0) << again.errors;
    EXPECT_EQ(again.errors, "wavecopy: 1 file written, 29 already there, 0 failed\n");
    EXPECT_NE(again.output.find(image + "\t2\tFILE1 (2).EFE\n"), std::string::npos) << again.output;
    EXPECT_EQ(root.readFile("one/FILE1 (2).EFE"), root.readFile("eight/FILE1.EFE"));
    EXPECT_EQ(root.readFile("one/FILE1.EFE"), "other bytes");
}

}  // namespace
}  // namespace wavecopy::batchtest
