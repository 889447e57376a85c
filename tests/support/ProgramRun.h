#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wavecopy::testing {

// The usage text as the dialogue's transcript ends with it.
inline const std::string usage =
    "Usage: 'wavecopy x: y%' where x: is source drive / y: is destination drive.\n";

struct ProgramResult {
    std::string output;   // everything written to standard output
    std::string errors;   // everything written to standard error
    int exitStatus = -1;  // the exit status, or 128 + signal number
};

// Runs the program as a child process with `input` as its redirected standard input (a file, so
// its end is a real end of file), the given environment entries added, and standard output piped.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& input);

// Runs the program as runProgram does, with standard output and standard error one file opened
// once, as `> log 2>&1` makes them; the log is in `output`.
ProgramResult runProgramIntoOneLog(
    const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment, const std::string& input);

// Runs the program with nothing on standard input and standard output opened on `outputPath`
// (/dev/full, say); `output` stays empty.
ProgramResult runProgramWithOutputOn(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& outputPath);

// A running program answered step by step: each answer is sent once the output shows its prompt.
class RunningProgram {
  public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits (a few seconds at most) until the output holds `marker` `count` times; false if not.
    bool waitForOutput(const std::string& marker, int count = 1);
    void send(const std::string& input);
    void sendSignal(int signalNumber);
    int pid() const { return pid_; }
    // What the program has written to standard error so far.
    std::string errorsSoFar() const;
    // Ends the input and collects the rest of the output and the exit status.
    ProgramResult finish();

  private:
    bool readSome(int timeoutMilliseconds);

    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string seen_;
};

// Waits (seconds at most) until process `pid` holds a file open in `directory` that has no name
// there yet: the output file of an export under way. False if it never does.
bool waitForUnnamedFile(int pid, const std::string& directory);

// Waits as waitForUnnamedFile does, then stops process `pid` (SIGSTOP) and returns true if it is
// still writing that file: the export is held mid-file until the caller sends SIGCONT, so that
// what the caller does meanwhile lands inside the export however fast it runs. False, with the
// process let go on, when the export ended before it could be stopped.
bool stopWhileWritingUnnamedFile(int pid, const std::string& directory);

// Waits (seconds at most) until `directory` holds a hidden entry (a name with a leading dot): the
// output file of an export under way where the file system has no unnamed files. False if it
// never does.
bool waitForHiddenEntry(const std::string& directory);

// The same for an export onto a file system without unnamed files: waits for a hidden entry in
// `directory`, then stops process `pid` and returns true if one is still there.
bool stopWhileWritingHiddenFile(int pid, const std::string& directory);

}  // namespace wavecopy::testing
