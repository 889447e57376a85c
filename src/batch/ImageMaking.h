#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wavecopy {

struct BatchHost;

// Whether the argument is --make-image or --make-image=IMAGE, which asks for a new disk image
// when it comes first.
bool isImageMakingCommand(std::string_view firstArgument);

// Runs `wavecopy --make-image IMAGE [--disk dd|hd|SIZE] INPUT...` (`arguments` after the
// program's name): a new plain disk image IMAGE, formatted as the sampler formats a disk, holding
// the EFE files and the folders of them named, each folder a subdirectory. Everything is read and
// the whole disk planned before IMAGE is made; it appears whole or not at all and never replaces
// a file. Returns the exit status: 0, 1 (something refused, nothing written) or 2 (usage).
int runImageMaking(const std::vector<std::string>& arguments, BatchHost& host);

}  // namespace wavecopy
