#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "DiskStructureCheck.h"
#include "disk/EnsoniqDisk.h"
#include "disk/MemoryFile.h"
#include "support/HostScratch.h"
#include "support/ProgramRun.h"

namespace wavecopy {
namespace {

namespace ens = ensoniq;
using scratch::ScratchDirectory;
using testing::CheckedFile;
using testing::DiskStructure;

testing::ProgramResult run(const std::vector<std::string>& arguments) {
    return testing::runProgram(WAVECOPY_BINARY, arguments, {}, "");
}

std::string asText(const ens::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Bytes that tell every block of every file apart.
ens::Bytes patterned(std::size_t size, std::uint32_t seed) {
    ens::Bytes bytes(size);
    std::mt19937 random(seed);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// A file as it goes onto a disk: what the structure check must find there.
struct Expected {
    std::string folder;
    std::string name;  // as the sampler shows it
    std::uint8_t type = 0;
    ens::Bytes bytes;  // whole blocks
};

CheckedFile asChecked(const Expected& file) {
    std::string name = file.name;
    name.resize(12, ' ');
    return {file.folder, name, file.type, 0, asText(file.bytes)};
}

// An EFE file of `file` in the scratch directory at `relative`.
void writeEfe(const ScratchDirectory& dir, const std::string& relative, const Expected& file) {
    const ens::DiskFile disk = ens::DiskFile::of(file.type, file.name, file.bytes);
    dir.writeFile(relative, asText(ens::efeFile(disk, {"Instrument", 0})));
}

void expectSameFiles(const std::vector<CheckedFile>& found, const std::vector<Expected>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const CheckedFile want = asChecked(expected[i]);
        EXPECT_EQ(found[i].folder, want.folder) << i;
        EXPECT_EQ(found[i].name, want.name) << i;
        EXPECT_EQ(int{found[i].type}, int{want.type}) << i;
        EXPECT_TRUE(found[i].bytes == want.bytes) << "the bytes of " << want.folder << want.name;
    }
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ens::Bytes instrumentBytes(const std::string& name, std::size_t samples, std::int16_t step) {
    ens::InstrumentPlan plan;
    plan.name = name;
    ens::WavePlan wave;
    wave.name = name + " W";
    for (std::size_t i = 0; i < samples; ++i) {
        wave.samples.push_back(static_cast<std::int16_t>(i * step));
    }
    plan.waves = {{1, wave}};
    ens::Bytes bytes = *ens::instrumentFile(plan).bytes;
    bytes.resize((bytes.size() + 511) / 512 * 512, 0);
    return bytes;
}

struct DiskSizeCase {
    std::vector<std::string> option;
    std::uint32_t blocks;
};

TEST(MakeImage, TheReaderGivesBackEveryInstrumentAndTheCheckEveryFileOnEverySize) {
    const std::vector<DiskSizeCase> sizes = {
        {{}, 1600}, {{"--disk", "hd"}, 3200}, {{"--disk=10M"}, 20480}, {{"--disk", "DD"}, 1600}};
    const std::vector<Expected> files = {
        {"/", "PIANO", 3, instrumentBytes("PIANO", 3000, 7)},
        {"/", "MY SONG", 6, patterned(3 * 512, 1)},
        {"/DRUMS/", "KICK", 3, instrumentBytes("KICK", 500, -11)},
        {"/DRUMS/KITS/", "SNARE", 3, instrumentBytes("SNARE", 9000, 3)},
        {"/DRUMS/KITS/", "ASR OS", 32, patterned(40 * 512, 2)},
    };
    ScratchDirectory dir;
    writeEfe(dir, "PIANO.EFE", files[0]);
    writeEfe(dir, "SONG.EFE", files[1]);
    dir.makeDirectory("DRUMS");
    writeEfe(dir, "DRUMS/KICK.EFE", files[2]);
    dir.makeDirectory("DRUMS/KITS");
    writeEfe(dir, "DRUMS/KITS/A.EFE", files[3]);
    writeEfe(dir, "DRUMS/KITS/B.EFE", files[4]);
    dir.writeFile("DRUMS/.DS_Store", "not an EFE file, passed by as hidden");
    std::uint32_t used = 4;  // the two folders' directories
    for (const Expected& file : files) {
        used += static_cast<std::uint32_t>(file.bytes.size() / 512);
    }

    for (const DiskSizeCase& size : sizes) {
        SCOPED_TRACE(size.blocks);
        const std::string image = dir.pathOf("BANK" + std::to_string(size.blocks) + ".IMG");
        std::filesystem::remove(image);
        std::vector<std::string> arguments = {"--make-image", image};
        arguments.insert(arguments.end(), size.option.begin(), size.option.end());
        arguments.insert(arguments.end(),
                         {dir.pathOf("PIANO.EFE"), dir.pathOf("SONG.EFE"), dir.pathOf("DRUMS")});
        const testing::ProgramResult made = run(arguments);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        EXPECT_EQ(made.errors, "");
        const std::uint32_t free = size.blocks - (5 + (size.blocks + 169) / 170) - used;
        EXPECT_NE(
            made.output.find("\t5 files\t2 folders\t" + std::to_string(free) + " blocks free"),
            std::string::npos)
            << made.output;

        const std::string bytes = dir.readFile(std::filesystem::path(image).filename());
        ASSERT_EQ(bytes.size(), std::size_t{size.blocks} * 512);
        const DiskStructure structure = testing::checkDiskStructure(bytes);
        EXPECT_EQ(structure.faults, std::vector<std::string>{});
        EXPECT_EQ(structure.freeBlocks, free);
        EXPECT_EQ(structure.folders, (std::vector<std::string>{"/DRUMS/", "/DRUMS/KITS/"}));
        expectSameFiles(structure.files, files);

        disk::MemoryFile file(std::vector<unsigned char>(bytes.begin(), bytes.end()));
        std::string damage;
        const std::unique_ptr<disk::EnsoniqDisk> read = disk::EnsoniqDisk::find(file, damage);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(damage, "");
        ASSERT_EQ(read->instruments().size(), 3u);
        const std::vector<std::size_t> instruments = {0, 2, 3};
        for (std::size_t i = 0; i < 3; ++i) {
            const disk::DiskFile& found = read->instruments()[i];
            const Expected& want = files[instruments[i]];
            EXPECT_EQ(found.name, asChecked(want).name);
            EXPECT_EQ(read->readFile(read->chainOf(found)),
                      std::vector<unsigned char>(want.bytes.begin(), want.bytes.end()))
                << want.name;
        }
        const testing::ProgramResult listed = run({"--list", image});
        EXPECT_EQ(listed.exitStatus, 0) << listed.errors;
        EXPECT_NE(listed.output.find("SNARE W"), std::string::npos);
    }
}

// The files below `root`, by their paths relative to it, and their bytes.
std::map<std::string, std::string> filesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), root).string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

// The entries of `folder`, files and folders, as inputs in the order of their names.
std::vector<std::string> inputsIn(const std::string& folder) {
    std::vector<std::string> inputs;
    for (const std::string& name : entriesOf(folder)) {
        inputs.push_back(folder + "/" + name);
    }
    return inputs;
}

// Every file of `image` exported as EFE files with --tree into `root`.
void exportEfe(const std::string& root, const std::string& image) {
    std::filesystem::create_directories(root);
    const testing::ProgramResult exported =
        run({"--export", root, "--format", "efe", "--tree", image});
    ASSERT_EQ(exported.exitStatus, 0) << exported.errors;
}

// A disk of every kind of file: fragmented files, one of them laid by hand around the others,
// files in an entry other than the first free one, folders in folders.
void writeFixtureDisk(const ScratchDirectory& dir, const std::string& image) {
    ens::Disk original(ens::doubleDensityBlocks);
    original.addFile("/", ens::DiskFile::of(3, "SPREAD", instrumentBytes("SPREAD", 2000, 5)),
                     ens::Placement::fragmented(2, 3));
    original.addFile("/", ens::DiskFile::of(6, "IN THE GAP", patterned(1000, 3)));
    original.addDirectory("/SEQS/");
    original.addFile("/SEQS/", ens::DiskFile::of(25, "SEQUENCE 1", patterned(5000, 4)));
    original.addFile("/SEQS/", ens::DiskFile::of(24, "HALL", patterned(700, 5)), {}, 9);
    original.addDirectory("/SEQS/DEEP/");
    original.addFile("/SEQS/DEEP/", ens::DiskFile::of(34, "MACRO", patterned(512, 6)));
    original.addFile("/SEQS/DEEP/", ens::DiskFile::of(3, "LOW", instrumentBytes("LOW", 700, -9)),
                     ens::Placement::fragmented(1, 2));
    original.addFile("/", ens::DiskFile::of(23, "BANK", patterned(1536, 7)),
                     ens::Placement::at({{900, 1}, {300, 2}}));
    original.addFile("/", ens::DiskFile::of(32, "ASR OS", patterned(30 * 512, 8)));
    dir.writeFile(image, asText(ens::plainImage(original)));
}

void writeDemoDisk(const ScratchDirectory& dir, const std::string& image) {
    const std::string tool = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image";
    ASSERT_EQ(testing::runProgram(
                  tool, {dir.pathOf(image), "--format", "img", "--subdir", "--fragment"}, {}, "")
                  .exitStatus,
              0);
}

struct RoundTripCase {
    const char* what;
    void (*write)(const ScratchDirectory&, const std::string&);
    std::size_t files;
    std::vector<std::string> folders;
};

// A disk's files exported as EFE files (folders as folders), made into a new disk, and exported
// again: every file's blocks and header the same but for where it lies on the disk, each now in
// one run, and the same waves from both disks.
TEST(MakeImage, ADiskExportedAsEfeFilesAndMadeIntoADiskAgainHoldsTheSameFiles) {
    const std::vector<RoundTripCase> disks = {
        {"every kind of file", writeFixtureDisk, 8, {"/SEQS/", "/SEQS/DEEP/"}},
        {"the demo tool's disk", writeDemoDisk, 4, {"/DRUMS/", "/DRUMS/KITS/"}},
    };
    for (const RoundTripCase& c : disks) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        c.write(dir, "OLD.IMG");
        exportEfe(dir.pathOf("efe"), dir.pathOf("OLD.IMG"));
        std::vector<std::string> arguments = {"--make-image", dir.pathOf("NEW.IMG")};
        const std::vector<std::string> inputs = inputsIn(dir.pathOf("efe/OLD"));
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const testing::ProgramResult made = run(arguments);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const DiskStructure structure = testing::checkDiskStructure(dir.readFile("NEW.IMG"));
        EXPECT_EQ(structure.faults, std::vector<std::string>{});
        EXPECT_EQ(structure.folders, c.folders);
        exportEfe(dir.pathOf("again"), dir.pathOf("NEW.IMG"));

        const std::map<std::string, std::string> was = filesBelow(dir.pathOf("efe/OLD"));
        const std::map<std::string, std::string> is = filesBelow(dir.pathOf("again/NEW"));
        ASSERT_EQ(was.size(), c.files);
        ASSERT_EQ(is.size(), was.size());
        bool fragmented = false;
        for (auto old = was.begin(), now = is.begin(); old != was.end(); ++old, ++now) {
            ASSERT_EQ(now->first, old->first);
            const std::string& before = old->second;
            const std::string& after = now->second;
            ASSERT_EQ(after.size(), before.size()) << old->first;
            // The header up to the contiguous count, and from the part number on, blocks and all.
            EXPECT_EQ(after.substr(0, 54), before.substr(0, 54)) << old->first;
            EXPECT_TRUE(after.substr(58) == before.substr(58)) << old->first;
            // The new disk lays each file in one run: its contiguous count is its size.
            EXPECT_EQ(after.substr(54, 2), after.substr(52, 2)) << old->first;
            fragmented = fragmented || before.substr(54, 2) != before.substr(52, 2);
        }
        EXPECT_TRUE(fragmented) << "no file of the old disk was in more than one run";

        for (const char* image : {"OLD", "NEW"}) {
            std::filesystem::create_directories(dir.pathOf(std::string("wav/") + image));
            const testing::ProgramResult waves =
                run({"--export", dir.pathOf(std::string("wav/") + image), "--format", "wav",
                     "--tree", dir.pathOf(std::string(image) + ".IMG")});
            ASSERT_EQ(waves.exitStatus, 0) << waves.errors;
        }
        const std::map<std::string, std::string> oldWaves = filesBelow(dir.pathOf("wav/OLD/OLD"));
        EXPECT_FALSE(oldWaves.empty());
        EXPECT_EQ(filesBelow(dir.pathOf("wav/NEW/NEW")), oldWaves);
    }
}

// Two files of one name in one folder of a disk (the demo collection's disk 7 holds two BASS 7)
// become two EFE files; a new disk takes only one of the name in a folder, so the image is
// refused naming both and saying what to do, and made once one of them has a folder of its own.
TEST(MakeImage, TwoFilesOfOneNameFromADiskAreRefusedNamingBothUntilOneHasAFolder) {
    ScratchDirectory dir;
    const std::string tool = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image";
    ASSERT_EQ(testing::runProgram(tool, {dir.pathOf("D7.IMG"), "--format", "img", "--variant", "7"},
                                  {}, "")
                  .exitStatus,
              0);
    exportEfe(dir.pathOf("efe"), dir.pathOf("D7.IMG"));
    std::vector<std::string> arguments = {"--make-image", dir.pathOf("NEW.IMG")};
    std::vector<std::string> inputs = inputsIn(dir.pathOf("efe/D7"));
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const testing::ProgramResult refused = run(arguments);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.errors,
              "wavecopy: " + dir.pathOf("efe/D7/BASS 7.EFE") +
                  ": its name BASS 7 is taken in / by " + dir.pathOf("efe/D7/BASS 7 (2).EFE") +
                  ": put one of the two in a folder of its own; no image written\n");
    EXPECT_FALSE(dir.exists("NEW.IMG"));

    dir.makeDirectory("efe/D7/MORE");
    std::filesystem::rename(dir.pathOf("efe/D7/BASS 7 (2).EFE"),
                            dir.pathOf("efe/D7/MORE/BASS.EFE"));
    arguments.resize(2);
    inputs = inputsIn(dir.pathOf("efe/D7"));
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const testing::ProgramResult made = run(arguments);
    ASSERT_EQ(made.exitStatus, 0) << made.errors;
    const DiskStructure structure = testing::checkDiskStructure(dir.readFile("NEW.IMG"));
    EXPECT_EQ(structure.faults, std::vector<std::string>{});
    EXPECT_EQ(structure.folders, std::vector<std::string>{"/MORE/"});
    ASSERT_EQ(structure.files.size(), 5u);
    const auto moved = std::find_if(structure.files.begin(), structure.files.end(),
                                    [](const CheckedFile& f) { return f.folder == "/MORE/"; });
    ASSERT_NE(moved, structure.files.end());
    EXPECT_EQ(moved->name, "BASS 7      ");
    EXPECT_EQ(moved->bytes, dir.readFile("efe/D7/MORE/BASS.EFE").substr(512));
}

// Every kind of file the sampler saves, and a few the synthesizers sharing the disk do.
const std::vector<std::uint8_t> fileKinds = {1,  3,  4,  5,  6,  7,  9,  10, 15, 22, 23,
                                             24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};

// A random tree of EFE files and folders filling the disk to its last block; the files expected
// in the order of a depth-first walk of the disk.
struct RandomTree {
    std::vector<std::string> inputs;
    std::vector<Expected> files;
    std::vector<std::string> folders;
};

class TreeMaker {
  public:
    TreeMaker(const ScratchDirectory& dir, std::uint32_t room, std::uint32_t seed)
        : dir_(dir), room_(room), random_(seed) {}

    RandomTree make() {
        RandomTree tree;
        fill("", "/", 0, tree, &tree.inputs);
        return tree;
    }

  private:
    std::uint32_t pick(std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random_);
    }

    void fill(const std::string& host, const std::string& disk, int depth, RandomTree& tree,
              std::vector<std::string>* inputs) {
        const std::uint32_t entries = pick(1, 38);
        for (std::uint32_t e = 0; e < entries && room_ > 0; ++e) {
            const std::string name = (e < 10 ? "0" : "") + std::to_string(e);
            const bool last = e + 1 == entries && depth == 0;
            if (!last && depth < 3 && room_ > 2 && pick(0, 5) == 0) {
                // The folder's name on the host is its name on the disk, and sorts by its entry.
                const std::string folder = name + " DIR";
                room_ -= 2;
                dir_.makeDirectory(host + folder);
                tree.folders.push_back(disk + folder + "/");
                if (inputs) {
                    inputs->push_back(dir_.pathOf(host + folder));
                }
                fill(host + folder + "/", disk + folder + "/", depth + 1, tree, nullptr);
                continue;
            }
            const std::uint32_t blocks = last ? std::min<std::uint32_t>(room_, 65535)
                                              : pick(1, std::min<std::uint32_t>(room_, 300));
            room_ -= blocks;
            Expected file{disk, "FILE " + name, fileKinds[pick(0, fileKinds.size() - 1)],
                          patterned(std::size_t{blocks} * 512, pick(0, 1u << 30))};
            writeEfe(dir_, host + name + ".EFE", file);
            if (inputs) {
                inputs->push_back(dir_.pathOf(host + name + ".EFE"));
            }
            tree.files.push_back(file);
        }
    }

    const ScratchDirectory& dir_;
    std::uint32_t room_;
    std::mt19937 random_;
};

TEST(MakeImage, RandomSetsOfEveryKindAndSizeFillADiskToItsLastBlock) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const std::uint32_t blocks = seed % 3 == 0 ? 3200 : seed % 3 == 1 ? 1600 : 6000;
        const std::uint32_t room = blocks - (5 + (blocks + 169) / 170);
        ScratchDirectory dir;
        const RandomTree tree = TreeMaker(dir, room, seed).make();
        std::vector<std::string> arguments = {"--make-image", dir.pathOf("FULL.IMG"), "--disk",
                                              std::to_string(blocks * 512)};
        arguments.insert(arguments.end(), tree.inputs.begin(), tree.inputs.end());
        const testing::ProgramResult made = run(arguments);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const DiskStructure structure = testing::checkDiskStructure(dir.readFile("FULL.IMG"));
        EXPECT_EQ(structure.faults, std::vector<std::string>{});
        EXPECT_EQ(structure.freeBlocks, 0u);
        EXPECT_EQ(structure.folders, tree.folders);
        expectSameFiles(structure.files, tree.files);

        // One block more than the disk holds: refused, and nothing written.
        dir.writeFile("ONE MORE.EFE",
                      asText(ens::efeFile(ens::DiskFile::of(3, "ONE MORE", patterned(512, 9)))));
        arguments[1] = dir.pathOf("FULLER.IMG");
        arguments.push_back(dir.pathOf("ONE MORE.EFE"));
        const testing::ProgramResult refused = run(arguments);
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_NE(refused.errors.find("ONE MORE.EFE: no room left for its 1 block: "),
                  std::string::npos)
            << refused.errors;
        EXPECT_FALSE(std::filesystem::exists(dir.pathOf("FULLER.IMG")));
    }
}

// The demo tool's real disks are laid out by the same writer, fragments, folders, parts and
// filled disks included: each passes the structure check.
TEST(MakeImage, TheDemoToolsDisksPassTheStructureCheck) {
    const std::string tool = std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image";
    const std::vector<std::vector<std::string>> options = {
        {},
        {"--fragment"},
        {"--subdir"},
        {"--hd"},
        {"--fill"},
        {"--hd", "--subdir", "--fill"},
        {"--blocks", "20000", "--fragment"},
        {"--multidisk", "2"},
    };
    for (const std::vector<std::string>& option : options) {
        ScratchDirectory dir;
        std::vector<std::string> arguments = {dir.pathOf("DEMO.IMG"), "--format", "img"};
        arguments.insert(arguments.end(), option.begin(), option.end());
        const std::string what = ::testing::PrintToString(option);
        ASSERT_EQ(testing::runProgram(tool, arguments, {}, "").exitStatus, 0) << what;
        for (const std::string& name : entriesOf(dir.path())) {
            const DiskStructure structure = testing::checkDiskStructure(dir.readFile(name));
            EXPECT_EQ(structure.faults, std::vector<std::string>{}) << what << " " << name;
            EXPECT_FALSE(structure.files.empty()) << what << " " << name;
        }
    }
}

std::string efeHeaderWith(std::uint8_t type, std::uint16_t blocks, const std::string& name) {
    ens::Bytes bytes = ens::efeFile(ens::DiskFile::of(3, "X", ens::Bytes(512, 1)));
    bytes.resize(512 + std::size_t{blocks} * 512, 1);
    for (std::size_t i = 0; i < 12; ++i) {
        bytes[18 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    }
    bytes[50] = type;
    bytes[52] = static_cast<std::uint8_t>(blocks >> 8);
    bytes[53] = static_cast<std::uint8_t>(blocks);
    return asText(bytes);
}

struct RefusalCase {
    const char* what;
    // Makes the inputs in the scratch directory; returns the arguments behind the image's name.
    std::vector<std::string> (*inputs)(const ScratchDirectory&);
    std::string subject;  // the input named, relative to the scratch directory
    std::string reason;
};

const std::vector<RefusalCase> refusals = {
    {"a header cut short",
     [](const ScratchDirectory& d) {
         d.writeFile("CUT.EFE", efeHeaderWith(3, 4, "CUT").substr(0, 300));
         return std::vector<std::string>{d.pathOf("CUT.EFE")};
     },
     "CUT.EFE", "an EFE file cut short: its header ends after 300 of 512 bytes"},
    {"blocks cut short",
     [](const ScratchDirectory& d) {
         d.writeFile("CUT.EFE", efeHeaderWith(3, 26, "CUT").substr(0, 512 + 12 * 512 + 100));
         return std::vector<std::string>{d.pathOf("CUT.EFE")};
     },
     "CUT.EFE", "an EFE file cut short: it ends after 12 of its 26 blocks"},
    {"a subdirectory's kind",
     [](const ScratchDirectory& d) {
         d.writeFile("DIR.EFE", efeHeaderWith(2, 2, "DIR"));
         return std::vector<std::string>{d.pathOf("DIR.EFE")};
     },
     "DIR.EFE", "its EFE header gives type 2 (a subdirectory), which is no kind of file"},
    {"the link's kind",
     [](const ScratchDirectory& d) {
         d.writeFile("L.EFE", efeHeaderWith(8, 2, "LINK"));
         return std::vector<std::string>{d.pathOf("L.EFE")};
     },
     "L.EFE", "type 8 (a link to a parent directory)"},
    {"a free entry's kind",
     [](const ScratchDirectory& d) {
         d.writeFile("F.EFE", efeHeaderWith(0, 2, "FREE"));
         return std::vector<std::string>{d.pathOf("F.EFE")};
     },
     "F.EFE", "type 0"},
    {"no kind at all",
     [](const ScratchDirectory& d) {
         d.writeFile("K.EFE", efeHeaderWith(99, 2, "ODD"));
         return std::vector<std::string>{d.pathOf("K.EFE")};
     },
     "K.EFE", "type 99 (a file of type 99), which is no kind of file"},
    {"not an EFE file",
     [](const ScratchDirectory& d) {
         d.writeFile("NOTES.TXT", std::string(2000, 'x'));
         return std::vector<std::string>{d.pathOf("NOTES.TXT")};
     },
     "NOTES.TXT", "not an EFE file"},
    {"larger than a DD floppy",
     [](const ScratchDirectory& d) {
         d.writeFile("BIG.EFE", efeHeaderWith(3, 1586, "BIG"));
         return std::vector<std::string>{d.pathOf("BIG.EFE")};
     },
     "BIG.EFE", "1586 blocks, more than a DD floppy holds (1585)"},
    {"larger than an HD floppy",
     [](const ScratchDirectory& d) {
         d.writeFile("BIG.EFE", efeHeaderWith(3, 3177, "BIG"));
         return std::vector<std::string>{"--disk", "hd", d.pathOf("BIG.EFE")};
     },
     "BIG.EFE", "3177 blocks, more than an HD floppy holds (3176)"},
    {"two that do not fit together",
     [](const ScratchDirectory& d) {
         d.writeFile("A.EFE", efeHeaderWith(3, 800, "A"));
         d.writeFile("B.EFE", efeHeaderWith(3, 800, "B"));
         return std::vector<std::string>{d.pathOf("A.EFE"), d.pathOf("B.EFE")};
     },
     "B.EFE", "no room left for its 800 blocks: what comes before it takes 800 of the 1585"},
    {"39 files in a folder",
     [](const ScratchDirectory& d) {
         d.makeDirectory("MANY");
         for (int i = 10; i < 49; ++i) {
             d.writeFile("MANY/" + std::to_string(i) + ".EFE",
                         efeHeaderWith(3, 1, "N" + std::to_string(i)));
         }
         return std::vector<std::string>{d.pathOf("MANY")};
     },
     "MANY/48.EFE", "no room in /MANY/: a directory holds 38 files"},
    {"39 files in the root",
     [](const ScratchDirectory& d) {
         std::vector<std::string> inputs;
         for (int i = 10; i < 49; ++i) {
             d.writeFile(std::to_string(i) + ".EFE", efeHeaderWith(3, 1, "N" + std::to_string(i)));
             inputs.push_back(d.pathOf(std::to_string(i) + ".EFE"));
         }
         return inputs;
     },
     "48.EFE", "no room in /: a directory holds 38 files"},
    {"a name with a control character",
     [](const ScratchDirectory& d) {
         d.writeFile("CTRL.EFE", efeHeaderWith(3, 1, std::string("PI\x01NO")));
         return std::vector<std::string>{d.pathOf("CTRL.EFE")};
     },
     "CTRL.EFE", "its name holds a character the sampler cannot show (byte 1)"},
    {"a folder named in UTF-8",
     [](const ScratchDirectory& d) {
         d.makeDirectory("Caf\xC3\xA9");
         d.writeFile("Caf\xC3\xA9/A.EFE", efeHeaderWith(3, 1, "A"));
         return std::vector<std::string>{d.pathOf("Caf\xC3\xA9")};
     },
     "Caf\\xC3\\xA9", "its name holds a character the sampler cannot show (byte 195)"},
    {"a folder's name too long",
     [](const ScratchDirectory& d) {
         d.makeDirectory("STRINGS AND PADS");
         d.writeFile("STRINGS AND PADS/A.EFE", efeHeaderWith(3, 1, "A"));
         return std::vector<std::string>{d.pathOf("STRINGS AND PADS")};
     },
     "STRINGS AND PADS", "longer than the sampler's 12 characters"},
    {"a folder given as '.'",
     [](const ScratchDirectory& d) {
         d.makeDirectory("LIB");
         d.writeFile("LIB/A.EFE", efeHeaderWith(3, 1, "A"));
         return std::vector<std::string>{d.pathOf("LIB/.")};
     },
     "LIB/.", "a folder given as '.' has no name for the disk: give it by its name"},
    {"two names that clash",
     [](const ScratchDirectory& d) {
         d.writeFile("A.EFE", efeHeaderWith(3, 1, "PIANO"));
         d.writeFile("B.EFE", efeHeaderWith(6, 1, "PIANO"));
         return std::vector<std::string>{d.pathOf("A.EFE"), d.pathOf("B.EFE")};
     },
     "B.EFE", "its name PIANO is taken in / by "},
};

TEST(MakeImage, RefusesBadInputNamingTheFileAndWritesNothing) {
    for (const RefusalCase& c : refusals) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        std::vector<std::string> arguments = {"--make-image", dir.pathOf("NEW.IMG")};
        const std::vector<std::string> inputs = c.inputs(dir);
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const std::vector<std::string> entries = entriesOf(dir.path());
        const testing::ProgramResult made = run(arguments);
        EXPECT_EQ(made.exitStatus, 1);
        EXPECT_EQ(made.output, "");
        const std::string named = "wavecopy: " + dir.path() + "/" + c.subject + ": ";
        EXPECT_EQ(made.errors.find(named), 0u) << made.errors;
        EXPECT_NE(made.errors.find(c.reason), std::string::npos) << made.errors;
        EXPECT_NE(made.errors.find("; no image written\n"), std::string::npos) << made.errors;
        EXPECT_EQ(entriesOf(dir.path()), entries);
    }
}

TEST(MakeImage, NeverReplacesAFile) {
    ScratchDirectory dir;
    dir.writeFile("A.EFE", efeHeaderWith(3, 1, "A"));
    dir.writeFile("BANK.IMG", "my own bank");
    const testing::ProgramResult made =
        run({"--make-image", dir.pathOf("BANK.IMG"), dir.pathOf("A.EFE")});
    EXPECT_EQ(made.exitStatus, 1);
    EXPECT_EQ(made.errors,
              "wavecopy: " + dir.pathOf("BANK.IMG") + ": File exists; no image written\n");
    EXPECT_EQ(dir.readFile("BANK.IMG"), "my own bank");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"A.EFE", "BANK.IMG"}));
}

TEST(MakeImage, PassesByALinkInAFolderAndSaysSo) {
    ScratchDirectory dir;
    dir.makeDirectory("LIB");
    dir.writeFile("LIB/A.EFE", efeHeaderWith(3, 1, "A"));
    std::filesystem::create_symlink(dir.pathOf("LIB/A.EFE"), dir.pathOf("LIB/B.EFE"));
    const testing::ProgramResult made =
        run({"--make-image", dir.pathOf("NEW.IMG"), dir.pathOf("LIB")});
    EXPECT_EQ(made.exitStatus, 0);
    EXPECT_EQ(made.errors, "wavecopy: " + dir.pathOf("LIB/B.EFE") +
                               ": left out: not a plain file or folder (links are not followed)\n");
    const DiskStructure structure = testing::checkDiskStructure(dir.readFile("NEW.IMG"));
    ASSERT_EQ(structure.files.size(), 1u);
    EXPECT_EQ(structure.files[0].folder, "/LIB/");
}

// A part of an instrument saved over several disks keeps its part number in its entry.
TEST(MakeImage, KeepsThePartNumberOfAnEfeFile) {
    ScratchDirectory dir;
    for (const std::uint8_t part : {0, 2}) {
        std::string efe = efeHeaderWith(3, 2, "PAD");
        efe[58] = static_cast<char>(part);
        dir.writeFile("PAD.EFE", efe);
        const std::string image = "PART" + std::to_string(part) + ".IMG";
        ASSERT_EQ(run({"--make-image", dir.pathOf(image), dir.pathOf("PAD.EFE")}).exitStatus, 0);
        const DiskStructure structure = testing::checkDiskStructure(dir.readFile(image));
        ASSERT_EQ(structure.files.size(), 1u);
        EXPECT_EQ(int{structure.files[0].part}, int{part});
    }
}

TEST(MakeImage, RefusesAMalformedCommandLine) {
    ScratchDirectory dir;
    dir.writeFile("A.EFE", efeHeaderWith(3, 1, "A"));
    const std::string input = dir.pathOf("A.EFE");
    const std::vector<std::vector<std::string>> malformed = {
        {"--make-image"},
        {"--make-image", dir.pathOf("NEW.IMG")},
        {"--make-image", dir.pathOf("NEW.IMG"), "--disk", "1000", input},
        {"--make-image", dir.pathOf("NEW.IMG"), "--disk", "8G", input},
        {"--make-image", dir.pathOf("NEW.IMG"), "--disk", "big", input},
        {"--make-image", dir.pathOf("NEW.IMG"), input, "--disk"},
        {"--make-image", dir.pathOf("NEW.IMG"), "--tree", input},
        {"--make-image", dir.path() + "/", input},
        {"--make-image", "--disk", "hd", dir.pathOf("NEW.IMG"), input},
    };
    for (const std::vector<std::string>& arguments : malformed) {
        const testing::ProgramResult made = run(arguments);
        EXPECT_EQ(made.exitStatus, 2) << arguments.back();
        EXPECT_NE(made.errors.find("Try 'wavecopy --help'"), std::string::npos) << made.errors;
    }
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"A.EFE"});
    // Behind the dialogue's operands it is refused as --list is.
    const testing::ProgramResult late = run({"A:", "--make-image", dir.pathOf("NEW.IMG"), input});
    EXPECT_EQ(late.exitStatus, 2);
    EXPECT_NE(late.errors.find("--make-image must come first"), std::string::npos) << late.errors;
}

}  // namespace
}  // namespace wavecopy
