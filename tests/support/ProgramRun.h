#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wavecopy::testing {

struct ProgramResult {
    std::string output;   // everything written to standard output
    int exitStatus = -1;  // the exit status, or 128 + signal number
};

// Runs the program as a child process with `input` as its redirected standard input (a file, so
// its end is a real end of file), the given environment entries added, and standard output piped.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& input);

}  // namespace wavecopy::testing
