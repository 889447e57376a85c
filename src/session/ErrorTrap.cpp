/*
 * Decides what follows a failure or a break: handle() either returns a ResumePoint, so the
 * dialogue goes on, or ends the program by throwing ProgramEnd. Each ending closes the session's
 * files through closeAllFiles_ before it throws. reportAndEnd() adds the usage text, while
 * reportFatal() and onBreak() go through failureEnding(), which waits for a key when there is a
 * keyboard. arm() has to come first, or handle() treats the failure as fatal.
 */
#include "session/ErrorTrap.h"

#include "console/Console.h"
#include "console/ErrorMessages.h"
#include "console/KeyboardWait.h"

namespace wavecopy {

namespace {

constexpr const char* usageText =
    "Usage: 'wavecopy x: y%' where x: is source drive / y: is destination drive.";

// The handler's one step that can fail is the write-protect entry; the report names it the way a
// DOS program names the code behind the failing call: the handler's segment and the step's offset.
constexpr const char* writeProtectEntryAddress = "3000:0003";

constexpr const char* writeProtectPrompt = "Write protected disk. Hit <ret>.";

}  // namespace

ErrorTrap::ErrorTrap(Console& console, dos::Diagnostics& diagnostics,
                     std::function<void()> closeAllFiles, KeyboardWait* keyboard)
    : console_(console),
      diagnostics_(diagnostics),
      closeAllFiles_(std::move(closeAllFiles)),
      keyboard_(keyboard) {}

void ErrorTrap::arm() {
    armed_ = true;
}

ResumePoint ErrorTrap::handle(const RuntimeError& failure, DialoguePoint failedAt,
                              const dos::DiagnosticSubject& subject) {
    if (!armed_ || handling_) {
        reportFatal(failure, subject);
    }
    handling_ = true;
    // The probe works on the hidden page and may have failed there, so the console goes back to
    // page 0 first.
    console_.setPages(0, 0);
    // A failed probe means the name is free, whatever its error code, so this test stands before
    // the one for permissionDenied.
    if (failedAt == DialoguePoint::probe) {
        handling_ = false;
        return ResumePoint::write;
    }
    if (failedAt != DialoguePoint::renameEntry &&
        failure.errorCode == ErrorCode::permissionDenied) {
        try {
            console_.promptText(writeProtectPrompt, {.noQuestionMark = true, .stayOnLine = true});
        } catch (const RuntimeError& entryFailure) {
            // The entry's own error code replaces that of the first failure, with region 30000 as
            // its line.
            reportFatal(RuntimeError{entryFailure.errorCode, regionOf(DialoguePoint::handler)},
                        {dos::DiagnosticSubject::Kind::entry, writeProtectPrompt});
        }
        handling_ = false;
        return ResumePoint::probe;
    }
    reportAndEnd(failure, subject);
}

// A failed write prints 10020 between "line:" and "Error", then the error code.
void ErrorTrap::reportAndEnd(const RuntimeError& failure, const dos::DiagnosticSubject& subject) {
    console_.printItem("line:", Separator::Semicolon);
    console_.printItem(static_cast<std::int32_t>(failure.errorLine), Separator::Semicolon);
    console_.printItem("Error", Separator::Semicolon);
    console_.printItem(failure.errorCode, Separator::EndOfLine);
    diagnostics_.failed(failure, subject);
    printUsage();
    endProgram(exitFailure);
}

void ErrorTrap::printUsage() {
    console_.printItem(usageText, Separator::EndOfLine);
}

void ErrorTrap::endProgram(int exitStatus) {
    closeAllFiles_();
    throw ProgramEnd{exitStatus};
}

void ErrorTrap::reportFatal(const RuntimeError& failure, const dos::DiagnosticSubject& subject) {
    console_.writeDirect("\n" + errorMessage(failure.errorCode) + " in line " +
                         std::to_string(failure.errorLine) + " of module WAVECOPY at address " +
                         writeProtectEntryAddress + "\n");
    diagnostics_.failed(failure, subject);
    failureEnding(exitFailure);
}

void ErrorTrap::onBreak() {
    if (keyboard_ != nullptr) {
        keyboard_->discardTypedAhead();
    }
    console_.writeDirect("*Break*");
    failureEnding(exitInterrupted);
}

void ErrorTrap::failureEnding(int exitStatus) {
    // Files are closed before the wait, so they do not stay open while the message stands.
    closeAllFiles_();
    if (keyboard_ != nullptr) {
        console_.writeDirect("\nHit any key to return to system");
        // A key typed earlier would otherwise dismiss the message at once.
        keyboard_->discardTypedAhead();
        keyboard_->waitForAnyKey();
        console_.writeDirect("\n");
    }
    throw ProgramEnd{exitStatus};
}

}  // namespace wavecopy
