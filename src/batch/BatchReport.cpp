/*
 * Formats what a batch run reports and keeps standard output, standard error and the progress line
 * from running into one another. Result lines and error lines meet in writeAround, which lifts the
 * progress line off the terminal, writes, and draws it again. The counters grow as outcomes are
 * reported: files written feed the redrawn progress line, and all three end up in the summary.
 */
#include "batch/BatchReport.h"

#include <cstring>

#include "console/ByteSink.h"
#include "console/ErrorMessages.h"
#include "console/EscapedText.h"
#include "console/ProgressLine.h"
#include "console/RuntimeError.h"

namespace wavecopy {

namespace {

constexpr std::string_view programPrefix = "wavecopy: ";

// Only a count of exactly 1 stays singular, so 0 gives "0 files".
std::string counted(std::size_t count, std::string_view thing) {
    return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

}  // namespace

std::string failureReason(const RuntimeError& failure) {
    if (failure.hostReason != nullptr) {
        return failure.hostReason;
    }
    return failure.hostError != 0 ? std::strerror(failure.hostError)
                                  : errorMessage(failure.errorCode);
}

void BatchReport::line(const Text& fields) {
    writeAround(output_, fields + "\n");
}

void BatchReport::usageError(const std::string& complaint) {
    errorLine(complaint);
    // Goes to the sink directly: runBatch reports a usage error before any progress is shown.
    errors_.write(helpHint);
    errors_.flush();
}

void BatchReport::refused(const std::string& complaint) {
    errorLine(complaint);
}

void BatchReport::failed(const BatchSubject& subject, const RuntimeError& failure) {
    failed(subject, failureReason(failure));
}

void BatchReport::failed(const BatchSubject& subject, const std::string& reason) {
    // runBatch reads this count for its exit status, so a note must not raise it.
    ++failures_;
    errorLine(subjectText(subject) + ": " + reason);
}

void BatchReport::note(const BatchSubject& subject, const std::string& note) {
    errorLine(subjectText(subject) + ": " + note);
}

void BatchReport::fileWritten(const Text& fields) {
    fileToWrite(fields);
    // writeAround flushes only while a progress line is showing, so the promise to the caller
    // needs this flush.
    output_.flush();
}

void BatchReport::fileToWrite(const Text& fields) {
    // Counted before the line goes out, because the redraw that follows it shows the new count.
    ++filesWritten_;
    line(fields);
}

void BatchReport::fileAlreadyThere(const Text& fields) {
    ++filesAlreadyThere_;
    line(fields);
}

void BatchReport::showProgress(std::size_t image, std::size_t imageCount, const std::string& path) {
    progressImage_ = "image " + std::to_string(image) + " of " + std::to_string(imageCount) + ": " +
                     escapedText(path);
    redrawProgress();
}

void BatchReport::endProgress() {
    // An empty text keeps later lines, the summary among them, from drawing the progress line
    // again.
    progressImage_.clear();
    if (progress_ != nullptr) {
        progress_->erase();
    }
}

void BatchReport::summary(bool dryRun) {
    errorLine(counted(filesWritten_, "file") + (dryRun ? " would be written, " : " written, ") +
              std::to_string(filesAlreadyThere_) + " already there, " + std::to_string(failures_) +
              " failed");
}

std::string BatchReport::subjectText(const BatchSubject& subject) {
    const std::string image = escapedText(subject.image);
    // Only the path is escaped here; callers must escape disk names they put into `within`.
    return subject.within.empty() ? image : image + ": " + subject.within;
}

// Standard output first, so that a log of both (`> log 2>&1`) reads in the order things happened.
void BatchReport::errorLine(const std::string& text) {
    output_.flush();
    writeAround(errors_, std::string(programPrefix) + text + "\n");
    errors_.flush();
}

void BatchReport::writeAround(ByteSink& sink, const std::string& text) {
    if (progress_ == nullptr || progressImage_.empty()) {
        sink.write(text);
        return;
    }
    progress_->erase();
    sink.write(text);
    // Text still buffered would otherwise land after the redrawn progress line.
    sink.flush();
    redrawProgress();
}

void BatchReport::redrawProgress() {
    if (progress_ != nullptr && !progressImage_.empty()) {
        progress_->show(progressImage_ + ": " + counted(filesWritten_, "file") + " written");
    }
}

}  // namespace wavecopy
