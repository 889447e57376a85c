#include "batch/EfeListing.h"

#include <optional>

#include "batch/EfeExport.h"
#include "batch/FieldText.h"
#include "console/EscapedText.h"
#include "disk/DiskLayout.h"
#include "disk/FileKinds.h"

namespace wavecopy {

namespace {

const Text listHeader = "image\tfile\tname\tkind\ttype\tblocks\tpart\tinstrument\tefe_file\tfolder";

// The kind as a column shows it: "instrument", "song", "operating system".
Text kindField(std::uint8_t type) {
    Text kind = disk::fileKindName(type);
    for (const std::string_view article : {"a ", "an "}) {
        if (kind.rfind(article, 0) == 0) {
            return kind.substr(article.size());
        }
    }
    return kind;
}

}  // namespace

void EfeListing::runBegun() {
    telling_.report().line(listHeader);
}

bool EfeListing::file(const WalkedDiskFile& walked) {
    if (interrupted_()) {
        return false;
    }
    const disk::DiskFile& file = walked.file;
    const std::optional<OutputNames::Claim> claim = plannedEfeName(plan_, walked);
    telling_.report().line(
        joinedFields({escapedText(walked.imagePath), std::to_string(file.fileNumber),
                      nameField(file.name), kindField(file.type), std::to_string(file.type),
                      std::to_string(file.sizeBlocks), std::to_string(file.part),
                      file.type == disk::typeInstrument ? std::to_string(file.number) : Text{},
                      claim ? claim->name : Text{}, folderField(file.folder)}));
    return true;
}

}  // namespace wavecopy
