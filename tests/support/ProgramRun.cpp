/*
 * Runs a program as a child process and gathers its output, errors and exit status, either in one
 * go or step by step while a test answers it. Standard input comes from a temporary file or a
 * pipe, and standard error goes to a temporary file, so it needs no draining while the child runs.
 * Output that comes through a pipe is read before the child is waited for. The last functions
 * watch /proc or a directory to catch a process while its output file is unfinished, and can hold
 * it stopped there.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace wavecopy::testing {

namespace {

// Whether `holds` came true within 20 seconds, looked at every few milliseconds.
template <typename Condition>
bool waitUntil(Condition holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is looked at before the clock, so one that already holds returns without a
    // sleep.
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A temporary file holding `bytes`, read from its start.
int fileHolding(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        throw std::runtime_error("no temporary file for the program");
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    // The duplicate keeps the file alive after fclose, since tmpfile's file has no lasting name
    // and goes with its last descriptor. Close-on-exec keeps this extra descriptor out of the
    // program started.
    const int descriptor = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    // The duplicate shares its offset with the stream, which stands behind the bytes just written;
    // without the rewind the program would read end of file at once.
    lseek(descriptor, 0, SEEK_SET);
    return descriptor;
}

// The whole of a file that the program writes, read from its start whatever the offset.
std::string contentsOf(int descriptor) {
    std::string contents;
    char buffer[4096];
    for (off_t offset = 0;;) {
        // pread leaves the offset alone. The child shares that offset, so moving it while the
        // child runs would misplace its next write.
        const ssize_t count = pread(descriptor, buffer, sizeof buffer, offset);
        if (count <= 0) {
            return contents;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
}

// Starts the program with the given descriptors as its standard input, output and error.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::pair<std::string, std::string>>& environment, int input,
            int output, int errors) {
    // Built before the fork, so the child has no allocation to do for it. The pointers refer to
    // the caller's strings, which outlive the call to execv.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The copies made by dup2 lack the close-on-exec flag, so these three stay open in the
        // program while the originals close.
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers
        // inherited from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    return child;
}

int exitStatusOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& input) {
    const int inputDescriptor = fileHolding(input);
    const int errors = fileHolding("");
    int outputPipe[2];
    if (pipe2(outputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the program's output");
    }
    const pid_t child =
        spawn(program, arguments, environment, inputDescriptor, outputPipe[1], errors);
    close(inputDescriptor);
    // As long as this process held a write end, the loop below would never see the end of the
    // output.
    close(outputPipe[1]);
    ProgramResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(outputPipe[0], buffer, sizeof buffer);
        if (count > 0) {
            result.output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    close(outputPipe[0]);
    // Waiting comes after the reading: a child blocked on a full pipe would never exit.
    result.exitStatus = exitStatusOf(child);
    result.errors = contentsOf(errors);
    close(errors);
    return result;
}

ProgramResult runProgramIntoOneLog(
    const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment, const std::string& input) {
    const int inputDescriptor = fileHolding(input);
    const int log = fileHolding("");
    // One descriptor serves both streams, so they share an offset and their writes land in the
    // order made, without overwriting each other.
    const pid_t child = spawn(program, arguments, environment, inputDescriptor, log, log);
    close(inputDescriptor);
    ProgramResult result;
    result.exitStatus = exitStatusOf(child);
    result.output = contentsOf(log);
    close(log);
    return result;
}

ProgramResult runProgramWithOutputOn(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& outputPath) {
    const int inputDescriptor = fileHolding("");
    // Without O_CREAT the path has to exist already.
    const int output = open(outputPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (output < 0) {
        throw std::runtime_error("cannot open " + outputPath + " for the program's output");
    }
    const int errors = fileHolding("");
    const pid_t child = spawn(program, arguments, {}, inputDescriptor, output, errors);
    close(inputDescriptor);
    close(output);
    ProgramResult result;
    result.exitStatus = exitStatusOf(child);
    result.errors = contentsOf(errors);
    close(errors);
    return result;
}

RunningProgram::RunningProgram(
    const std::string& program, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) {
    int inputPipe[2];
    int outputPipe[2];
    if (pipe2(inputPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipes for the program");
    }
    errors_ = fileHolding("");
    pid_ = spawn(program, arguments, environment, inputPipe[0], outputPipe[1], errors_);
    // The child's ends are closed here so that each side can see the other's end of file.
    close(inputPipe[0]);
    close(outputPipe[1]);
    input_ = inputPipe[1];
    output_ = outputPipe[0];
}

RunningProgram::~RunningProgram() {
    // finish() sets the pid to -1, so a program already collected is not waited for again.
    if (pid_ > 0) {
        finish();
    }
}

// False means a timeout, an error or the end of the output; callers are not told which.
bool RunningProgram::readSome(int timeoutMilliseconds) {
    pollfd ready{output_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMilliseconds) <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t count = read(output_, buffer, sizeof buffer);
    if (count <= 0) {
        return false;
    }
    seen_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

bool RunningProgram::waitForOutput(const std::string& marker, int count) {
    // Searches all the output seen so far, so a marker split over two reads is still found and
    // earlier ones count. Matches do not overlap: "aa" occurs once in "aaa".
    const auto occurrences = [&] {
        int found = 0;
        for (std::size_t at = seen_.find(marker); at != std::string::npos;
             at = seen_.find(marker, at + marker.size())) {
            ++found;
        }
        return found;
    };
    while (occurrences() < count) {
        // The five seconds apply to each read, so a program that keeps writing can extend the
        // wait.
        if (!readSome(5000)) {
            return false;
        }
    }
    return true;
}

void RunningProgram::send(const std::string& input) {
    std::size_t sent = 0;
    while (sent < input.size()) {
        // A pipe may take only part of the bytes, so the rest is sent in further rounds.
        const ssize_t count = write(input_, input.data() + sent, input.size() - sent);
        if (count <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(count);
    }
}

void RunningProgram::sendSignal(int signalNumber) {
    kill(pid_, signalNumber);
}

std::string RunningProgram::errorsSoFar() const {
    return contentsOf(errors_);
}

ProgramResult RunningProgram::finish() {
    // The end of input lets a program still waiting for an answer move on.
    close(input_);
    // A program may still be busy for a while (a long export under the sanitizers) before it
    // writes the rest: its end of output comes first unless it hangs.
    while (readSome(60000)) {
    }
    close(output_);
    ProgramResult result;
    result.output = seen_;
    result.exitStatus = exitStatusOf(pid_);
    result.errors = contentsOf(errors_);
    close(errors_);
    pid_ = -1;
    return result;
}

namespace {

bool holdsUnnamedFile(int pid, const std::string& directory) {
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    // When the process is gone, the error code overload yields an empty range instead of throwing,
    // and the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // The kernel marks the link of a file without a name with " (deleted)". The added slash
        // keeps "/tmp/a" from matching files in "/tmp/ab".
        if (target.rfind(directory + "/", 0) == 0 &&
            target.find(" (deleted)") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The state letter of /proc/PID/stat: 'T' once a SIGSTOP has taken hold.
char processState(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may hold some itself, so the last one counts: in
    // "12 (a) b) T 1" the state is two places after it.
    const std::size_t closing = line.rfind(')');
    return closing != std::string::npos && closing + 2 < line.size() ? line[closing + 2] : '?';
}

bool holdsHiddenEntry(const std::string& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        // The iterator leaves out "." and "..", so neither is taken for a hidden file.
        if (entry.path().filename().string().front() == '.') {
            return true;
        }
    }
    return false;
}

// Stops process `pid` (SIGSTOP) and, once the stop has taken hold, tells whether `underWay` still
// holds; when it does not, the process is let go on.
bool stopWhile(int pid, const std::function<bool()>& underWay) {
    ::kill(pid, SIGSTOP);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (processState(pid) != 'T' && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The process ran on between the caller's first sighting and the stop, so the file may be
    // finished by now; only a fresh look counts.
    if (underWay()) {
        return true;
    }
    ::kill(pid, SIGCONT);
    return false;
}

}  // namespace

bool waitForUnnamedFile(int pid, const std::string& directory) {
    return waitUntil([&] { return holdsUnnamedFile(pid, directory); });
}

bool waitForHiddenEntry(const std::string& directory) {
    return waitUntil([&] { return holdsHiddenEntry(directory); });
}

bool stopWhileWritingUnnamedFile(int pid, const std::string& directory) {
    // When the file never shows up, the second half is skipped and the process gets no signal.
    return waitForUnnamedFile(pid, directory) &&
           stopWhile(pid, [&] { return holdsUnnamedFile(pid, directory); });
}

bool stopWhileWritingHiddenFile(int pid, const std::string& directory) {
    return waitForHiddenEntry(directory) &&
           stopWhile(pid, [&] { return holdsHiddenEntry(directory); });
}

}  // namespace wavecopy::testing
