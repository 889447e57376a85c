#include "host/NamingRefusals.h"

#include <utility>
#include <vector>

namespace wavecopy::host {

namespace {

// A run writes to one or two file systems; a list is all it needs.
std::vector<std::pair<dev_t, NamingRefusals>>& knownFileSystems() {
    static std::vector<std::pair<dev_t, NamingRefusals>> known;
    return known;
}

}  // namespace

NamingRefusals& namingRefusalsOf(dev_t device) {
    auto& known = knownFileSystems();
    for (auto& [knownDevice, refusals] : known) {
        if (knownDevice == device) {
            return refusals;
        }
    }
    return known.emplace_back(device, NamingRefusals{}).second;
}

void forgetNamingRefusals() {
    knownFileSystems().clear();
}

}  // namespace wavecopy::host
