#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "files/HostCalls.h"
#include "files/PosixHostPaths.h"
#include "support/HostScratch.h"
#include "support/RaisedCode.h"

namespace wavecopy::host {
namespace {

using scratch::ScratchDirectory;

std::string asText(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The host's errno of the failure a call raises, 0 when it raises none.
template <typename Call>
int raisedHostError(Call&& call) {
    return testing::raisedError(call).hostError;
}

TEST(PosixHostPaths, ReadsWhatIsAskedForWhereItIsAskedFor) {
    ScratchDirectory folder;
    folder.writeFile("IMAGE.GKH", "TDDF and the rest");
    PosixHostPaths paths;
    const std::unique_ptr<dos::ReadableFile> image = paths.openImage(folder.pathOf("IMAGE.GKH"));
    EXPECT_EQ(image->size(), 17u);
    resetCallCounts();

    std::vector<unsigned char> bytes(8);
    ASSERT_EQ(image->readAt(5, bytes.data(), 3), 3u);
    EXPECT_EQ(asText({bytes.begin(), bytes.begin() + 3}), "and");
    EXPECT_EQ(image->readAt(13, bytes.data(), 8), 4u);
    EXPECT_EQ(asText({bytes.begin(), bytes.begin() + 4}), "rest");
    EXPECT_EQ(callCount(HostCall::read), 2u);
}

TEST(PosixHostPaths, FailuresCarryTheHostsReason) {
    ScratchDirectory folder;
    folder.makeDirectory("FOLDER.GKH");
    folder.writeFile("IMAGE.GKH", "bytes");
    folder.writeFile("plain", "");
    PosixHostPaths paths;

    EXPECT_EQ(raisedHostError([&] { paths.openImage(folder.pathOf("GONE.GKH")); }), ENOENT);
    EXPECT_EQ(raisedHostError([&] { paths.openImage(folder.pathOf("FOLDER.GKH")); }), EISDIR);
    const std::unique_ptr<dos::ReadableFile> image = paths.openImage(folder.pathOf("IMAGE.GKH"));
    unsigned char byte = 0;
    injectFailure(HostCall::read, EIO);
    EXPECT_EQ(raisedHostError([&] { image->readAt(0, &byte, 1); }), EIO);
    clearInjectedFailure();
    EXPECT_EQ(raisedHostError([&] { paths.openFolder(folder.pathOf("gone")); }), ENOENT);
    EXPECT_EQ(raisedHostError([&] { paths.openFolder(folder.pathOf("plain")); }), ENOTDIR);
}

// A FIFO (without a writer), a character device and a socket are no images: the open refuses them
// by their own reason and does not wait.
TEST(PosixHostPaths, AnythingButARegularFileIsRefused) {
    ScratchDirectory folder;
    ASSERT_EQ(::mkfifo(folder.pathOf("PIPE.GKH").c_str(), 0644), 0);
    const std::string socketPath = folder.pathOf("SOCKET.GKH");
    const int listener = scratch::boundSocketAt(socketPath);
    ASSERT_GE(listener, 0);
    PosixHostPaths paths;

    for (const std::string& path :
         {folder.pathOf("PIPE.GKH"), std::string("/dev/null"), socketPath}) {
        const RuntimeError opened = testing::raisedError([&] { paths.openImage(path); });
        EXPECT_STREQ(opened.hostReason, "not a regular file") << path;
        EXPECT_EQ(opened.hostError, 0) << path;
    }
    ::close(listener);
}

TEST(PosixHostPaths, FolderNamesEveryEntryAndCreatesWithoutReplacing) {
    ScratchDirectory folder;
    folder.makeDirectory("out");
    folder.writeFile("out/sine.w99", "old");
    folder.writeFile("out/.hidden", "");
    folder.makeDirectory("out/SUB");
    PosixHostPaths paths;
    const auto out = paths.openFolder(folder.pathOf("out"));

    std::vector<std::string> names = out->entryNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "SUB", "sine.w99"}));

    const auto taken = out->createNew("sine.w99");
    taken->write(reinterpret_cast<const unsigned char*>("x"), 1);
    EXPECT_EQ(raisedHostError([&] { taken->close(); }), EEXIST);
    const auto file = out->createNew("SINE.W99");
    file->write(reinterpret_cast<const unsigned char*>("new"), 3);
    EXPECT_FALSE(folder.exists("out/SINE.W99"));
    file->close();
    EXPECT_EQ(folder.readFile("out/SINE.W99"), "new");
    EXPECT_EQ(folder.readFile("out/sine.w99"), "old");
}

// Files named together: each synced and named as any new file, the folder synced once for them
// by syncNames, and a name taken still refused.
TEST(PosixHostPaths, FilesNamedTogetherSyncTheFolderOnceForAll) {
    ScratchDirectory folder;
    folder.makeDirectory("out");
    folder.writeFile("out/TAKEN.WAV", "old");
    PosixHostPaths paths;
    const auto out = paths.openFolder(folder.pathOf("out"));

    resetCallCounts();
    for (const std::string name : {"ONE.WAV", "TWO.WAV", "THREE.WAV"}) {
        const auto file = out->createNewNamedUnsynced(name);
        file->write(reinterpret_cast<const unsigned char*>(name.data()), name.size());
        file->close();
        EXPECT_EQ(folder.readFile("out/" + name), name);
    }
    EXPECT_EQ(callCount(HostCall::sync), 3u);
    out->syncNames();
    EXPECT_EQ(callCount(HostCall::sync), 4u);

    const auto taken = out->createNewNamedUnsynced("TAKEN.WAV");
    taken->write(reinterpret_cast<const unsigned char*>("x"), 1);
    EXPECT_EQ(raisedHostError([&] { taken->close(); }), EEXIST);
    EXPECT_EQ(folder.readFile("out/TAKEN.WAV"), "old");

    resetCallCounts();
    const auto alone = out->createNew("ALONE.WAV");
    alone->close();
    EXPECT_EQ(callCount(HostCall::sync), 2u);  // the file, then the folder
}

}  // namespace
}  // namespace wavecopy::host
