#include "files/NamingRefusals.h"

#include <deque>
#include <mutex>
#include <utility>

namespace wavecopy::host {

namespace {

// A run writes to one or two file systems; a list is all it needs, one that moves none of its
// entries as it grows.
std::deque<std::pair<dev_t, NamingRefusals>>& knownFileSystems() {
    static std::deque<std::pair<dev_t, NamingRefusals>> known;
    return known;
}

std::mutex knownMutex;

}  // namespace

NamingRefusals& namingRefusalsOf(dev_t device) {
    const std::lock_guard lock(knownMutex);
    auto& known = knownFileSystems();
    for (auto& [knownDevice, refusals] : known) {
        if (knownDevice == device) {
            return refusals;
        }
    }
    auto& added = known.emplace_back();
    added.first = device;
    return added.second;
}

void forgetNamingRefusals() {
    const std::lock_guard lock(knownMutex);
    knownFileSystems().clear();
}

}  // namespace wavecopy::host
