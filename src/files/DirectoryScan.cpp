#include "files/DirectoryScan.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/HostCalls.h"

namespace wavecopy::host {

namespace {

// Room for about a thousand records of 8.3 names per read.
constexpr std::size_t batchBytes = 32 * 1024;

}  // namespace

void scanDirectory(int directory, HostOperation operation,
                   const std::function<void(std::string_view name, unsigned char type)>& visit) {
    if (::lseek(directory, 0, SEEK_SET) < 0) {
        raiseHostError(errno, operation);
    }
    std::vector<char> batch(batchBytes);
    for (;;) {
        const ssize_t got = calls::readDirectory(directory, batch.data(), batch.size());
        if (got < 0) {
            raiseHostError(errno, operation);
        }
        if (got == 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            dirent64 record;
            std::memcpy(&record, batch.data() + at, offsetof(dirent64, d_name));
            const std::string_view name(batch.data() + at + offsetof(dirent64, d_name));
            at += record.d_reclen;
            if (name != "." && name != "..") {
                visit(name, record.d_type);
            }
        }
    }
}

}  // namespace wavecopy::host
