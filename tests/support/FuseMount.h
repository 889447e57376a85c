#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "support/HostScratch.h"
#include "support/NeededTool.h"

namespace wavecopy::scratch {

// A FUSE file system mounted on a fresh directory for one test, in the test process's own mount
// namespace, and unmounted by `fusermount -u` when it goes. Its server runs in the foreground as a
// child of the test and ends with it.
//
// - fatImage: a FAT image made by mkfs.fat and served by fusefat (rw+): no O_TMPFILE, no
//   RENAME_NOREPLACE, no links, names without regard to case, and a full disk refused as EPERM.
// - bindfs: a scratch directory bound by bindfs: no O_TMPFILE, no RENAME_NOREPLACE, but links.
class ScratchFuseMount {
  public:
    enum class Kind { fatImage, bindfs };

    // `kilobytes` is the size of the FAT image (1440: a 3.5" floppy); bindfs ignores it.
    explicit ScratchFuseMount(Kind kind, std::size_t kilobytes = 1440);
    ~ScratchFuseMount();
    ScratchFuseMount(const ScratchFuseMount&) = delete;
    ScratchFuseMount& operator=(const ScratchFuseMount&) = delete;

    // False when /dev/fuse or a tool is missing or the mount failed; skipReason() then says why,
    // and toolMissing() whether a tool is what is missing.
    bool mounted() const { return mounted_; }
    const std::string& skipReason() const { return skipReason_; }
    bool toolMissing() const { return toolMissing_; }
    const std::string& path() const { return mountPoint_.path(); }
    const ScratchDirectory& directory() const { return mountPoint_; }

    // Writes zeros to a new file of that name until the file system takes no more: a full disk.
    void fill(const std::string& name) const;

    // Unmounts now and waits for the server to end. For a FAT image, then checks it with
    // `fsck.fat -n`: "" when it is clean, else what fsck.fat said.
    std::string unmountAndCheck();

  private:
    void mount(Kind kind, std::size_t kilobytes);
    void unmount();

    ScratchDirectory work_;  // the image, or the directory bindfs binds
    ScratchDirectory mountPoint_;
    std::optional<PrivateMountPoint> place_;
    std::string image_;
    pid_t server_ = -1;
    bool mounted_ = false;
    bool toolMissing_ = false;
    std::string skipReason_;
};

inline const char* kindName(ScratchFuseMount::Kind kind) {
    return kind == ScratchFuseMount::Kind::fatImage ? "FatImage" : "Bindfs";
}

}  // namespace wavecopy::scratch

// Ends a test whose mount could not be made: skipped, or failed under CI when a tool is missing.
#define WAVECOPY_SKIP_UNMOUNTED(mount)                            \
    do {                                                          \
        if ((mount).toolMissing()) {                              \
            WAVECOPY_SKIP_FOR_MISSING_TOOL((mount).skipReason()); \
        }                                                         \
        GTEST_SKIP() << (mount).skipReason();                     \
    } while (false)
