#pragma once

#include <string_view>

namespace wavecopy {

// A line of progress that a terminal redraws in place and that leaves nothing when erased.
class ProgressLine {
  public:
    virtual ~ProgressLine() = default;
    virtual void show(std::string_view text) = 0;
    virtual void erase() = 0;
};

}  // namespace wavecopy
