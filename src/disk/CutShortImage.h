#pragma once

#include <cstdint>
#include <string>

#include "disk/FileChain.h"

namespace wavecopy::disk {

class BlockDevice;

// An image that holds fewer blocks than its disk's ID block gives: an interrupted download, a
// copy that stopped, a floppy read that gave up. What needs a block past its end is not read.

// "the image ends after 390 of its 1,600 blocks"
std::string imageEndText(std::uint32_t heldBlocks, std::uint32_t diskBlocks);

// Of a directory whose blocks lie past the end of the image, `folderPath` as "/DRUMS/KITS/".
std::string folderPastImageEndText(const std::string& folderPath);

// Ends `chain` before the first of its blocks the image does not hold, and says so as its damage:
// what the walk found wrong further on is of no matter then.
void endChainAtImageEnd(FileChain& chain, const BlockDevice& device, std::uint32_t expectedBlocks);

}  // namespace wavecopy::disk
