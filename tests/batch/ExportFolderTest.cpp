// Files written together into one folder: each whole or not there, the folder synced once, and a
// file that fails fails alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "batch/ExportFolder.h"
#include "files/HostCalls.h"
#include "files/PosixHostPaths.h"
#include "support/HostScratch.h"

namespace wavecopy {
namespace {

using scratch::ScratchDirectory;

ExportFolder::NewFile fileOf(const std::string& name) {
    return {name, FileContent::held(ExportFolder::Bytes(name.begin(), name.end()))};
}

TEST(ExportFolderWriteAll, EachFileWholeOrNotThereAndTheFolderSyncedOnce) {
    ScratchDirectory root;
    host::PosixHostPaths paths;
    ExportFolder folder(paths.openFolder(root.path()), "");
    const std::vector<ExportFolder::NewFile> files = {fileOf("ONE.WAV"), fileOf("TWO.WAV"),
                                                      fileOf("THREE.WAV")};

    host::resetCallCounts();
    // The second file's bytes are refused, as by a full disk.
    host::injectFailure(host::HostCall::write, ENOSPC, 1);
    const std::vector<std::optional<RuntimeError>> failures = folder.writeAll(files);
    host::clearInjectedFailure();

    ASSERT_EQ(failures.size(), 3u);
    EXPECT_FALSE(failures[0]);
    ASSERT_TRUE(failures[1]);
    EXPECT_EQ(failures[1]->hostError, ENOSPC);
    EXPECT_FALSE(failures[2]);
    EXPECT_EQ(batchtest::entriesOf(root.path()), (std::set<std::string>{"ONE.WAV", "THREE.WAV"}));
    EXPECT_EQ(root.readFile("ONE.WAV"), "ONE.WAV");
    EXPECT_EQ(root.readFile("THREE.WAV"), "THREE.WAV");
    // Each file written is synced, and the folder once for both names.
    EXPECT_EQ(host::callCount(host::HostCall::sync), 3u);
}

TEST(ExportFolderWriteAll, ANameTakenMeanwhileFailsThatFileAndNoOther) {
    ScratchDirectory root;
    host::PosixHostPaths paths;
    ExportFolder folder(paths.openFolder(root.path()), "");
    root.writeFile("TWO.WAV", "made meanwhile");

    const std::vector<std::optional<RuntimeError>> failures =
        folder.writeAll({fileOf("ONE.WAV"), fileOf("TWO.WAV")});

    EXPECT_FALSE(failures[0]);
    ASSERT_TRUE(failures[1]);
    EXPECT_EQ(failures[1]->hostError, EEXIST);
    EXPECT_EQ(root.readFile("ONE.WAV"), "ONE.WAV");
    EXPECT_EQ(root.readFile("TWO.WAV"), "made meanwhile");
}

// Bytes made piece by piece, as a SoundFont's are: a file an earlier run left is taken as it is
// when it holds exactly them, compared as they come, and passed by when any piece differs, even
// the last, or when it is longer.
TEST(ExportFolderClaims, MadeBytesAreComparedPieceByPieceWithAnEarlierFile) {
    const std::string wanted(200000, 'a');
    const auto madeInPieces = [&wanted] {
        FileContent content;
        content.size = wanted.size();
        content.make = [&wanted](const FileContent::Piece& piece) {
            for (std::size_t at = 0; at < wanted.size(); at += 7000) {
                const std::size_t count = std::min<std::size_t>(7000, wanted.size() - at);
                piece(reinterpret_cast<const unsigned char*>(wanted.data()) + at, count);
            }
        };
        return content;
    };
    struct Case {
        std::string held;
        bool taken;
    };
    const std::vector<Case> cases{{wanted, true},
                                  {std::string(199999, 'a') + "b", false},
                                  {"b" + std::string(199999, 'a'), false},
                                  {wanted + "a", false}};
    for (const Case& each : cases) {
        ScratchDirectory root;
        root.writeFile("WAVE.SF2", each.held);
        host::PosixHostPaths paths;
        ExportFolder folder(paths.openFolder(root.path()), "");
        const std::optional<OutputNames::Claim> claim =
            folder.claimNamed("WAVE", ".SF2", madeInPieces());
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->heldBefore, each.taken);
        EXPECT_EQ(claim->name, each.taken ? "WAVE.SF2" : "WAVE~1.SF2");
    }
}

}  // namespace
}  // namespace wavecopy
