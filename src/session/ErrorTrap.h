#pragma once

#include <cstdint>
#include <functional>

#include "console/RuntimeError.h"
#include "console/Text.h"
#include "dos/Diagnostics.h"
#include "session/DialoguePoint.h"

namespace wavecopy {

class Console;
class KeyboardWait;

enum class ResumePoint { write, probe };

// Thrown by the trap's endings; the session returns its status from run(), so every owner of a
// resource (the terminal's modes above all) is unwound on the way out.
struct ProgramEnd {
    int exitStatus = 0;
};

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
// The break, as a shell reports a program ended by Ctrl-C (128 + SIGINT).
inline constexpr int exitInterrupted = 130;

// The one handler of every failure: it resumes the dialogue at the probe or the writing, or prints
// the report line with the usage text and ends the program. A failure that ends the program is also
// handed to the diagnostics with `subject`, what the dialogue was doing.
class ErrorTrap {
  public:
    // `closeAllFiles` closes every open file of the session; `keyboard` is null unless standard
    // input and output are both the terminal.
    ErrorTrap(Console& console, dos::Diagnostics& diagnostics, std::function<void()> closeAllFiles,
              KeyboardWait* keyboard);

    void arm();
    ResumePoint handle(const RuntimeError& failure, DialoguePoint failedAt,
                       const dos::DiagnosticSubject& subject);
    void printUsage();
    [[noreturn]] void endProgram(int exitStatus);
    [[noreturn]] void reportFatal(const RuntimeError& failure,
                                  const dos::DiagnosticSubject& subject);
    [[noreturn]] void onBreak();

  private:
    [[noreturn]] void failureEnding(int exitStatus);
    [[noreturn]] void reportAndEnd(const RuntimeError& failure,
                                   const dos::DiagnosticSubject& subject);

    Console& console_;
    dos::Diagnostics& diagnostics_;
    std::function<void()> closeAllFiles_;
    KeyboardWait* keyboard_;
    bool armed_ = false;
    bool handling_ = false;
};

}  // namespace wavecopy
