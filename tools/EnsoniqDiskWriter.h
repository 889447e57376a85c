#pragma once

// Writes real Ensoniq EPS / EPS-16 PLUS / ASR-10 disk images, laid out as the sampler lays them
// out, for the demo image tool and for the tests of a reader of such images:
//
//   ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
//   disk.addDirectory("/DRUMS/");
//   disk.addFile("/DRUMS/", ensoniq::instrumentFile(plan), ensoniq::Placement::fragmented(3));
//   const ensoniq::Bytes image = ensoniq::gkhImage(disk, {.author = "ME"});
//
// Disk: the system blocks, directories, FAT and files (EnsoniqDisk.h). InstrumentPlan: the bytes
// of an instrument file (EnsoniqInstrument.h). Containers: .img, GKH, Giebler and CD, and the EFE
// file of a single file (EnsoniqContainers.h). Parts of a file split over disks
// (EnsoniqMultiDisk.h). EpsImageLayout.h is another thing: the program's own layout.

#include "EnsoniqBytes.h"
#include "EnsoniqContainers.h"
#include "EnsoniqDisk.h"
#include "EnsoniqInstrument.h"
#include "EnsoniqMultiDisk.h"
