#pragma once

namespace wavecopy {

// The keyboard side of the failure ending, present only when standard input and output are both
// the terminal.
class KeyboardWait {
  public:
    virtual ~KeyboardWait() = default;
    virtual void discardTypedAhead() = 0;
    // Waits for one key press without showing it.
    virtual void waitForAnyKey() = 0;
};

}  // namespace wavecopy
