#pragma once

#include <string>
#include <vector>

#include "diskwriter/ImagePlan.h"

namespace wavecopy {

namespace dos {
class HostPaths;
}

// The inputs of a new disk image read as the items of its root directory: each EFE file a file,
// each folder a subdirectory holding its EFE files and folders in the order of their names
// (entries whose names begin with '.' are passed by). Only the headers are read here; a file's
// blocks are read again when the image is written.
struct EfeInputs {
    std::vector<diskwriter::DiskItem> root;
    // The first input that cannot go on a disk and why; `refusal.source` empty when none.
    diskwriter::ImageRefusal refusal;
    // What was passed by, for standard error: links and other entries that are no plain file or
    // folder.
    std::vector<diskwriter::ImageRefusal> notes;
};

EfeInputs readEfeInputs(dos::HostPaths& paths, const std::vector<std::string>& inputs);

}  // namespace wavecopy
