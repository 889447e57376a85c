#include "batch/ClaimedFile.h"

#include <utility>

#include "batch/FieldText.h"
#include "batch/ImageFolders.h"
#include "batch/OutputNames.h"
#include "console/RuntimeError.h"

namespace wavecopy {

void giveBackRoom(RunTelling& telling, bool writing, std::size_t heldBytes) {
    if (writing) {
        telling.writes().giveBack(heldBytes);
    }
}

std::optional<Text> claimToWrite(RunTelling& telling, const ClaimedFile& file, std::uint64_t size,
                                 const std::function<const ExportFolder::Bytes&()>& bytes,
                                 bool writing, std::size_t heldBytes) {
    const auto giveBack = [&] { giveBackRoom(telling, writing, heldBytes); };
    std::optional<OutputNames::Claim> claim;
    try {
        claim = file.folder->claimFile(file.waveName, file.instrumentName, file.extension, size,
                                       bytes, file.plannedNumber);
    } catch (const RuntimeError& failure) {
        giveBack();
        telling.failed(file.subject, failureReason(failure));
        return std::nullopt;
    }
    if (!claim) {
        giveBack();
        telling.failed(file.subject, noFreeName);
        return std::nullopt;
    }
    const Text line = joinedFields({file.lineStart, file.folder->path() + claim->name});
    if (claim->heldBefore) {
        giveBack();
        telling.tell([&telling, line] { telling.report().fileAlreadyThere(line); });
        return std::nullopt;
    }
    if (!writing) {
        telling.tell([&telling, line] { telling.report().fileToWrite(line); });
        return std::nullopt;
    }
    return std::move(claim->name);
}

OrderedWrites::Telling writeClaimed(RunTelling& telling, const ClaimedFile& file, Text fileName,
                                    const ExportFolder::Bytes& bytes) {
    ExportFolder& folder = *file.folder;
    for (;;) {
        try {
            folder.write(fileName, bytes);
            break;
        } catch (const RuntimeError& failure) {
            if (!refusedAsExisting(failure)) {
                return telling.failing(file.subject, failureReason(failure));
            }
        }
        std::optional<OutputNames::Claim> next;
        try {
            next =
                folder.claimFile(file.waveName, file.instrumentName, file.extension, bytes.size(),
                                 [&bytes]() -> const ExportFolder::Bytes& { return bytes; },
                                 file.plannedNumber);
        } catch (const RuntimeError& failure) {
            return telling.failing(file.subject, failureReason(failure));
        }
        if (!next) {
            return telling.failing(file.subject, noFreeName);
        }
        const Text line = joinedFields({file.lineStart, folder.path() + next->name});
        if (next->heldBefore) {
            return [&telling, line] { telling.report().fileAlreadyThere(line); };
        }
        fileName = std::move(next->name);
    }
    return [&telling, line = joinedFields({file.lineStart, folder.path() + fileName})] {
        telling.report().fileWritten(line);
    };
}

}  // namespace wavecopy
