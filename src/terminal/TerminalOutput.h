#pragma once

#include <string_view>

namespace wavecopy::host {

// Where the terminal back end sends its bytes: each call is one update, written at once.
class TerminalOutput {
  public:
    virtual ~TerminalOutput() = default;
    virtual void write(std::string_view bytes) = 0;
};

}  // namespace wavecopy::host
