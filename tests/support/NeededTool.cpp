#include "support/NeededTool.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace wavecopy::scratch {

std::string programPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

std::string missingTool(const std::string& program, const std::string& package) {
    if (!programPath(program).empty()) {
        return "";
    }
    return program + " is not installed (Debian package " + package +
           "; tools/install-dependencies --tests installs every tool the tests use)";
}

bool everyToolRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

}  // namespace wavecopy::scratch
