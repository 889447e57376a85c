// Files written together into one folder: each whole or not there, the folder synced once, and a
// file that fails fails alone.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wavecopy
