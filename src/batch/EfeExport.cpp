#include "batch/EfeExport.h"

#include <optional>
#include <utility>

#include "batch/FieldText.h"
#include "batch/OutputNames.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"

namespace wavecopy {

void EfeExport::imageBegun(std::size_t index, const std::string& path) {
    telling_.tell([this, index, &path] {
        telling_.report().showProgress(index + 1, command_.images.size(), path);
    });
    folders_.imageBegun();
}

bool EfeExport::file(const WalkedDiskFile& walked) {
    if (interrupted_()) {
        return false;
    }
    if (walked.joinedIntoFirst) {
        return true;
    }
    const disk::DiskFile& file = walked.file;
    const BatchSubject subject = diskFileSubject(walked.imagePath, file);
    ExportFolder* const folder = folders_.folderFor(walked.imagePath, file.folder);
    if (folder == nullptr) {
        telling_.failed(subject, folders_.failureOf(file.folder));
        return true;
    }
    const bool writing = !command_.dryRun;
    OrderedWrites& writes = telling_.writes();
    // The room the file takes is held from before it is read until it is written.
    std::size_t heldBytes = walked.expectedBytes;
    if (writing) {
        writes.awaitRoom(heldBytes);
    }
    std::optional<std::vector<unsigned char>> bytes;
    try {
        bytes = walked.efeFile();
    } catch (const RuntimeError& failure) {
        giveBackIf(writing, heldBytes);
        telling_.failed(subject, failureReason(failure));
        return true;
    }
    if (!bytes) {
        giveBackIf(writing, heldBytes);
        return true;
    }
    if (writing && bytes->size() != heldBytes) {
        writes.giveBack(heldBytes);
        heldBytes = bytes->size();
        writes.awaitRoom(heldBytes);
    }
    const Text lineStart =
        joinedFields({escapedText(walked.imagePath), std::to_string(file.fileNumber)});
    std::optional<OutputNames::Claim> claim;
    try {
        claim =
            folder->claimFile(file.name, file.name, efeExtension, bytes->size(),
                              [&bytes]() -> const std::vector<unsigned char>& { return *bytes; });
    } catch (const RuntimeError& failure) {
        giveBackIf(writing, heldBytes);
        telling_.failed(subject, failureReason(failure));
        return true;
    }
    if (!claim) {
        giveBackIf(writing, heldBytes);
        telling_.failed(subject, noFreeName);
        return true;
    }
    const Text line = joinedFields({lineStart, folder->path() + claim->name});
    if (claim->heldBefore) {
        giveBackIf(writing, heldBytes);
        telling_.tell([this, line] { telling_.report().fileAlreadyThere(line); });
        return true;
    }
    if (!writing) {
        telling_.tell([this, line] { telling_.report().fileToWrite(line); });
        return true;
    }
    writes.write(heldBytes, [this, subject, lineStart, folder, name = claim->name,
                             bytes = std::move(*bytes), fileName = file.name] {
        return writeNamed(subject, lineStart, *folder, name, bytes, fileName);
    });
    return true;
}

void EfeExport::giveBackIf(bool writing, std::size_t bytes) {
    if (writing) {
        telling_.writes().giveBack(bytes);
    }
}

// On a worker: the file under its name and what is to be told of it. A name another run took
// since this one read the folder is passed by for the next one, as a name of the folder was.
OrderedWrites::Telling EfeExport::writeNamed(const BatchSubject& subject, const Text& lineStart,
                                             ExportFolder& folder, Text fileName,
                                             const std::vector<unsigned char>& bytes,
                                             const Text& name) {
    for (;;) {
        try {
            folder.write(fileName, bytes);
            break;
        } catch (const RuntimeError& failure) {
            if (!refusedAsExisting(failure)) {
                return telling_.failing(subject, failureReason(failure));
            }
        }
        std::optional<OutputNames::Claim> next;
        try {
            next =
                folder.claimFile(name, name, efeExtension, bytes.size(),
                                 [&bytes]() -> const std::vector<unsigned char>& { return bytes; });
        } catch (const RuntimeError& failure) {
            return telling_.failing(subject, failureReason(failure));
        }
        if (!next) {
            return telling_.failing(subject, noFreeName);
        }
        const Text line = joinedFields({lineStart, folder.path() + next->name});
        if (next->heldBefore) {
            return [this, line] { telling_.report().fileAlreadyThere(line); };
        }
        fileName = std::move(next->name);
    }
    return [this, line = joinedFields({lineStart, folder.path() + fileName})] {
        telling_.report().fileWritten(line);
    };
}

}  // namespace wavecopy
