#pragma once

#include "console/EntrySource.h"
#include "console/KeySource.h"

namespace wavecopy {

// Entry lines typed at the keyboard and edited with the PC editing keys.
class KeyboardEntry : public EntrySource {
  public:
    explicit KeyboardEntry(KeySource& keys) : keys_(keys) {}

    Text readEntry(Console& console) override;

  private:
    KeySource& keys_;
};

}  // namespace wavecopy
