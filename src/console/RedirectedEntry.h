#pragma once

#include <array>
#include <cstddef>

#include "console/EntrySource.h"

namespace wavecopy {

// Entry lines read from redirected standard input, one line of input per entry, echoed as if they
// had been typed. A byte 3 in the input is Ctrl-C. Lines end at "\n", a "\r" before it is dropped,
// and a last line without "\n" counts too.
class RedirectedEntry : public EntrySource {
  public:
    // Reads `descriptor`. `interrupted`, when given, tells whether the break signal has arrived;
    // it is asked before each wait for input and when a wait is cut short.
    explicit RedirectedEntry(int descriptor, bool (*interrupted)() = nullptr)
        : descriptor_(descriptor), interrupted_(interrupted) {}

    Text readEntry(Console& console) override;

  private:
    enum class Fill { data, ended, interrupted };

    Fill fill(Console& console);
    bool interruptRequested() const { return interrupted_ != nullptr && interrupted_(); }

    int descriptor_;
    bool (*interrupted_)();
    std::array<char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

}  // namespace wavecopy
