#pragma once

#include <vector>

#include "console/Text.h"
#include "dos/Diagnostics.h"

namespace wavecopy {
class ByteSink;
}

namespace wavecopy::host {

class PosixFileSystem;

// The diagnostics as lines on standard error in the usual form, "wavecopy: <what>: <message>",
// with a hint where one helps. Names are escaped as the batch mode's fields are (every byte
// outside printable ASCII, the tab and the backslash as \xHH), so a name from an image or a
// command line can neither drive the terminal nor split the line; the separators of a DOS path
// are the program's own and stay as they are ("A:\SUB\X\x01.IMG").
class StandardErrorDiagnostics final : public dos::Diagnostics {
  public:
    struct Setup {
        // The rename prompt's answer comes from the keyboard: the user sees the prompt, no line.
        bool inputIsTerminal = false;
        // Standard error is the terminal the dialogue draws on: lines wait for release().
        bool keepUntilReleased = false;
        // Standard output, when buffered: flushed before each line, so that a log of both
        // (`> log 2>&1`) reads in the order things happened.
        ByteSink* outputFirst = nullptr;
    };

    // `drives` names the host directory behind each drive letter, for the hints.
    StandardErrorDiagnostics(int descriptor, const PosixFileSystem& drives, Setup setup);
    StandardErrorDiagnostics(const StandardErrorDiagnostics&) = delete;
    StandardErrorDiagnostics& operator=(const StandardErrorDiagnostics&) = delete;

    void failed(const RuntimeError& failure, const dos::DiagnosticSubject& subject) override;
    void driveMissing(char drive) override;
    void renameAnswerFollows(const Text& existingName) override;
    void imageNote(const Text& image, const Text& note) override;

    // Writes the lines kept so far; later lines are written at once. Called once the terminal has
    // been given back.
    void release();

  private:
    Text driveText(char drive) const;
    Text pathText(const Text& name) const;
    void emit(const Text& what);
    void writeLine(const Text& line) const;

    int descriptor_;
    const PosixFileSystem& drives_;
    Setup setup_;
    std::vector<Text> kept_;
};

}  // namespace wavecopy::host
