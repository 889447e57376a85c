#pragma once

#include <memory>
#include <string>

#include "dos/FileSystem.h"
#include "host/PosixFiles.h"

namespace wavecopy::host {

// A new file in `directory` that gets `hostName` only when its close() succeeds, so that nobody
// ever sees it half written. Its bytes go to an unnamed file (O_TMPFILE), which is synced and
// then linked under the name; where the file system has no unnamed files, to a hidden name (a
// leading '.', never listed) that is renamed with RENAME_NOREPLACE and removed on every failure
// and on the catchable ending signals. Neither naming replaces anything: a name present at the
// creation, or one that appears before the naming, raises the code of EEXIST (75) and the entry
// of that name stays as it was. The directory is synced after the naming, so a power loss leaves
// the whole file or no file of that name.
//
// Host errors are raised through the HostErrors table: creating and naming as createOutput,
// writing and syncing as writeOutput. The directory descriptor is duplicated; the caller keeps
// its own.
std::unique_ptr<dos::WritableFile> createNewFile(const Descriptor& directory,
                                                 const std::string& hostName);

}  // namespace wavecopy::host
