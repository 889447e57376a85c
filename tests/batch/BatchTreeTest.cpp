// --tree: a folder in DIR for each image, named after it, and below it one for each subdirectory
// of a real disk; folders DIR held are used as they are, names taken are passed by as files' are,
// and no name of an image or a disk reaches outside DIR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::runWavecopy;
using batchtest::split;
using scratch::ScratchDirectory;

// Every file below `folder` by its path inside it, and every folder, ending in '/'.
std::set<std::string> treeOf(const std::string& folder) {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Lexically: a link is named, not followed.
        const std::string path = entry.path().lexically_relative(folder).string();
        paths.insert(entry.is_directory() && !entry.is_symlink() ? path + "/" : path);
    }
    return paths;
}

// The file field of each line of an export, by "image<TAB>instrument<TAB>wave".
std::map<std::string, std::string> filesByWave(const std::string& output) {
    std::map<std::string, std::string> files;
    for (const std::string& line : split(output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() == 4) {
            files[fields[0] + "\t" + fields[1] + "\t" + fields[2]] = fields[3];
        }
    }
    return files;
}

void makeDemo(const std::string& path, const std::string& options) {
    const std::string command =
        std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image '" + path + "' " + options;
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The same waves in a tree as flat: each file under its image's folder and its disk's
// subdirectories, with the bytes of the flat export; a second run finds them all.
TEST(BatchTree, EachImageAFolderAndEachSubdirectoryOfADiskOneBelowIt) {
    ScratchDirectory root;
    root.makeDirectory("flat");
    root.makeDirectory("tree");
    const std::string real = root.pathOf("Real Disk.gkh");
    makeDemo(real, "--format gkh --subdir");
    batchtest::disk1().writeTo(root, "DISK1.GKH");
    const std::string fixed = root.pathOf("DISK1.GKH");

    const auto flat = runWavecopy({"--export", root.pathOf("flat"), real, fixed});
    const auto dryRun =
        runWavecopy({"--export", root.pathOf("tree"), real, fixed, "--tree", "--dry-run"});
    EXPECT_TRUE(treeOf(root.pathOf("tree")).empty());
    const auto tree = runWavecopy({"--export", root.pathOf("tree"), real, fixed, "--tree"});
    ASSERT_EQ(flat.exitStatus, 0) << flat.errors;
    ASSERT_EQ(tree.exitStatus, 0) << tree.errors;
    EXPECT_EQ(tree.errors, flat.errors);
    EXPECT_EQ(dryRun.output, tree.output);

    // The folder --list gives each wave, as the tree's path of it.
    std::map<std::string, std::string> folderOf;
    for (const auto& wave : batchtest::listedWaves({real, fixed})) {
        folderOf[wave.image() + "\t" + wave.instrument() + "\t" + wave.wave()] = wave.fields[8];
    }
    const auto flatFiles = filesByWave(flat.output);
    const auto treeFiles = filesByWave(tree.output);
    ASSERT_EQ(treeFiles.size(), flatFiles.size());
    std::set<std::string> expectedTree = {"REAL_DIS/", "REAL_DIS/DRUMS/", "REAL_DIS/DRUMS/KITS/",
                                          "DISK1/"};
    for (const auto& [wave, file] : treeFiles) {
        const std::string image = wave.substr(0, wave.find('\t'));
        const std::string folder = (image == real ? "REAL_DIS" : "DISK1") + folderOf.at(wave);
        EXPECT_EQ(file.substr(0, file.rfind('/') + 1), folder) << wave;
        EXPECT_EQ(root.readFile("tree/" + file), root.readFile("flat/" + flatFiles.at(wave)))
            << wave;
        expectedTree.insert(file);
    }
    EXPECT_EQ(treeOf(root.pathOf("tree")), expectedTree);

    const auto again = runWavecopy({"--export", root.pathOf("tree"), real, fixed, "--tree"});
    EXPECT_EQ(again.output, tree.output);
    EXPECT_EQ(again.errors, "wavecopy: 0 files written, " + std::to_string(treeFiles.size()) +
                                " already there, 0 failed\n");
    EXPECT_EQ(treeOf(root.pathOf("tree")), expectedTree);
}

// A folder of the image's name that DIR held is used as it is, its files passed by as files'
// names are; a file or a link of that name is passed by, and so is a folder's name the run gave
// another image of the same name.
TEST(BatchTree, FoldersHeldAreUsedAndNamesTakenArePassedBy) {
    ScratchDirectory root;
    root.makeDirectory("a");
    root.makeDirectory("b");
    root.makeDirectory("elsewhere");
    root.makeDirectory("out");
    root.makeDirectory("out/DISK1");
    root.writeFile("out/DISK1/PIANO_C4.W99", "another wave's");
    root.writeFile("out/ODD", "a file, no folder");
    ASSERT_EQ(::symlink("../elsewhere", root.pathOf("out/DISK1~1").c_str()), 0);
    batchtest::disk1().writeTo(root, "a/DISK1.GKH");
    batchtest::disk1().writeTo(root, "b/disk1.img");
    batchtest::oddNames().writeTo(root, "ODD.IMG");
    const std::string a = root.pathOf("a/DISK1.GKH");
    const std::string b = root.pathOf("b/disk1.img");
    const std::string odd = root.pathOf("ODD.IMG");
    const std::vector<std::string> arguments = {"--export", "--tree", root.pathOf("out"), a,
                                                b,          odd,      "--instrument",     "1"};

    const auto result = runWavecopy(arguments);

    EXPECT_EQ(result.output,
              a + "\t1\t1\tDISK1/PIANO_~1.W99\n" +     //
                  a + "\t1\t3\tDISK1/PIANO_A.W99\n" +  //
                  b + "\t1\t1\tDISK1~2/PIANO_C4.W99\n" + b + "\t1\t3\tDISK1~2/PIANO_A.W99\n" + odd +
                  "\t1\t1\tODD~1/SAWTOOTH.W99\n" + odd + "\t1\t2\tODD~1/SAWTOO~1.W99\n" + odd +
                  "\t1\t3\tODD~1/GTR_BS_X.W99\n");
    EXPECT_EQ(result.errors, "wavecopy: 7 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(root.readFile("out/DISK1/PIANO_C4.W99"), "another wave's");
    EXPECT_TRUE(treeOf(root.pathOf("elsewhere")).empty());
    EXPECT_EQ(treeOf(root.pathOf("out")),
              (std::set<std::string>{
                  "DISK1/", "DISK1/PIANO_C4.W99", "DISK1/PIANO_~1.W99", "DISK1/PIANO_A.W99",
                  "DISK1~1", "DISK1~2/", "DISK1~2/PIANO_C4.W99", "DISK1~2/PIANO_A.W99", "ODD",
                  "ODD~1/", "ODD~1/SAWTOOTH.W99", "ODD~1/SAWTOO~1.W99", "ODD~1/GTR_BS_X.W99"}));

    const auto again = runWavecopy(arguments);
    EXPECT_EQ(again.output, result.output);
    EXPECT_EQ(again.errors, "wavecopy: 0 files written, 7 already there, 0 failed\n");
}

std::vector<std::int16_t> ramp(std::size_t count, int seed) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(i * 977 + static_cast<std::size_t>(seed) * 31);
    }
    return samples;
}

// Names a disk may give its subdirectories, cleaned as wave names are: a dot cannot climb, a
// separator cannot split, a blank name takes "~1", and names that clean alike are told apart.
TEST(BatchTree, SubdirectoryNamesStayInsideTheImagesFolder) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const std::vector<std::string> folders = {"/../",     "/./",    "/        /",
                                              "/A\\B:C/", "/KEYS/", "/keys/"};
    int seed = 1;
    for (const std::string& folder : folders) {
        disk.addDirectory(folder);
        ensoniq::InstrumentPlan plan;
        plan.name = "INST" + std::to_string(seed);
        plan.waves[1].name = "WAVE" + std::to_string(seed);
        plan.waves[1].samples = ramp(200, seed++);
        disk.addFile(folder, ensoniq::instrumentFile(plan));
    }
    ScratchDirectory root;
    root.makeDirectory("out");
    const ensoniq::Bytes image = ensoniq::plainImage(disk);
    root.writeFile("..IMG", std::string(image.begin(), image.end()));

    const auto result =
        runWavecopy({"--export", "--tree", root.pathOf("out"), root.pathOf("..IMG")});

    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(
        treeOf(root.pathOf("out")),
        (std::set<std::string>{"-/", "-/--/", "-/--/WAVE1.W99", "-/-/", "-/-/WAVE2.W99", "-/~1/",
                               "-/~1/WAVE3.W99", "-/A_B_C/", "-/A_B_C/WAVE4.W99", "-/KEYS/",
                               "-/KEYS/WAVE5.W99", "-/KEYS~1/", "-/KEYS~1/WAVE6.W99"}));
    EXPECT_EQ(batchtest::entriesOf(root.path()), (std::set<std::string>{"..IMG", "out"}));
}

}  // namespace
}  // namespace wavecopy
