#pragma once

#include <cstdint>

namespace wavecopy {

// The one failure value of the program. Components raise it with a code only; the session stamps
// the region it stands in before handing the failure to the error trap.
struct RuntimeError {
    std::int16_t errorCode = 0;
    std::uint16_t errorLine = 0;
    // The host's errno when the host refused, else 0: the dialogue shows the code only, the batch
    // mode names the host's reason.
    int hostError = 0;
    // The host's refusal in words where no errno names it ("not a regular file"), else null; the
    // batch mode names it as it names an errno.
    const char* hostReason = nullptr;
};

namespace ErrorCode {
inline constexpr std::int16_t illegalFunctionCall = 5;
inline constexpr std::int16_t overflow = 6;
inline constexpr std::int16_t outOfMemory = 7;
inline constexpr std::int16_t typeMismatch = 13;
inline constexpr std::int16_t outOfStringSpace = 14;
inline constexpr std::int16_t deviceTimeout = 24;
inline constexpr std::int16_t deviceFault = 25;
inline constexpr std::int16_t outOfPaper = 27;
inline constexpr std::int16_t badFileNameOrNumber = 52;
inline constexpr std::int16_t fileNotFound = 53;
inline constexpr std::int16_t fileAlreadyOpen = 55;
inline constexpr std::int16_t deviceIoError = 57;
inline constexpr std::int16_t diskFull = 61;
inline constexpr std::int16_t inputPastEndOfFile = 62;
inline constexpr std::int16_t badRecordNumber = 63;
inline constexpr std::int16_t badFileName = 64;
inline constexpr std::int16_t tooManyFiles = 67;
inline constexpr std::int16_t deviceUnavailable = 68;
inline constexpr std::int16_t permissionDenied = 70;
inline constexpr std::int16_t diskNotReady = 71;
inline constexpr std::int16_t diskMediaError = 72;
inline constexpr std::int16_t pathFileAccessError = 75;
inline constexpr std::int16_t pathNotFound = 76;
}  // namespace ErrorCode

// Abandons the failing step at once.
[[noreturn]] inline void raise(std::int16_t code) {
    throw RuntimeError{code, 0};
}

// Ctrl-C or Ctrl-Break at a prompt: not a failure, it travels to the session's break ending.
struct BreakRequest {};

}  // namespace wavecopy
