#include "batch/EfeListing.h"

#include <optional>
#include <vector>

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

using Align = ListingColumns::Align;

// The table's columns: those of the tab-separated line without the image, which heads the table.
const std::vector<Align> tableAligns = {Align::right, Align::left,  Align::left,
                                        Align::right, Align::right, Align::right,
                                        Align::right, Align::left,  Align::left};
const std::vector<Text> tableHeader = {"file", "name", "kind",     "type",  "blocks",
                                       "part", "inst", "efe file", "folder"};

}  // namespace

EfeListing::EfeListing(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
                       bool forTerminal)
    : interrupted_(interrupted),
      telling_(telling),
      plan_(command.nameStyle(), false),
      forTerminal_(forTerminal),
      tables_(tableAligns, tableHeader) {}

void EfeListing::runBegun() {
    if (!forTerminal_) {
        telling_.report().line(listHeader);
    }
}

bool EfeListing::file(const WalkedDiskFile& walked) {
    if (interrupted_()) {
        return false;
    }
    const disk::DiskFile& file = walked.file;
    const std::optional<OutputNames::Claim> claim = plannedEfeName(plan_, walked);
    std::vector<Text> fields = {
        std::to_string(file.fileNumber),
        nameField(file.name),
        kindField(file.type),
        std::to_string(file.type),
        std::to_string(file.sizeBlocks),
        std::to_string(file.part),
        file.type == disk::typeInstrument ? std::to_string(file.number) : Text{},
        claim ? claim->name : Text{},
        folderField(file.folder)};
    if (forTerminal_) {
        tables_.add(walked.imagePath, std::move(fields));
        return true;
    }
    Text line = escapedText(walked.imagePath);
    for (const Text& field : fields) {
        line += "\t" + field;
    }
    telling_.report().line(line);
    return true;
}

}  // namespace wavecopy
