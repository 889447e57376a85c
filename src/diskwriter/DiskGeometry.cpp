#include "diskwriter/DiskGeometry.h"

#include <algorithm>

#include "disk/DiskLayout.h"

namespace wavecopy::diskwriter {

DiskGeometry geometryFor(std::uint32_t blocks) {
    constexpr std::uint16_t heads = 2;
    const std::uint16_t sectors = blocks <= doubleDensityBlocks ? 10 : 20;
    const std::uint32_t perTrack = std::uint32_t{heads} * sectors;
    const auto tracks = static_cast<std::uint16_t>(
        std::min<std::uint32_t>((blocks + perTrack - 1) / perTrack, 0xFFFF));
    return {sectors, heads, tracks};
}

bool isFormattable(std::uint32_t blocks) {
    return blocks < blockLimit && blocks > disk::firstDataBlock(blocks);
}

}  // namespace wavecopy::diskwriter
