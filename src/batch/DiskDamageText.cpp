#include "batch/DiskDamageText.h"

#include <algorithm>

#include "batch/FieldText.h"
#include "disk/DiskLayout.h"

namespace wavecopy {

namespace {

std::string partText(int part) {
    return "part " + std::to_string(part);
}

}  // namespace

std::string sharedChainsText(const disk::EnsoniqDisk& disk, const disk::DiskFile& first) {
    const auto sharing = std::count_if(
        disk.instruments().begin(), disk.instruments().end(),
        [](const disk::DiskFile& file) { return file.sharesChainOf != 0 && file.part < 2; });
    std::string text = "damaged directory: instrument " + std::to_string(first.number) + " " +
                       nameField(first.name) + " names the chain of instrument " +
                       std::to_string(first.sharesChainOf);
    if (sharing > 1) {
        text += ", and " + std::to_string(sharing - 1) +
                " more instruments name the chain of an earlier one";
    }
    return text + ": each chain is read once, under the first instrument naming it";
}

std::string instrumentsBeyondMenusText(const disk::EnsoniqDisk& disk) {
    const auto beyond = std::count_if(
        disk.instruments().begin(), disk.instruments().end(),
        [](const disk::DiskFile& file) { return file.number > disk::highestInstrumentNumber; });
    return std::to_string(beyond) + " more instruments lie beyond number " +
           std::to_string(disk::highestInstrumentNumber) +
           ", the highest the dialogue and --instrument take: they are passed by";
}

// The number of parts is not written anywhere a later part can be read from: the highest among
// the images is the most that can be said.
std::string laterPartAloneText(const disk::DiskFile& part, const MultiDiskParts::Known& known) {
    const std::string of = known.highestPart > part.part ? std::to_string(known.highestPart)
                                                         : std::to_string(part.part) + " or more";
    return partText(part.part) + " of " + of + "; part 1 is not among the images";
}

std::string damagedPartText(const MultiDiskParts::DamagedPart& part) {
    return "damaged file: " + part.damage + "; it is " + partText(part.file.part) +
           " of an instrument saved over several disks";
}

std::string pastJoinedPartsText(const MultiDiskParts::Joined& joined) {
    if (joined.damagedPart) {
        return "lies past the end of its damaged " + partText(joined.damagedPart->file.part);
    }
    if (joined.missingPart == 2) {
        return "lies past the part on this disk; its other parts are not among the images";
    }
    if (joined.missingPart != 0) {
        return "lies past its parts 1 to " + std::to_string(joined.missingPart - 1) + "; " +
               partText(joined.missingPart) + " is not among the images";
    }
    return {};
}

}  // namespace wavecopy
