#pragma once

#include <string>

#include "batch/MultiDiskParts.h"
#include "disk/EnsoniqDisk.h"

namespace wavecopy {

// What the batch mode says of a real disk that holds less, or other, than its directory claims:
// the texts behind "wavecopy: IMAGE: ...", and the reasons its waves fail with.

// Once for a disk whose directory names one chain in several entries, `first` the first entry
// that names an earlier one's.
std::string sharedChainsText(const disk::EnsoniqDisk& disk, const disk::DiskFile& first);

// Once for a disk numbering instruments beyond the highest number the menus take.
std::string instrumentsBeyondMenusText(const disk::EnsoniqDisk& disk);

// Of a later part of an instrument saved over several disks whose first part is not among the
// images.
std::string laterPartAloneText(const disk::DiskFile& part, const MultiDiskParts::Known& known);

// Of a later part whose chain is damaged, on its own image.
std::string damagedPartText(const MultiDiskParts::DamagedPart& part);

// Why a wave past the end of the joined parts fails; empty when they are the whole instrument.
std::string pastJoinedPartsText(const MultiDiskParts::Joined& joined);

// Why a wave past the end of a file whose own chain is damaged fails.
inline const std::string pastDamagedFileText = "lies past the end of its damaged file";

// Why a wave that needs a block past the end of a cut-short image fails.
inline const std::string pastImageEndText = "runs past the end of the image";

// Why a whole instrument of a cut-short file is not written: half of it would sound otherwise
// than the sampler played it.
inline const std::string instrumentCutShortText =
    "not written without the waves past the end of its file";

}  // namespace wavecopy
