#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace wavecopy::scratch {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string pathOf(const std::string& relative) const { return path_ + "/" + relative; }

    void writeFile(const std::string& relative, const std::string& bytes, mode_t mode = 0644) const;
    void makeDirectory(const std::string& relative, mode_t mode = 0755) const;
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;

  private:
    std::string path_;
};

// A directory on which the test process may mount what goes with the process: it enters a mount
// namespace of its own once (as root or through a user namespace) and makes its mounts private.
// Where "/" is no mount point (a chroot), the directory is bound onto itself for the while and that
// binding made private instead.
class PrivateMountPoint {
  public:
    explicit PrivateMountPoint(const std::string& path);
    ~PrivateMountPoint();
    PrivateMountPoint(const PrivateMountPoint&) = delete;
    PrivateMountPoint& operator=(const PrivateMountPoint&) = delete;

    // "" when the directory is ready, else why it is not.
    const std::string& failure() const { return failure_; }

  private:
    std::string path_;
    bool bound_ = false;
    std::string failure_;
};

// A tmpfs of a given size mounted on a fresh directory, a private mount point of the test process,
// so it goes with the process.
class ScratchTmpfs {
  public:
    explicit ScratchTmpfs(std::size_t bytes);
    ~ScratchTmpfs();
    ScratchTmpfs(const ScratchTmpfs&) = delete;
    ScratchTmpfs& operator=(const ScratchTmpfs&) = delete;

    // False when the host does not let this process mount; skipReason() then says why.
    bool mounted() const { return mounted_; }
    const std::string& skipReason() const { return skipReason_; }
    const std::string& path() const { return directory_.path(); }
    const ScratchDirectory& directory() const { return directory_; }

    // Makes the mounted file system read-only: a write-protected disk. Returns false on failure.
    bool remountReadOnly();
    bool remountWritable();

  private:
    ScratchDirectory directory_;
    PrivateMountPoint place_;
    std::size_t bytes_;
    bool mounted_ = false;
    std::string skipReason_;
};

// A Unix socket bound at `path`, which makes an entry of that type there; -1 when it cannot be.
// The caller closes it.
int boundSocketAt(const std::string& path);

// The number of descriptors this process holds open.
std::size_t openDescriptorCount();

}  // namespace wavecopy::scratch
