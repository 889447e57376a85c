#pragma once

#include <string>

namespace wavecopy::host {

// A hidden file that must not outlive the process: while the object lives, a catchable signal
// that ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, and SIGINT while nobody handles it)
// first removes the file, then takes the course it had before. Everything the handler touches is
// written before it can run, and it calls only unlinkat, sigaction and raise.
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
