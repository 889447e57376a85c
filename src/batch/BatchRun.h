#pragma once

#include <string>
#include <vector>

namespace wavecopy {

class ByteSink;
class ProgressLine;
namespace dos {
class HostPaths;
}

// What the host gives a batch run.
struct BatchHost {
    dos::HostPaths& paths;
    ByteSink& output;
    ByteSink& errors;
    ProgressLine* progress;  // null unless standard error is a terminal that takes it
    // True once SIGINT or another signal that ends the run has arrived: the run begins no more
    // files. Asked by the workers of --jobs as well.
    bool (*interrupted)();
    // --list writes a table for a person instead of tab-separated lines.
    bool outputIsTerminal = false;
};

inline constexpr int batchSuccess = 0;
inline constexpr int batchFailure = 1;  // an image or a wave failed, the rest were done
inline constexpr int batchUsageError = 2;
inline constexpr int batchInterrupted = 130;  // as a shell reports SIGINT

// Runs `wavecopy --list ...` or `wavecopy --export ...` (`arguments` after the program's name) and
// returns the exit status.
int runBatch(const std::vector<std::string>& arguments, BatchHost& host);

}  // namespace wavecopy
