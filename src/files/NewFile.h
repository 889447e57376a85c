#pragma once

#include <memory>
#include <string>

#include "dos/FileSystem.h"
#include "files/PosixFiles.h"

namespace wavecopy::host {

// A new file in `directory` that gets `hostName` only when its close() succeeds, so that nobody
// ever sees it half written, and that never takes the name from an existing entry. Its bytes go to
// an unnamed file (O_TMPFILE), which is synced and then linked under the name. Where the file
// system has no unnamed files, they go to a hidden name (a leading '.', never listed) created
// O_EXCL, synced, and named by the first of these the file system has (found by trying at its
// first file, then kept for the process): a rename with RENAME_NOREPLACE; a second name (link)
// and the hidden one removed; else (FAT through FUSE) an empty placeholder of the name created
// O_EXCL and the hidden file renamed onto it. The hidden file and the placeholder are removed on
// every failure and on every ending signal (HiddenFileRemoval). A name taken when the file is
// named raises the code of EEXIST (75) from close() and the entry of that name stays as it was;
// a caller that refuses a name taken already looks first (a look at the name would queue behind
// the namings of other threads in the same directory, which a batch run's names need not). The
// directory is synced after the naming, so a power loss leaves the whole file or no file of that
// name, except on the placeholder road: there it may leave the placeholder empty beside the hidden
// file, never a partial file under the name.
//
// Host errors are raised through the HostErrors table: creating and naming as createOutput,
// writing and syncing as writeOutput. A write, sync or close refused while the file system shows
// no room left is a full disk (ENOSPC), whatever errno it gave (fusefat: EPERM). The file shares
// the directory's descriptor with its caller and keeps it open until the file is let go.
//
// With `NameSync::byCaller` the directory is not synced after the naming: the caller syncs it once
// for several new files (syncNames), before it tells of any of them.
enum class NameSync { byFile, byCaller };

std::unique_ptr<dos::WritableFile> createNewFile(std::shared_ptr<const Descriptor> directory,
                                                 const std::string& hostName,
                                                 NameSync nameSync = NameSync::byFile);

// Syncs the directory, so that the names its new files took last through the power.
void syncNames(const Descriptor& directory);

}  // namespace wavecopy::host
