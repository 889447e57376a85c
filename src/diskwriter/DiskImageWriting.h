#pragma once

namespace wavecopy::dos {
class WritableFile;
}

namespace wavecopy::diskwriter {

class NewDisk;

// Writes the disk's blocks in order, from block 0 to its last, as a plain 1:1 image (the .img a
// floppy emulator serves, or a SCSI emulator's hard-disk image) into `file`, which the caller
// closes. A failure raises from the write or from a file's content and leaves `file` unclosed.
void writePlainImage(const NewDisk& disk, dos::WritableFile& file);

}  // namespace wavecopy::diskwriter
