#pragma once

#include <string_view>

namespace wavecopy {

// Where a back end's bytes go: standard output in the program, a text in tests.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
    // Everything written so far reaches its destination.
    virtual void flush() = 0;
};

}  // namespace wavecopy
