#include "diskwriter/FreeRuns.h"

#include <algorithm>
#include <iterator>

namespace wavecopy::diskwriter {

FreeRuns::FreeRuns(std::uint32_t start, std::uint32_t end) {
    if (start < end) {
        runs_[start] = end;
    }
}

void FreeRuns::markFree(std::uint32_t block) {
    if (isFree(block)) {
        return;
    }
    std::uint32_t start = block;
    std::uint32_t end = block + 1;
    if (const auto after = runs_.find(end); after != runs_.end()) {
        end = after->second;
        runs_.erase(after);
    }
    if (auto before = runs_.lower_bound(block); before != runs_.begin()) {
        --before;
        if (before->second == block) {
            start = before->first;
            runs_.erase(before);
        }
    }
    runs_[start] = end;
}

void FreeRuns::markUsed(std::uint32_t block) {
    const auto run = containing(block);
    if (run == runs_.end()) {
        return;
    }
    const std::uint32_t start = run->first;
    const std::uint32_t end = run->second;
    runs_.erase(run);
    if (start < block) {
        runs_[start] = block;
    }
    if (block + 1 < end) {
        runs_[block + 1] = end;
    }
}

std::optional<std::uint32_t> FreeRuns::firstFit(std::uint32_t count, std::uint32_t from) const {
    auto run = runs_.upper_bound(from);
    if (run != runs_.begin() && std::prev(run)->second > from) {
        --run;
    }
    for (; run != runs_.end(); ++run) {
        const std::uint32_t start = std::max(run->first, from);
        if (run->second - start >= count) {
            return start;
        }
    }
    return std::nullopt;
}

FreeRuns::Runs::const_iterator FreeRuns::containing(std::uint32_t block) const {
    auto run = runs_.upper_bound(block);
    if (run == runs_.begin() || std::prev(run)->second <= block) {
        return runs_.end();
    }
    return std::prev(run);
}

}  // namespace wavecopy::diskwriter
