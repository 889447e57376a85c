#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/Text.h"

namespace wavecopy {

class ByteSink;
class ProgressLine;
struct RuntimeError;

// What a line on standard error is about: an image as the command line names it and, inside it,
// the place in the program's own words ("instrument 2 wave 3"), empty for the image as a whole.
struct BatchSubject {
    BatchSubject(std::string_view imagePath, std::string place = {})
        : image(imagePath), within(std::move(place)) {}

    std::string_view image;
    std::string within;
};

inline BatchSubject instrumentSubject(std::string_view imagePath, int instrument) {
    return {imagePath, "instrument " + std::to_string(instrument)};
}

inline BatchSubject waveSubject(std::string_view imagePath, int instrument, int wave) {
    BatchSubject subject = instrumentSubject(imagePath, instrument);
    subject.within += " wave " + std::to_string(wave);
    return subject;
}

// What a batch run tells: its lines on standard output, one line on standard error per failure and
// a summary, and the progress line when standard error is a terminal. Standard error says
// "wavecopy: " first, then the image path as given, escaped as the fields of --list are
// (console/EscapedText.h): a path cannot split a line or drive the terminal.
//
// The line of a file written reaches standard output once the file is named and every line before
// it is out, so that whatever ends the run (kill -9 aside), every file it wrote has its line. The
// run calls it from one thread at a time (batch/OrderedWrites.h).
class BatchReport {
  public:
    // `progress` is null unless standard error is a terminal that takes it.
    BatchReport(ByteSink& output, ByteSink& errors, ProgressLine* progress)
        : output_(output), errors_(errors), progress_(progress) {}

    // A line of fields on standard output; the fields are given joined by tabs, escaped.
    void line(const Text& fields);
    // "wavecopy: complaint" and the line that points to --help, for a command line that is
    // wrong; anything of the command line in it escaped by the caller.
    void usageError(const std::string& complaint);
    // "wavecopy: complaint" for what keeps a well-formed command from running at all.
    void refused(const std::string& complaint);
    // "wavecopy: IMAGE: within: reason" for a failure that stops nothing but its subject.
    void failed(const BatchSubject& subject, const RuntimeError& failure);
    // The same for a failure the program tells in its own words.
    void failed(const BatchSubject& subject, const std::string& reason);
    // "wavecopy: IMAGE: within: note" for what the user should know but fails nothing.
    void note(const BatchSubject& subject, const std::string& note);
    // The line of a file written, out on standard output before this returns; counted for the
    // progress line and the summary.
    void fileWritten(const Text& fields);
    // The line of a file a dry run would write, counted the same; it may wait in the buffer.
    void fileToWrite(const Text& fields);
    // The line of a file the folder held before the run with exactly the bytes of the wave, told
    // as if it were written and counted apart; it may wait in the buffer.
    void fileAlreadyThere(const Text& fields);

    void showProgress(std::size_t image, std::size_t imageCount, const std::string& path);
    void endProgress();
    // "wavecopy: 412 files written, 3 already there, 1 failed" ("would be written" when nothing
    // was), "already there" also at 0, so that a script finds the same three counts every time.
    void summary(bool dryRun);

    std::size_t failures() const { return failures_; }

  private:
    static std::string subjectText(const BatchSubject& subject);
    void errorLine(const std::string& text);
    // Writes to one of the two sinks with the progress line out of the way, then puts it back.
    void writeAround(ByteSink& sink, const std::string& text);
    void redrawProgress();

    ByteSink& output_;
    ByteSink& errors_;
    ProgressLine* progress_;
    std::string progressImage_;  // "image 3 of 100: PATH", empty before the first image
    std::size_t filesWritten_ = 0;
    std::size_t filesAlreadyThere_ = 0;
    std::size_t failures_ = 0;
};

// The last line of every complaint about the command line, as GNU programs end theirs.
inline constexpr std::string_view helpHint = "Try 'wavecopy --help' for more information.\n";

// The reason of a failure in the host's words: its reason or errno's text, else the code's message.
std::string failureReason(const RuntimeError& failure);

}  // namespace wavecopy
