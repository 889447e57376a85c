#pragma once

#include <optional>

#include "console/KeyEvent.h"

namespace wavecopy {

// The keyboard as the line entry reads it: one decoded key at a time.
class KeySource {
  public:
    virtual ~KeySource() = default;

    // Waits for the next key press. Gives nothing when key input has ended for good (the
    // terminal went away); the entry then fails as redirected input does at its end.
    virtual std::optional<KeyEvent> nextKey() = 0;
};

}  // namespace wavecopy
