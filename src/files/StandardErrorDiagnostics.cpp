#include "files/StandardErrorDiagnostics.h"

#include <unistd.h>

#include <cerrno>

#include "console/ByteSink.h"
#include "console/ErrorMessages.h"
#include "console/EscapedText.h"
#include "console/TextOps.h"
#include "dos/DosNames.h"
#include "files/PosixFileSystem.h"

namespace wavecopy::host {

namespace {

using Kind = dos::DiagnosticSubject::Kind;

constexpr const char* program = "wavecopy: ";
constexpr const char* imagePattern = "*.G??";

// A DOS path as a line shows it: the bytes of its names escaped as the batch mode's fields are;
// its separators, which no DOS name can hold, stay as they are, so "A:\X.IMG" reads as typed.
Text escapedDosPath(const Text& path) {
    Text shown;
    std::size_t nameStart = 0;
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at == path.size() || dos::isSeparator(path[at])) {
            shown += escapedText(std::string_view(path).substr(nameStart, at - nameStart));
            if (at < path.size()) {
                shown += path[at];
            }
            nameStart = at + 1;
        }
    }
    return shown;
}

Text quoted(const Text& prompt) {
    return "\"" + escapedText(prompt) + "\"";
}

// The hint after the message, where the code alone leaves the user guessing.
Text hintFor(const RuntimeError& failure, const dos::DiagnosticSubject& subject) {
    switch (failure.errorCode) {
        case ErrorCode::fileNotFound:
            if (subject.kind == Kind::imageListing) {
                const Text prefix = dos::upperCase(subject.name);
                return prefix.size() == 2 && dos::hasDriveDesignator(prefix)
                           ? " (no disk images on drive " + escapedDosPath(prefix) + ")"
                           : " (no disk images in " + escapedDosPath(prefix) + ")";
            }
            return "";
        case ErrorCode::badFileName:
            return " (not a DOS file name)";
        case ErrorCode::illegalFunctionCall:
            return subject.kind == Kind::commandLine
                       ? " (give a source and a destination drive, as in 'wavecopy A: B:')"
                       : "";
        case ErrorCode::inputPastEndOfFile:
            return subject.kind == Kind::entry ? " (no answer for " + quoted(subject.name) + ")"
                                               : "";
        default:
            return "";
    }
}

}  // namespace

StandardErrorDiagnostics::StandardErrorDiagnostics(int descriptor, const PosixFileSystem& drives,
                                                   Setup setup)
    : descriptor_(descriptor), drives_(drives), setup_(setup) {}

void StandardErrorDiagnostics::failed(const RuntimeError& failure,
                                      const dos::DiagnosticSubject& subject) {
    Text what;
    switch (subject.kind) {
        case Kind::commandLine:
            what = "command line";
            break;
        case Kind::entry:
            what = failure.errorCode == ErrorCode::inputPastEndOfFile
                       ? "standard input"
                       : "answer to " + quoted(subject.name);
            break;
        case Kind::imageListing:
        case Kind::listing:
        case Kind::file:
            if (failure.errorCode == ErrorCode::deviceUnavailable) {
                what = driveText(dos::driveOf(trimLeading(subject.name), drives_.currentDrive()));
            } else if (subject.kind == Kind::file) {
                what = pathText(subject.name);
            } else {
                what = escapedDosPath(dos::upperCase(trimLeading(subject.name)));
                if (subject.kind == Kind::imageListing) {
                    what += imagePattern;
                }
            }
            break;
    }
    emit(what + ": " + errorMessage(failure.errorCode) + hintFor(failure, subject));
}

void StandardErrorDiagnostics::driveMissing(char drive) {
    emit("warning: " + driveText(drive));
}

void StandardErrorDiagnostics::renameAnswerFollows(const Text& existingName) {
    if (!setup_.inputIsTerminal) {
        emit(pathText(existingName) + " exists; the next input line names the new file");
    }
}

void StandardErrorDiagnostics::imageNote(const Text& image, const Text& note) {
    emit(pathText(image) + ": " + escapedText(note));
}

void StandardErrorDiagnostics::release() {
    setup_.keepUntilReleased = false;
    for (const Text& line : kept_) {
        writeLine(line);
    }
    kept_.clear();
}

// Why a drive does not exist, in terms of the variable that makes it.
Text StandardErrorDiagnostics::driveText(char drive) const {
    const char upper = dos::upperCase(drive);
    const Text letter = escapedText(std::string_view(&upper, 1));
    if (upper < 'A' || upper > 'Z') {
        return "drive " + letter + ": does not exist (drives are A: to Z:)";
    }
    const auto root = drives_.drives().find(upper);
    if (root == drives_.drives().end()) {
        return "drive " + letter + ": is not set (set WAVECOPY_DRIVE_" + letter +
               " to a directory)";
    }
    return "drive " + letter + ": is " + escapedText(root->second) + ", which is not a directory";
}

// A file name as the file system completes it: drive, root (every drive's current directory),
// upper case.
Text StandardErrorDiagnostics::pathText(const Text& name) const {
    const Text upper = dos::upperCase(trimLeading(name));
    const bool designated = dos::hasDriveDesignator(upper);
    const Text rest = designated ? upper.substr(2) : upper;
    Text path{dos::driveOf(upper, drives_.currentDrive()), ':'};
    if (rest.empty() || !dos::isSeparator(rest[0])) {
        path += '\\';
    }
    return escapedDosPath(path + rest);
}

void StandardErrorDiagnostics::emit(const Text& what) {
    const Text line = program + what + "\n";
    if (setup_.keepUntilReleased) {
        kept_.push_back(line);
    } else {
        writeLine(line);
    }
}

void StandardErrorDiagnostics::writeLine(const Text& line) const {
    if (setup_.outputFirst != nullptr) {
        setup_.outputFirst->flush();
    }
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t result = ::write(descriptor_, line.data() + written, line.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        // Standard error is the last place to tell anything: a line it refuses is dropped.
        if (result <= 0) {
            break;
        }
        written += static_cast<std::size_t>(result);
    }
}

}  // namespace wavecopy::host
