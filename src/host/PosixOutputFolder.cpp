#include "host/PosixOutputFolder.h"

#include "host/DirectoryScan.h"
#include "host/NewFile.h"

namespace wavecopy::host {

std::vector<std::string> PosixOutputFolder::entryNames() {
    std::vector<std::string> names;
    scanDirectory(folder_.get(), HostOperation::list,
                  [&names](std::string_view name, unsigned char) { names.emplace_back(name); });
    return names;
}

std::unique_ptr<dos::WritableFile> PosixOutputFolder::createNew(const Text& name) {
    return createNewFile(folder_, name);
}

}  // namespace wavecopy::host
