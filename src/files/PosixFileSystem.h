#pragma once

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "dos/FileSystem.h"

namespace wavecopy::host {

// The host's directories as DOS drives. Each drive letter names a host directory, the drive's root,
// and every drive's current directory is its root. A completed path is resolved below the root one
// component at a time, each name looked up among the directory's visible entries without regard to
// case (the upper-case name itself first, with one stat; else one read of the directory for the
// first in search order that differs only in case), and each step opened with O_NOFOLLOW: no path
// leaves the root, no symbolic link is followed, and the host never sees a name as the user typed
// it. A listing reads the directory once and stats only the entries whose names match, so folders
// of any size cost what reading them costs.
//
// Visible entries are regular files and directories whose upper-cased name is an 8.3 name of
// characters that completion accepts; symbolic links, devices, dot-names, long names, names with
// several dots and names whose base name or extension ends in a blank are not listed and match
// nothing. A name asked for loses the blanks that pad its parts first ("IMG .GKH" is IMG.GKH), as
// the listing's pattern matches it, for the open and the creation alike.
class PosixFileSystem final : public dos::FileSystem {
  public:
    // Drive letter 'A' to 'Z' to the host directory that is its root.
    using DriveMap = std::map<char, std::string>;

    explicit PosixFileSystem(DriveMap drives, char currentDrive = 'C');
    // Drives from WAVECOPY_DRIVE_A to WAVECOPY_DRIVE_Z; C: is the working directory when
    // WAVECOPY_DRIVE_C is not set. The current drive is C:.
    static PosixFileSystem fromEnvironment();

    char currentDrive() const override;
    // The drive is mapped and its root is a directory.
    bool hasDrive(char drive) override;
    const DriveMap& drives() const { return drives_; }
    // "" for every drive whose root is an existing directory; raises 68 otherwise.
    Text currentDirectory(char drive) override;
    // The matching entries sorted by upper-cased name; "." and ".." lead in a subdirectory.
    // Raises 53 for a missing directory on the path.
    std::vector<dos::DirectoryEntry> listDirectory(const Text& completedDirectory,
                                                   std::span<const Text> patterns) override;
    using dos::FileSystem::listDirectory;
    // Bytes available to the user on the drive's file system.
    std::uint64_t freeBytes(char drive) override;
    // Read-write, else write-only, else read-only; a missing file raises 53 and nothing is made.
    std::unique_ptr<dos::ReadableFile> openImage(const Text& completedPath) override;
    // A new file by the completed upper-case name that appears only whole (createNewFile); a
    // visible entry of that name in any case refuses it with 75 and stays as it is.
    std::unique_ptr<dos::WritableFile> createOutput(const Text& completedPath) override;

  private:
    // A search for one exact name that found nothing, with the directory as it was before the
    // search read it. The dialogue probes a name and then creates it: while the directory's
    // identity and times are unchanged, no entry has come or gone since, and the creation needs
    // no second read of a folder that may hold 100,000 files.
    struct AbsentName {
        Text completedPath;
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
    };
    bool searchedAbsent(const Text& completedPath, int directory);

    DriveMap drives_;
    char currentDrive_;
    std::optional<AbsentName> lastAbsent_;
};

}  // namespace wavecopy::host
