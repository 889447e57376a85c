// A new file appears whole or not at all, by each of its roads: the unnamed file of O_TMPFILE, and
// the hidden name taken where the file system refuses O_TMPFILE (made to refuse it here through
// the host-call seam), named by RENAME_NOREPLACE, by a second name, or onto a placeholder of its
// own (the file system known to refuse the namings before).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "files/HostCalls.h"
#include "files/NamingRefusals.h"
#include "files/NewFile.h"
#include "files/PosixFileSystem.h"
#include "files/PosixFiles.h"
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

enum class Road { unnamed, hiddenName, secondName, placeholder };

const char* roadName(Road road) {
    switch (road) {
        case Road::unnamed:
            return "Unnamed";
        case Road::hiddenName:
            return "HiddenName";
        case Road::secondName:
            return "SecondName";
        case Road::placeholder:
            return "Placeholder";
    }
    return "";
}

void PrintTo(Road road, std::ostream* out) {
    *out << roadName(road);
}

dev_t deviceOf(const ScratchDirectory& directory) {
    struct stat status {};
    ::stat(directory.path().c_str(), &status);
    return status.st_dev;
}

class NewFileTest : public ::testing::TestWithParam<Road> {
  protected:
    void SetUp() override {
        NamingRefusals& refusals = namingRefusalsOf(deviceOf(drive_));
        refusals.noReplaceRename =
            GetParam() == Road::secondName || GetParam() == Road::placeholder;
        refusals.links = GetParam() == Road::placeholder;
    }
    void TearDown() override {
        clearInjectedFailure();
        forgetNamingRefusals();
    }

    std::unique_ptr<dos::WritableFile> create(const std::string& name) {
        if (GetParam() != Road::unnamed) {
            injectFailure(HostCall::openUnnamed, EOPNOTSUPP);
        }
        auto file = createNewFile(directory_, name);
        clearInjectedFailure();
        return file;
    }

    // The call that gives the file its name on this road.
    HostCall naming() const {
        switch (GetParam()) {
            case Road::secondName:
                return HostCall::link;
            case Road::placeholder:
                return HostCall::replace;
            default:
                return HostCall::name;
        }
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
    std::shared_ptr<const Descriptor> directory_ = std::make_shared<const Descriptor>(
        ::open(drive_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

// A name taken before the creation refuses the naming: the file is written and let go, and the
// entry of that name, a dangling link too, stays as it was.
TEST_P(NewFileTest, ANameTakenBeforeTheCreationIsNeverReplaced) {
    drive_.writeFile("PIANO.W99", "keep");
    ASSERT_EQ(::symlink("/nonexistent", drive_.pathOf("LINK.W99").c_str()), 0);
    for (const std::string name : {"PIANO.W99", "LINK.W99"}) {
        auto file = create(name);
        writeText(*file, "new bytes");
        EXPECT_EQ(testing::raisedCode([&] { file->close(); }), 75) << name;
    }
    EXPECT_EQ(drive_.readFile("PIANO.W99"), "keep");
    EXPECT_EQ(allEntries(drive_).size(), 2u);
}

// The race the probe cannot close: another process takes the name while the wave is written.
// An empty file made meanwhile looks like the placeholder of that road: it is not replaced either.
TEST_P(NewFileTest, ANameTakenMeanwhileIsNeverReplaced) {
    for (const std::string made : {"made meanwhile", ""}) {
        auto file = create("PIANO.W99");
        writeText(*file, "new wave");
        drive_.writeFile("PIANO.W99", made);
        EXPECT_EQ(testing::raisedCode([&] { file->close(); }), 75);
        EXPECT_EQ(drive_.readFile("PIANO.W99"), made);
        EXPECT_EQ(allEntries(drive_), std::vector<std::string>{"PIANO.W99"});
        file.reset();
        EXPECT_EQ(allEntries(drive_), std::vector<std::string>{"PIANO.W99"});
        ASSERT_EQ(::unlink(drive_.pathOf("PIANO.W99").c_str()), 0);
    }
}

TEST_P(NewFileTest, ARefusedWriteDiscardsTheFileAtOnce) {
    const std::size_t descriptors = scratch::openDescriptorCount();
    auto file = create("PIANO.W99");
    writeText(*file, "kept so far");
    injectFailure(HostCall::write, ENOSPC);
    EXPECT_EQ(testing::raisedCode([&] { writeText(*file, "refused"); }), 61);
    EXPECT_TRUE(allEntries(drive_).empty());
    EXPECT_EQ(scratch::openDescriptorCount(), descriptors);  // the directory is shared, not copied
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
        {HostCall::sync, EIO, 57}, {HostCall::sync, ENOSPC, 61}, {naming(), ENOSPC, 67},
        {naming(), EIO, 57},       {HostCall::close, EIO, 57},   {HostCall::close, EDQUOT, 61},
        {naming(), EEXIST, 75},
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

INSTANTIATE_TEST_SUITE_P(Roads, NewFileTest,
                         ::testing::Values(Road::unnamed, Road::hiddenName, Road::secondName,
                                           Road::placeholder),
                         [](const auto& info) { return std::string(roadName(info.param)); });

// The placeholder is made at the close, after the whole file: a refusal of it, or of the look at
// it, leaves neither it nor the hidden file.
TEST(PlaceholderNewFile, RefusedPlaceholderStepsLeaveNothing) {
    const std::vector<std::pair<HostCall, int>> cases{
        {HostCall::openFile, EIO}, {HostCall::openFile, EEXIST}, {HostCall::statEntry, EIO}};
    for (const auto& [call, error] : cases) {
        ScratchDirectory drive;
        const auto directory = std::make_shared<const Descriptor>(
            ::open(drive.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        NamingRefusals& refusals = namingRefusalsOf(deviceOf(drive));
        refusals.noReplaceRename = refusals.links = true;
        injectFailure(HostCall::openUnnamed, EOPNOTSUPP);
        auto file = createNewFile(directory, "PIANO.W99");
        writeText(*file, "whole");
        // The stat of the directory that finds its file system comes first.
        injectFailure(call, error, call == HostCall::statEntry ? 1 : 0);
        const RuntimeError failure = testing::raisedError([&] { file->close(); });
        EXPECT_EQ(failure.hostError, error) << error;
        file.reset();
        EXPECT_TRUE(allEntries(drive).empty()) << error;
        clearInjectedFailure();
        forgetNamingRefusals();
    }
}

// The namings are tried in turn at the first file, and what the file system refused is kept: the
// second file goes straight to the naming that worked. A failure that is no refusal of the naming
// itself teaches nothing.
TEST(NamingRoads, ARefusalFoundAtTheFirstFileIsKeptForTheNext) {
    ScratchDirectory drive;
    const auto directory = std::make_shared<const Descriptor>(
        ::open(drive.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto write = [&](const std::string& name) {
        injectFailure(HostCall::openUnnamed, EOPNOTSUPP);
        auto file = createNewFile(directory, name);
        writeText(*file, name);
        return file;
    };

    auto failing = write("ZERO.W99");
    injectFailure(HostCall::name, EIO);
    EXPECT_EQ(testing::raisedCode([&] { failing->close(); }), 57);

    auto first = write("FIRST.W99");
    injectFailure(HostCall::name, EINVAL);
    injectFailure(HostCall::link, EPERM);
    resetCallCounts();
    first->close();
    EXPECT_EQ(callCount(HostCall::name), 1u);
    EXPECT_EQ(callCount(HostCall::link), 1u);
    EXPECT_EQ(callCount(HostCall::replace), 1u);

    auto second = write("SECOND.W99");
    resetCallCounts();
    second->close();
    EXPECT_EQ(callCount(HostCall::name), 0u);
    EXPECT_EQ(callCount(HostCall::link), 0u);
    EXPECT_EQ(callCount(HostCall::replace), 1u);

    std::vector<std::string> names = allEntries(drive);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FIRST.W99", "SECOND.W99"}));
    EXPECT_EQ(drive.readFile("SECOND.W99"), "SECOND.W99");
    clearInjectedFailure();
    forgetNamingRefusals();
}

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
        for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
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
                const auto directory = std::make_shared<const Descriptor>(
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
    const auto directory = std::make_shared<const Descriptor>(
        ::open(drive.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
