#include "batch/EfeExport.h"

#include <optional>
#include <utility>

#include "batch/ClaimedFile.h"
#include "batch/FieldText.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"

namespace wavecopy {

void EfeExport::imageBegun(std::size_t index, const std::string& path) {
    telling_.tell([this, index, &path] {
        telling_.report().showProgress(index + 1, command_.images.size(), path);
    });
    folders_.imageBegun();
    plan_.imageBegun();
}

std::optional<OutputNames::Claim> plannedEfeName(NamePlan& plan, const WalkedDiskFile& walked) {
    if (walked.joinedIntoFirst) {
        return std::nullopt;
    }
    return plan.base(walked.file.folder, walked.file.name, efeExtension);
}

unsigned EfeExport::planned(const WalkedDiskFile& walked) {
    const std::optional<OutputNames::Claim> claim = plannedEfeName(plan_, walked);
    return claim ? claim->number : 0;
}

bool EfeExport::file(const WalkedDiskFile& walked) {
    if (interrupted_()) {
        return false;
    }
    if (walked.joinedIntoFirst) {
        return true;
    }
    const unsigned plannedNumber = planned(walked);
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
        giveBackRoom(telling_, writing, heldBytes);
        telling_.failed(subject, failureReason(failure));
        return true;
    }
    if (!bytes) {
        giveBackRoom(telling_, writing, heldBytes);
        return true;
    }
    if (writing && bytes->size() != heldBytes) {
        writes.giveBack(heldBytes);
        heldBytes = bytes->size();
        writes.awaitRoom(heldBytes);
    }
    const ClaimedFile claimed{
        .subject = subject,
        .lineStart = joinedFields({escapedText(walked.imagePath), std::to_string(file.fileNumber)}),
        .folder = folder,
        .waveName = file.name,
        .instrumentName = file.name,
        .extension = efeExtension,
        .plannedNumber = plannedNumber,
    };
    const std::optional<Text> name = claimToWrite(
        telling_, claimed, bytes->size(),
        [&bytes]() -> const std::vector<unsigned char>& { return *bytes; }, writing, heldBytes);
    if (!name) {
        return true;
    }
    writes.write(heldBytes, [this, claimed, name = *name, bytes = std::move(*bytes)] {
        return writeClaimed(telling_, claimed, name, bytes);
    });
    return true;
}

}  // namespace wavecopy
