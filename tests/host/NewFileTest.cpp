// A new file appears whole or not at all, by both of its roads: the unnamed file of O_TMPFILE, and
// the hidden name taken where the file system refuses O_TMPFILE (made to refuse it here through
// the host-call seam).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "host/HostCalls.h"
#include "host/NewFile.h"
#include "host/PosixFileSystem.h"
#include "host/PosixFiles.h"
#include "support/HostScratch.h"
#include "support/RaisedCode.h"

namespace wavecopy::host {
namespace {

using scratch::ScratchDirectory;

// Every entry of a host directory but "." and "..", hidden ones included, unsorted.
std::vector<std::string> allEntries(const ScratchDirectory& directory) {
    std::vector<std::string> names;
    DIR* stream = ::opendir(directory.path().c_str());
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(stream);
    return names;
}

void writeText(dos::WritableFile& file, const std::string& bytes) {
    file.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

enum class Road { unnamed, hiddenName };

void PrintTo(Road road, std::ostream* out) {
    *out << (road == Road::unnamed ? "unnamed" : "hidden name");
}

class NewFileTest : public ::testing::TestWithParam<Road> {
  protected:
    void TearDown() override { clearInjectedFailure(); }

    std::unique_ptr<dos::WritableFile> create(const std::string& name) {
        if (GetParam() == Road::hiddenName) {
            injectFailure(HostCall::openUnnamed, EOPNOTSUPP);
        }
        auto file = createNewFile(directory_, name);
        clearInjectedFailure();
        return file;
    }

    // What the directory shows while a file is being written: nothing, or one hidden name.
    void expectNothingVisible() const {
        const std::vector<std::string> names = allEntries(drive_);
        if (GetParam() == Road::unnamed) {
            EXPECT_TRUE(names.empty());
        } else {
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0][0], '.') << names[0];
        }
    }

    ScratchDirectory drive_;
    Descriptor directory_{::open(drive_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
};

TEST_P(NewFileTest, GetsItsNameOnlyWhenClosed) {
    auto file = create("PIANO.W99");
    writeText(*file, std::string("LM8953\0\x1a\r\n", 10));
    expectNothingVisible();
    file->close();
    EXPECT_EQ(allEntries(drive_), std::vector<std::string>{"PIANO.W99"});
    EXPECT_EQ(drive_.readFile("PIANO.W99"), std::string("LM8953\0\x1a\r\n", 10));
}

TEST_P(NewFileTest, LetGoWithoutACloseLeavesNothing) {
    const std::size_t descriptors = scratch::openDescriptorCount();
    auto file = create("PIANO.W99");
    writeText(*file, "half");
    file.reset();
    EXPECT_TRUE(allEntries(drive_).empty());
    EXPECT_EQ(scratch::openDescriptorCount(), descriptors);
}

TEST_P(NewFileTest, ANamePresentAtTheCreationRefusesIt) {
    drive_.writeFile("PIANO.W99", "keep");
    ASSERT_EQ(::symlink("/nonexistent", drive_.pathOf("LINK.W99").c_str()), 0);
    EXPECT_EQ(testing::raisedCode([&] { create("PIANO.W99"); }), 75);
    EXPECT_EQ(testing::raisedCode([&] { create("LINK.W99"); }), 75);
    EXPECT_EQ(drive_.readFile("PIANO.W99"), "keep");
    EXPECT_EQ(allEntries(drive_).size(), 2u);
}

// The race the probe cannot close: another process takes the name while the wave is written.
TEST_P(NewFileTest, ANameTakenMeanwhileIsNeverReplaced) {
    auto file = create("PIANO.W99");
    writeText(*file, "new wave");
    drive_.writeFile("PIANO.W99", "made meanwhile");
    EXPECT_EQ(testing::raisedCode([&] { file->close(); }), 75);
    EXPECT_EQ(drive_.readFile("PIANO.W99"), "made meanwhile");
    EXPECT_EQ(allEntries(drive_), std::vector<std::string>{"PIANO.W99"});
    file.reset();
    EXPECT_EQ(allEntries(drive_), std::vector<std::string>{"PIANO.W99"});
}

TEST_P(NewFileTest, ARefusedWriteDiscardsTheFileAtOnce) {
    const std::size_t descriptors = scratch::openDescriptorCount();
    auto file = create("PIANO.W99");
    writeText(*file, "kept so far");
    injectFailure(HostCall::write, ENOSPC);
    EXPECT_EQ(testing::raisedCode([&] { writeText(*file, "refused"); }), 61);
    EXPECT_TRUE(allEntries(drive_).empty());
    EXPECT_EQ(scratch::openDescriptorCount(), descriptors + 1);  // the directory's own copy
    EXPECT_EQ(testing::raisedCode([&] { writeText(*file, "more"); }), 52);
    EXPECT_EQ(testing::raisedCode([&] { file->close(); }), 0);
    EXPECT_TRUE(allEntries(drive_).empty());
}

TEST_P(NewFileTest, FailuresOfTheClosingStepsLeaveNoFileOfThatName) {
    struct Case {
        HostCall call;
        int error;
        int code;
    };
    const std::vector<Case> cases{
        {HostCall::sync, EIO, 57},    {HostCall::sync, ENOSPC, 61}, {HostCall::name, ENOSPC, 67},
        {HostCall::name, EIO, 57},    {HostCall::close, EIO, 57},   {HostCall::close, EDQUOT, 61},
        {HostCall::name, EEXIST, 75},
    };
    for (const Case& c : cases) {
        auto file = create("PIANO.W99");
        writeText(*file, "data");
        injectFailure(c.call, c.error);
        EXPECT_EQ(testing::raisedCode([&] { file->close(); }), c.code) << c.error;
        file.reset();
        EXPECT_TRUE(allEntries(drive_).empty()) << c.error;
    }
}

// Only the folder's entry may not have reached the disk: the file is whole, so it keeps its name.
TEST_P(NewFileTest, AFailingSyncOfTheFolderIsRaisedWithTheWholeFileNamed) {
    auto file = create("PIANO.W99");
    writeText(*file, "whole");
    injectFailure(HostCall::sync, EIO, 1);
    EXPECT_EQ(testing::raisedCode([&] { file->close(); }), 57);
    file.reset();
    EXPECT_EQ(allEntries(drive_), std::vector<std::string>{"PIANO.W99"});
    EXPECT_EQ(drive_.readFile("PIANO.W99"), "whole");
}

TEST_P(NewFileTest, CreationFailuresGiveTheCodesOfACreate) {
    const std::vector<std::pair<int, int>> cases{{EROFS, 70},  {EACCES, 70}, {ENOSPC, 67},
                                                 {EMFILE, 67}, {ENOENT, 76}, {EIO, 57}};
    const HostCall open = GetParam() == Road::unnamed ? HostCall::openUnnamed : HostCall::openFile;
    for (const auto& [error, code] : cases) {
        injectFailure(open, error);
        EXPECT_EQ(testing::raisedCode([&] { create("PIANO.W99"); }), code) << error;
    }
    EXPECT_TRUE(allEntries(drive_).empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, NewFileTest, ::testing::Values(Road::unnamed, Road::hiddenName),
                         [](const auto& info) {
                             return info.param == Road::unnamed ? "Unnamed" : "HiddenName";
                         });

int markerPipe = -1;

// A handler someone installed before the file was made: it must still see the signal.
void earlierHandler(int signal) {
    [[maybe_unused]] const ssize_t written = ::write(markerPipe, "seen", 4);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// A child writes a file by the hidden name and is ended by a signal on the way; the file goes with
// it, and the signal still takes its earlier course: the default ending, or a handler installed
// before (which here notes it in a pipe, then ends by the default).
TEST(HiddenNewFile, EndingSignalsRemoveItAndTakeTheirCourse) {
    for (const bool earlierHandlerInstalled : {false, true}) {
        for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
            SCOPED_TRACE(std::string(strsignal(signal)) +
                         (earlierHandlerInstalled ? ", handled before" : ""));
            ScratchDirectory drive;
            int marker[2];
            ASSERT_EQ(::pipe(marker), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(marker[0]);
                markerPipe = marker[1];
                if (earlierHandlerInstalled) {
                    ::signal(signal, earlierHandler);
                }
                const Descriptor directory(
                    ::open(drive.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                injectFailure(HostCall::openUnnamed, EOPNOTSUPP);
                auto file = createNewFile(directory, "LONG.W99");
                writeText(*file, std::string(4096, 'x'));
                if (allEntries(drive).size() != 1) {
                    ::_exit(3);
                }
                ::raise(signal);
                ::_exit(4);
            }
            ::close(marker[1]);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            char seen[8] = {};
            const ssize_t got = ::read(marker[0], seen, sizeof seen);
            ::close(marker[0]);
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(got, earlierHandlerInstalled ? 4 : 0);
            EXPECT_TRUE(allEntries(drive).empty());
        }
    }
}

TEST(HiddenNewFile, SignalsAreGivenBackOnceTheFileIsNamed) {
    ScratchDirectory drive;
    const Descriptor directory(::open(drive.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    injectFailure(HostCall::openUnnamed, EOPNOTSUPP);
    auto file = createNewFile(directory, "DONE.W99");
    struct sigaction during {};
    ::sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    file->close();
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    EXPECT_EQ(allEntries(drive), std::vector<std::string>{"DONE.W99"});
    clearInjectedFailure();
}

// A file size limit makes write refuse with EFBIG (SIGXFSZ ignored, as the program does): the
// child reports the code it saw, and the file the limit cut short is gone.
TEST(NewFileLimits, FileSizeLimitIsADiskFullAndLeavesNoFile) {
    scratch::ScratchDirectory drive;
    constexpr rlim_t limit = 1000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        PosixFileSystem fileSystem({{'B', drive.path()}});
        int code = 0;
        try {
            auto file = fileSystem.createOutput("B:\\BIG.W99");
            const std::string block(512, 'z');
            for (int i = 0; i < 4; ++i) {
                file->write(reinterpret_cast<const unsigned char*>(block.data()), block.size());
            }
        } catch (const RuntimeError& error) {
            code = error.errorCode;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 61);
    EXPECT_FALSE(drive.exists("BIG.W99"));
}

}  // namespace
}  // namespace wavecopy::host
