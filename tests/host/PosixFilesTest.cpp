/*
 * Pushes output past the room the host gives it and checks that RuntimeError code 61 results, once
 * from a full device and once from a file size limit. The first test hands a raw descriptor to a
 * PosixWritableFile. The second goes through PosixFileSystem in a forked child, which passes the
 * code back as its exit status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/RuntimeError.h"
#include "host/PosixFileSystem.h"
#include "host/PosixFiles.h"
#include "support/HostScratch.h"

namespace wavecopy::host {
namespace {

using namespace dos;

TEST(PosixWritableFileTest, DeviceWithoutRoomIsADiskFullAndTheFileIsClosed) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        GTEST_SKIP() << "/dev/full cannot be opened: " << std::strerror(errno);
    }
    PosixWritableFile file{Descriptor(fd)};
    const unsigned char bytes[512] = {};
    std::int16_t code = 0;
    try {
        file.write(bytes, sizeof bytes);
    } catch (const RuntimeError& error) {
        code = error.errorCode;
    }
    // The file object is still in scope here, so the failed write itself must have closed the
    // descriptor, not the destructor.
    EXPECT_EQ(code, 61);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

// A file size limit makes write refuse with EFBIG (SIGXFSZ ignored, as the program does): the
// child reports the code it saw and leaves the bytes the limit allowed.
TEST(PosixWritableFileTest, FileSizeLimitIsADiskFull) {
    // Made before the fork so that both processes know the path. The child leaves by _exit, which
    // skips this destructor, so the directory is still there for the parent.
    scratch::ScratchDirectory drive;
    constexpr rlim_t limit = 1000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Lowered in the child alone, since the limit holds for a whole process.
        const rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        PosixFileSystem fileSystem({{'B', drive.path()}});
        int code = 0;
        try {
            auto file = fileSystem.createOutput("B:\\BIG.W99");
            const std::string block(512, 'z');
            // Four blocks make 2048 bytes, well over the 1000 allowed.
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
    EXPECT_EQ(drive.readFile("BIG.W99"), std::string(limit, 'z'));
}

}  // namespace
}  // namespace wavecopy::host
