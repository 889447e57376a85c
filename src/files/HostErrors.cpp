#include "files/HostErrors.h"

#include <array>
#include <cerrno>

#include "console/RuntimeError.h"

namespace wavecopy::host {

namespace {

constexpr std::size_t operationCount = 5;

struct ErrnoRow {
    int error;
    // Indexed by HostOperation: list, openImage, readImage, createOutput, writeOutput.
    std::array<std::int16_t, operationCount> codes;
};

// The one table from host errors to the program's codes. A missing directory is "not found" to the
// listing and "path not found" to an open or create; a refused write permission is a
// write-protected disk when a file is made and an access error on a file that exists; no room is
// "too many files" for a create and "disk full" for a write; a name taken is an access error.
constexpr std::array<ErrnoRow, 24> errnoTable{{
    {ENOENT, {53, 76, 57, 76, 57}},       {ENOTDIR, {53, 76, 57, 76, 57}},
    {ENAMETOOLONG, {64, 64, 57, 64, 57}}, {EACCES, {53, 75, 75, 70, 70}},
    {EPERM, {53, 75, 75, 70, 70}},        {EROFS, {70, 70, 70, 70, 70}},
    {EBUSY, {70, 70, 70, 70, 70}},        {ETXTBSY, {70, 70, 70, 70, 70}},
    {EAGAIN, {70, 70, 70, 70, 70}},       {EDEADLK, {70, 70, 70, 70, 70}},
    {EISDIR, {53, 75, 75, 75, 75}},       {ELOOP, {53, 75, 75, 75, 75}},
    {EEXIST, {57, 75, 57, 75, 57}},       {EBADF, {57, 75, 75, 75, 75}},
    {ENOSPC, {57, 75, 57, 67, 61}},       {EDQUOT, {57, 75, 57, 67, 61}},
    {EFBIG, {57, 75, 57, 57, 61}},        {EMFILE, {67, 75, 75, 67, 67}},
    {ENFILE, {67, 75, 75, 67, 67}},       {ENOMEM, {7, 7, 7, 7, 7}},
    {ENOMEDIUM, {71, 71, 71, 71, 71}},    {ENXIO, {71, 71, 71, 71, 71}},
    {ENODEV, {71, 71, 71, 71, 71}},       {EMEDIUMTYPE, {72, 72, 72, 72, 72}},
}};

// EIO and every errno the table does not name: a failure of the disk.
constexpr std::int16_t otherFailureCode = ErrorCode::deviceIoError;

}  // namespace

std::int16_t errorCodeFor(int error, HostOperation operation) {
    if (error == EWOULDBLOCK) {
        error = EAGAIN;
    }
    for (const ErrnoRow& row : errnoTable) {
        if (row.error == error) {
            return row.codes[static_cast<std::size_t>(operation)];
        }
    }
    return otherFailureCode;
}

void raiseHostError(int error, HostOperation operation) {
    throw RuntimeError{errorCodeFor(error, operation), 0, error};
}

}  // namespace wavecopy::host
