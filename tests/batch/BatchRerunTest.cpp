// A second export into the folder of the first: the files it finds with the very bytes of a wave
// are left as they are and count as already there, so that the same command again changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::runWavecopy;

struct Folder : batchtest::Disk1Folder {
    // Each entry's inode and modification time: what a rewrite would change.
    std::map<std::string, std::pair<ino_t, long>> identities() const {
        std::map<std::string, std::pair<ino_t, long>> found;
        for (const std::string& name : entriesOf(out)) {
            struct stat status {};
            EXPECT_EQ(::lstat((out + "/" + name).c_str(), &status), 0) << name;
            found[name] = {status.st_ino, status.st_mtim.tv_nsec + 1000000000L * status.st_mtime};
        }
        return found;
    }
};

const std::vector<std::string> firstNames = {"1\t1\tPIANO_C4.W99", "1\t3\tPIANO_A.W99",
                                             "3\t1\tBOW-1.W99"};

TEST(BatchRerun, TheSameExportAgainChangesNothingAndSaysSo) {
    Folder folder;
    const auto first = runWavecopy({"--export", folder.out, folder.image});
    ASSERT_EQ(first.exitStatus, 0) << first.errors;
    const auto before = folder.identities();

    const auto dry = runWavecopy({"--export", folder.out, folder.image, "--dry-run"});
    const auto again = runWavecopy({"--export", folder.out, folder.image});

    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.output, first.output);
    EXPECT_EQ(again.output, folder.lines(firstNames));
    EXPECT_EQ(again.errors, "wavecopy: 0 files written, 3 already there, 0 failed\n");
    EXPECT_EQ(dry.exitStatus, 0);
    EXPECT_EQ(dry.output, first.output);
    EXPECT_EQ(dry.errors, "wavecopy: 0 files would be written, 3 already there, 0 failed\n");
    EXPECT_EQ(folder.identities(), before);
}

// What stands under a wave's name decides: the same bytes are taken, other bytes of the same size,
// a file of another size, a link to the same bytes and a folder are passed by for the next name,
// and an earlier run's numbered file with the same bytes is found behind them.
TEST(BatchRerun, OnlyAFileOfTheVeryBytesUnderACandidateNameIsTaken) {
    Folder folder;
    ASSERT_EQ(runWavecopy({"--export", folder.out, folder.image}).exitStatus, 0);
    std::string piano = folder.root.readFile("out/PIANO_C4.W99");
    const std::string pianoA = folder.root.readFile("out/PIANO_A.W99");
    const std::string bow = folder.root.readFile("out/BOW-1.W99");
    // PIANO_C4: one byte of the samples changed; its own bytes under the next numbered name.
    folder.root.writeFile("out/PIANO_~1.W99", piano);
    piano.back() = static_cast<char>(piano.back() ^ 1);
    folder.root.writeFile("out/PIANO_C4.W99", piano);
    // PIANO_A: a link to its bytes; BOW-1: a folder, then a file one byte longer.
    folder.root.writeFile("elsewhere.W99", pianoA);
    ASSERT_EQ(::unlink((folder.out + "/PIANO_A.W99").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere.W99", (folder.out + "/PIANO_A.W99").c_str()), 0);
    ASSERT_EQ(::unlink((folder.out + "/BOW-1.W99").c_str()), 0);
    folder.root.makeDirectory("out/BOW-1.W99");
    folder.root.writeFile("out/BOW-1~1.W99", bow + "x");

    const std::vector<std::string> arguments = {"--export", folder.out, folder.image};
    const auto dry = runWavecopy({"--export", folder.out, folder.image, "--dry-run"});
    const auto again = runWavecopy(arguments);

    const std::string expected =
        folder.lines({"1\t1\tPIANO_~1.W99", "1\t3\tPIANO_~2.W99", "3\t1\tBOW-1~2.W99"});
    EXPECT_EQ(again.output, expected);
    EXPECT_EQ(again.errors, "wavecopy: 2 files written, 1 already there, 0 failed\n");
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(dry.output, expected);
    EXPECT_EQ(dry.errors, "wavecopy: 2 files would be written, 1 already there, 0 failed\n");
    EXPECT_EQ(folder.root.readFile("out/PIANO_C4.W99"), piano);
    EXPECT_EQ(folder.root.readFile("out/PIANO_~2.W99"), pianoA);
    EXPECT_EQ(folder.root.readFile("out/BOW-1~1.W99"), bow + "x");
    EXPECT_EQ(folder.root.readFile("out/BOW-1~2.W99"), bow);

    const auto third = runWavecopy(arguments);
    EXPECT_EQ(third.output, expected);
    EXPECT_EQ(third.errors, "wavecopy: 0 files written, 3 already there, 0 failed\n");
}

// Within one run a file is taken once: the same waves of two images get two names, in the first
// run and in every run after it.
TEST(BatchRerun, IdenticalWavesOfTwoImagesKeepTwoNames) {
    Folder folder;
    batchtest::disk1().writeTo(folder.root, "COPY.GKH");
    const std::string copy = folder.root.pathOf("COPY.GKH");
    const std::vector<std::string> arguments = {"--export", folder.out, folder.image, copy};

    const auto first = runWavecopy(arguments);
    const auto again = runWavecopy(arguments);

    const std::string expected = folder.lines(firstNames) + copy + "\t1\t1\tPIANO_~1.W99\n" + copy +
                                 "\t1\t3\tPIANO_~2.W99\n" + copy + "\t3\t1\tBOW-1~1.W99\n";
    EXPECT_EQ(first.output, expected);
    EXPECT_EQ(first.errors, "wavecopy: 6 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(again.output, expected);
    EXPECT_EQ(again.errors, "wavecopy: 0 files written, 6 already there, 0 failed\n");
    EXPECT_EQ(entriesOf(folder.out).size(), 6u);
    EXPECT_EQ(folder.root.readFile("out/PIANO_~1.W99"), folder.root.readFile("out/PIANO_C4.W99"));
}

}  // namespace
}  // namespace wavecopy
