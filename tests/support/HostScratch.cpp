#include "support/HostScratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wavecopy::scratch {

namespace {

// The stream buffers the short text and hands it over in one write as it closes, which suits the
// id maps, as the kernel accepts only a single write to them.
void writeProcFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// This process's own mount namespace, entered once (as root, or as root of a user namespace of its
// own). Its mounts are all made private where "/" is a mount point; where it is not (a chroot), no
// mount can be changed wholesale, and each place a test mounts on is made private by itself.
struct OwnMountNamespace {
    std::string failure;  // "" once entered
    bool everyMountPrivate = false;
};

const OwnMountNamespace& ownMountNamespace() {
    static const OwnMountNamespace entered = [] {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWNS) != 0) {
            const int asRoot = errno;
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                return OwnMountNamespace{std::string("cannot enter a mount namespace: ") +
                                         std::strerror(asRoot) +
                                         ", and no user namespace: " + std::strerror(errno)};
            }
            writeProcFile("/proc/self/setgroups", "deny");
            writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
            return OwnMountNamespace{"", true};
        }
        if (errno == EINVAL) {
            return OwnMountNamespace{};  // "/" is no mount point
        }
        return OwnMountNamespace{std::string("cannot make the mounts private: ") +
                                 std::strerror(errno)};
    }();
    return entered;
}

}  // namespace

PrivateMountPoint::PrivateMountPoint(const std::string& path) : path_(path) {
    const OwnMountNamespace& own = ownMountNamespace();
    if (!own.failure.empty() || own.everyMountPrivate) {
        failure_ = own.failure;
        return;
    }
    // The binding itself shows in the mount namespace this process came from, as every mount under
    // a shared one does there; made private, it keeps what is mounted on it, and its unmounting
    // takes it away there too.
    if (::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        failure_ = "cannot bind " + path_ + " onto itself: " + std::strerror(errno);
        return;
    }
    bound_ = true;
    if (::mount(nullptr, path_.c_str(), nullptr, MS_PRIVATE, nullptr) != 0) {
        failure_ = "cannot make the binding of " + path_ + " private: " + std::strerror(errno);
    }
}

PrivateMountPoint::~PrivateMountPoint() {
    if (bound_ && ::umount2(path_.c_str(), 0) != 0) {
        ::umount2(path_.c_str(), MNT_DETACH);
    }
}

ScratchDirectory::ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR gives /tmp. mkdtemp replaces the X's in place, so `pattern` holds
    // the real path afterwards.
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wavecopy-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::writeFile(const std::string& relative, const std::string& bytes,
                                 mode_t mode) const {
    const std::string full = pathOf(relative);
    {
        // The block closes the stream, and so writes out its buffer, before the mode is set; chmod
        // then gives exactly `mode`, whatever the umask.
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::runtime_error("cannot write " + full);
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ::chmod(full.c_str(), mode);
}

void ScratchDirectory::makeDirectory(const std::string& relative, mode_t mode) const {
    const std::string full = pathOf(relative);
    // mkdir applies the umask, so 0777 under a umask of 022 would give 0755; the chmod below
    // restores the bits asked for.
    if (::mkdir(full.c_str(), mode) != 0) {
        throw std::runtime_error("cannot make " + full);
    }
    ::chmod(full.c_str(), mode);
}

// A file that cannot be opened reads as an empty string, so exists() is needed to tell a missing
// file from an empty one.
std::string ScratchDirectory::readFile(const std::string& relative) const {
    std::ifstream in(pathOf(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool ScratchDirectory::exists(const std::string& relative) const {
    struct stat status {};
    // lstat does not follow links, so a symbolic link counts even when its target is gone.
    return ::lstat(pathOf(relative).c_str(), &status) == 0;
}

ScratchTmpfs::ScratchTmpfs(std::size_t bytes) : place_(directory_.path()), bytes_(bytes) {
    skipReason_ = place_.failure();
    if (!skipReason_.empty()) {
        return;
    }
    const std::string options = "size=" + std::to_string(bytes_) + ",mode=0755";
    if (::mount("tmpfs", path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
        skipReason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

ScratchTmpfs::~ScratchTmpfs() {
    if (mounted_) {
        ::umount2(path().c_str(), MNT_DETACH);
    }
}

// False when the kernel refuses, for example while a file on the mount is open for writing.
bool ScratchTmpfs::remountReadOnly() {
    const std::string options = "size=" + std::to_string(bytes_);
    return ::mount("tmpfs", path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()) == 0;
}

bool ScratchTmpfs::remountWritable() {
    const std::string options = "size=" + std::to_string(bytes_);
    // Leaving out MS_RDONLY is what makes the mount writable again, as a remount sets the flags
    // anew.
    return ::mount("tmpfs", path().c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}

int boundSocketAt(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for a closing NUL, which copy() does not write; it comes from the zeroed
    // address.
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    path.copy(address.sun_path, path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 &&
        ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    // The caller owns the descriptor and has to close it.
    return socket;
}

std::size_t openDescriptorCount() {
    std::size_t count = 0;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr) {
        return 0;
    }
    while (const dirent* entry = ::readdir(descriptors)) {
        // Skips "." and "..". With descriptors 0, 1 and 2 open, the listing shows those and its
        // own, 4 entries, and the result is 3.
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(descriptors);
    return count - 1;  // the descriptor of the listing itself
}

}  // namespace wavecopy::scratch
