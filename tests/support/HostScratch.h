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

// Enters a mount namespace of this process's own, once (as root or through a user namespace), so
// that what the tests mount goes with the process; returns "" or why it could not.
const std::string& privateMountNamespace();

// A tmpfs of a given size mounted on a fresh directory, inside a private mount namespace of the
// test process (entered once, as root or through a user namespace), so it goes with the process.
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
