/*
 * Finds the text for an error code by searching a fixed table from the front, with a general
 * wording for codes it does not hold.
 */
#include "console/ErrorMessages.h"

#include <array>
#include <utility>

namespace wavecopy {

namespace {

// The count is written out, so it must change with the rows: too small does not compile, and too
// large adds entries of code 0 with a null message.
constexpr std::array<std::pair<std::int16_t, const char*>, 23> messages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

Text errorMessage(std::int16_t code) {
    for (const auto& [known, message] : messages) {
        if (known == code) {
            return message;
        }
    }
    return "Unprintable error";
}

}  // namespace wavecopy
