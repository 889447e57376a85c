#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace wavecopy::diskwriter {

// The free blocks of a disk's data area as runs, so that finding room for a file costs a walk
// over the few free runs rather than over a large disk's blocks.
class FreeRuns {
  public:
    // All of start … end - 1 free.
    FreeRuns(std::uint32_t start, std::uint32_t end);

    void markFree(std::uint32_t block);
    void markUsed(std::uint32_t block);
    bool isFree(std::uint32_t block) const { return containing(block) != runs_.end(); }

    // The first `count` free blocks in a row from `from` on.
    std::optional<std::uint32_t> firstFit(std::uint32_t count, std::uint32_t from) const;

  private:
    using Runs = std::map<std::uint32_t, std::uint32_t>;  // start to end (exclusive)
    Runs::const_iterator containing(std::uint32_t block) const;

    Runs runs_;
};

}  // namespace wavecopy::diskwriter
