#include "support/FuseMount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "support/NeededTool.h"

namespace wavecopy::scratch {

namespace {

// Starts the program with standard input, output and error on /dev/null; it is ended when the
// test process ends.
pid_t start(const std::vector<std::string>& command) {
    const pid_t child = ::fork();
    // The parent returns here, with the child's id or with -1 when fork failed; everything below
    // runs in the child.
    if (child != 0) {
        return child;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int nowhere = ::open("/dev/null", O_RDWR);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        ::dup2(nowhere, fd);
    }
    // The pointers borrow the strings of `command`, which outlive the call to execv. execv does
    // not search PATH, so the first string must be a full path, and it needs the null pointer at
    // the end. If it fails, the child exits with 127.
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The exit status of a program run to its end, -1 when it did not exit.
int run(const std::vector<std::string>& command) {
    const pid_t child = start(command);
    int status = 0;
    // The test for a failed fork comes first because waitpid(-1) would wait for any child, and so
    // could reap a running server.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// fuse's fusermount, or fuse3's.
std::string fusermount() {
    const std::string two = programPath("fusermount");
    return two.empty() ? programPath("fusermount3") : two;
}

// A mount point reports the device of the file system mounted on it. 0 stands for a path that
// cannot be examined.
dev_t deviceOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

}  // namespace

ScratchFuseMount::ScratchFuseMount(Kind kind, std::size_t kilobytes) {
    mount(kind, kilobytes);
}

ScratchFuseMount::~ScratchFuseMount() {
    unmount();
}

void ScratchFuseMount::mount(Kind kind, std::size_t kilobytes) {
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        skipReason_ = std::string("no /dev/fuse: ") + std::strerror(errno);
        return;
    }
    ::close(fuse);
    using Tool = std::pair<std::string, std::string>;  // the program, and its Debian package
    const std::vector<Tool> tools = kind == Kind::fatImage
                                        ? std::vector<Tool>{{"fusefat", "fusefat"},
                                                            {"mkfs.fat", "dosfstools"},
                                                            {"fsck.fat", "dosfstools"}}
                                        : std::vector<Tool>{{"bindfs", "bindfs"}};
    std::vector<std::string> found;
    for (const auto& [tool, package] : tools) {
        found.push_back(programPath(tool));
        if (found.back().empty()) {
            skipReason_ = missingTool(tool, package);
            toolMissing_ = true;
            return;
        }
    }
    if (fusermount().empty()) {
        skipReason_ = missingTool("fusermount3", "fuse3");
        toolMissing_ = true;
        return;
    }
    place_.emplace(path());
    if (!place_->failure().empty()) {
        skipReason_ = place_->failure();
        return;
    }

    std::vector<std::string> server;
    if (kind == Kind::fatImage) {
        image_ = work_.pathOf("floppy.img");
        if (run({found[1], "-C", image_, std::to_string(kilobytes)}) != 0) {
            skipReason_ = "mkfs.fat could not make " + image_;
            return;
        }
        server = {found[0], "-f", "-o", "rw+", image_, path()};
    } else {
        server = {found[0], "-f", work_.path(), path()};
    }
    const dev_t before = deviceOf(path());
    server_ = start(server);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (deviceOf(path()) == before) {
        int status = 0;
        if (::waitpid(server_, &status, WNOHANG) == server_) {
            server_ = -1;
            skipReason_ = server[0] + " ended without mounting " + path();
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            skipReason_ = server[0] + " did not mount " + path() + " in time";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    mounted_ = true;
}

void ScratchFuseMount::fill(const std::string& name) const {
    // O_EXCL demands a new name. When the file cannot be opened, nothing is written.
    const int file = ::open(mountPoint_.pathOf(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const std::vector<char> zeros(64 * 1024, 0);
    // A short write still counts as progress; the loop ends when a write fails or takes nothing.
    while (file >= 0 && ::write(file, zeros.data(), zeros.size()) > 0) {
    }
    if (file >= 0) {
        ::close(file);
    }
}

void ScratchFuseMount::unmount() {
    // A plain unmount is refused while something still uses the mount; -z then detaches it at once
    // and leaves the rest until it is no longer busy.
    if (mounted_ && run({fusermount(), "-u", path()}) != 0) {
        run({fusermount(), "-u", "-z", path()});
    }
    mounted_ = false;
    if (server_ < 0) {
        return;
    }
    // The server writes out what it keeps (fusefat: its FAT) as it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // 0 means the server is still running. After ten seconds it is killed and then reaped, so no
    // child is left behind.
    while (::waitpid(server_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server_ = -1;
}

std::string ScratchFuseMount::unmountAndCheck() {
    unmount();
    if (image_.empty()) {
        return "";
    }
    const std::string command = programPath("fsck.fat") + " -n " + image_ + " 2>&1";
    std::FILE* check = ::popen(command.c_str(), "r");
    if (check == nullptr) {
        return "fsck.fat did not run";
    }
    std::string said;
    char buffer[512];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, check)) {
        said.append(buffer, got);
    }
    return ::pclose(check) == 0 ? "" : said;
}

}  // namespace wavecopy::scratch
