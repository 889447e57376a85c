#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/ImageJob.h"
#include "batch/OrderedWrites.h"
#include "batch/RunTelling.h"
#include "image/ImageReader.h"

namespace wavecopy {

struct BatchCommand;
struct BatchHost;
namespace dos {
class ReadableFile;
}
namespace disk {
class EnsoniqDisk;
}

// What every walk of a run's images does alike, whatever the format.

// The writes of the run: by --jobs workers for an export that writes, on the run's own thread
// otherwise. The bytes of the files built and not yet written, the one being built among them,
// stay within 8 MB, but for a first one larger, which goes alone: the jobs add no more than that
// to what one job holds (the image, one file), so a run of the largest image stays near 64 MB,
// one of floppies within a few.
OrderedWrites runWrites(const BatchCommand& command, const BatchHost& host);

// The image at `path` opened into `reader`, which finds its container (a disk, an EFE file or
// the fixed layout): its file, shared with whoever reads from it, or null where the container is
// damaged, which is told. Raises what the host raises.
std::shared_ptr<dos::ReadableFile> openRunImage(ImageReader& reader, const BatchHost& host,
                                                const std::string& path, RunTelling& telling);

// A cut-short image told once, and each of its directories that lies past its end: an export of
// every instrument or file fails those, as it fails every wave or file that needs a block there.
// Where one instrument is asked for, and in a listing, they are notes that say why it may not be
// found.
void tellImageEnd(const BatchCommand& command, const std::string& path,
                  const disk::EnsoniqDisk& disk, RunTelling& telling);

// The run's images in order, each begun with the job and walked by `runImage`, which is false
// once the run should begin nothing more; the job told of the run's beginning and end. False
// when the run was stopped before its last image.
bool walkImages(ImageJob& job, const std::vector<std::string>& images, bool (*interrupted)(),
                const std::function<bool(std::size_t, const std::string&)>& runImage);

}  // namespace wavecopy
