#pragma once

#include <sys/types.h>

#include <atomic>

namespace wavecopy::host {

// What a file system refused when a new file was given its name, found by trying at its first file
// and kept for the process, so that the later files go straight to the naming that works there.
// A refusal kept for a device number that a later mount takes over costs that file system only its
// better naming: every naming is as safe as the others.
// The batch run's workers find and read them at once.
struct NamingRefusals {
    std::atomic<bool> noReplaceRename = false;  // renameat2 with RENAME_NOREPLACE (FUSE: EINVAL)
    std::atomic<bool> links = false;            // a second name for a file (FAT: EPERM)
};

// The refusals found so far on the file system of device number `device`; all false at first. The
// reference stays good until forgetNamingRefusals().
NamingRefusals& namingRefusalsOf(dev_t device);

// Forgets every refusal found; tests only.
void forgetNamingRefusals();

}  // namespace wavecopy::host
