#pragma once

#include <string>

namespace wavecopy::host {

// A file of the program's own that must not outlive the process (a hidden one being written, or
// the empty placeholder of a name): while the object lives, each of the ending signals
// (endingSignals(); SIGINT only while nobody handles it, none that is ignored) first removes the
// file, then takes the course it had before. Everything the handler touches is written before it
// can run, and it calls only unlinkat, sigaction, nanosleep and raise. Threads may make and drop
// them at once; as many as 128 may be pending.
class HiddenFileRemoval {
  public:
    // Raises 67 when too many hidden files are pending at once, 64 for a name too long.
    HiddenFileRemoval(int directory, const std::string& name);
    ~HiddenFileRemoval();
    HiddenFileRemoval(const HiddenFileRemoval&) = delete;
    HiddenFileRemoval& operator=(const HiddenFileRemoval&) = delete;

  private:
    int slot_;
};

}  // namespace wavecopy::host
