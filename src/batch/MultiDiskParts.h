#pragma once

#include <cstddef>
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

    // The whole instrument whose first part's file holds `firstPart`: the parts concatenated in
    // order until they hold the instrument's size in blocks (its bytes 40 and 41). Nothing when a
    // part is missing. The images are looked through once, at the first call.
    std::optional<std::vector<unsigned char>> join(const disk::DiskFile& first,
                                                   std::vector<unsigned char> firstPart);

  private:
    struct Part {
        std::size_t image;
        disk::DiskFile file;
    };
    void index();
    std::vector<unsigned char> readPart(const Part& part);

    dos::HostPaths& paths_;
    const std::vector<std::string>& images_;
    std::optional<std::vector<Part>> parts_;
};

}  // namespace wavecopy
