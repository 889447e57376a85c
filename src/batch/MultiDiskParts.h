#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disk/EnsoniqDisk.h"

namespace wavecopy {

namespace dos {
class HostPaths;
}

// The parts of instruments saved over several disks, found among the images of one command line:
// part k of an instrument is the root-directory entry of the same name and type whose part number
// is k, on any of the images.
class MultiDiskParts {
  public:
    MultiDiskParts(dos::HostPaths& paths, const std::vector<std::string>& images)
        : paths_(paths), images_(images) {}

    // A later part whose chain is damaged: where it is, and what is wrong.
    struct DamagedPart {
        const std::string* image = nullptr;  // the command line's path
        disk::DiskFile file;                 // its entry on that image's disk
        std::string damage;
    };
    // The parts joined, as far as they go.
    struct Joined {
        std::vector<unsigned char> bytes;
        // The first part that is not among the images, 0 when none is missing.
        int missingPart = 0;
        // Set when a part's chain is damaged: the join ends with what that part holds.
        std::optional<DamagedPart> damagedPart;
    };

    // The whole instrument whose first part's file holds `firstPart`: the parts concatenated in
    // order until they hold the instrument's size in blocks (its bytes 40 and 41), or, where those
    // give no more than the first part holds, every part found in a row. It ends early at a part
    // that is missing or damaged, and never holds more than the largest file. The images are
    // looked through once, at the first call.
    Joined join(const disk::DiskFile& first, std::vector<unsigned char> firstPart);

    // Whether the instrument of which `later` (2 or more) is a part joins whole as join() joins
    // it, none missing or damaged: from the parts' chains, and the block of the first part with
    // the instrument's size. False when its first part is not among the images or is damaged.
    bool joinsWhole(const disk::DiskFile& later);

    // Of the instrument whose part `later` (2 or more) is: whether its first part is among the
    // images, and the highest part number among them.
    struct Known {
        bool firstPart = false;
        int highestPart = 0;
    };
    Known knownParts(const disk::DiskFile& later);

  private:
    struct Part {
        std::size_t image;
        disk::DiskFile file;
    };
    void index();
    const Part* find(const disk::DiskFile& of, int part) const;
    // The chain of the part on its image, handed with its disk to `readFrom` (if any) to read.
    disk::FileChain followPart(
        const Part& part,
        const std::function<void(disk::EnsoniqDisk&, const disk::FileChain&)>& readFrom);
    disk::FileChain readPart(const Part& part, std::vector<unsigned char>& into);
    // The parts after the first, in order, as far as join() takes them: `take` reads a part (or
    // only follows its chain) and gives its chain; what ends the join early is set in `joined`.
    void followLaterParts(const disk::DiskFile& first, std::size_t firstBytes,
                          std::size_t totalBlocks, Joined& joined,
                          const std::function<disk::FileChain(const Part&)>& take);

    dos::HostPaths& paths_;
    const std::vector<std::string>& images_;
    std::optional<std::vector<Part>> parts_;
};

}  // namespace wavecopy
