#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "batch/BatchReport.h"
#include "batch/ExportFolder.h"
#include "batch/OrderedWrites.h"
#include "batch/RunTelling.h"
#include "console/Text.h"

namespace wavecopy {

// A file an export puts into a folder under a name it claims there (see ExportFolder::claimFile),
// and the line that tells of it: `lineStart`, then its path in DIR.
struct ClaimedFile {
    BatchSubject subject;
    Text lineStart;
    ExportFolder* folder;
    Text waveName;
    Text instrumentName;
    std::string_view extension;
    // The number the run's plan gave the file in its name's series (OutputNames).
    unsigned plannedNumber = 0;
};

// The room `heldBytes` held for a file that will not be written, given back when `writing`: a dry
// run holds none.
void giveBackRoom(RunTelling& telling, bool writing, std::size_t heldBytes);

// The name for the file of `size` bytes, claimed in the order of the run's lines. Where there is
// nothing to write it is told here and nothing is given, the room `heldBytes` given back when
// `writing`: a claim that fails (no free name, or what `bytes` raises), a file the folder held with
// the same bytes, a file a dry run would write.
std::optional<Text> claimToWrite(RunTelling& telling, const ClaimedFile& file, std::uint64_t size,
                                 const std::function<const ExportFolder::Bytes&()>& bytes,
                                 bool writing, std::size_t heldBytes);

// On a worker: the file under its claimed name and what is to be told of it. A name another
// process took since the run read the folder is passed by for the next one, as a name of the
// folder was; a file of the same bytes found there is told as already there.
OrderedWrites::Telling writeClaimed(RunTelling& telling, const ClaimedFile& file, Text fileName,
                                    const ExportFolder::Bytes& bytes);

}  // namespace wavecopy
