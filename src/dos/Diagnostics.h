#pragma once

#include "console/RuntimeError.h"
#include "console/Text.h"

namespace wavecopy::dos {

// What the dialogue was doing when a failure arose: the thing a diagnostic line names.
struct DiagnosticSubject {
    enum class Kind {
        commandLine,   // splitting the command line into the two prefixes
        imageListing,  // listing the disk images; `name` is the source prefix
        listing,       // listing a path or pattern; `name` is what was listed
        file,   // opening, reading, creating or writing a file; `name` as the dialogue gave it
        entry,  // waiting for an entry; `name` is its prompt
    };
    Kind kind = Kind::commandLine;
    Text name;
};

// The Unix side of the dialogue's failures: lines for standard error beside the DOS texts, which
// stay as they are. The session hands it what it knows; the host decides how and when to tell it.
class Diagnostics {
  public:
    virtual ~Diagnostics() = default;

    // A failure that ends the program, after its report line or unrecoverable-failure report.
    virtual void failed(const RuntimeError& failure, const DiagnosticSubject& subject) = 0;
    // At start-up: a prefix of the command line names a drive that does not exist.
    virtual void driveMissing(char drive) = 0;
    // The rename prompt is about to read its answer: a file named `existingName` exists.
    virtual void renameAnswerFollows(const Text& existingName) = 0;
    // Something the user should know of the image `image` that ends nothing: a damaged file on
    // the disk, an instrument whose other parts are on other disks.
    virtual void imageNote(const Text& image, const Text& note) = 0;
};

}  // namespace wavecopy::dos
