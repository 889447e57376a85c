#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/Text.h"

namespace wavecopy::dos {

inline constexpr std::uint8_t attributeReadOnly = 0x01;
inline constexpr std::uint8_t attributeDirectory = 0x10;

// An entry as the directory search yields it: its upper-case 8.3 name and DOS attribute byte.
struct DirectoryEntry {
    Text name;
    std::uint8_t attributes = 0;
};

class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    // One positioned read of up to `count` bytes; returns how many the file had there.
    virtual std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) = 0;
};

class WritableFile {
  public:
    virtual ~WritableFile() = default;
    // Hands the bytes to the host; on a full disk the file is closed with what was accepted.
    virtual void write(const unsigned char* bytes, std::size_t count) = 0;
    virtual void close() = 0;
};

// The drives and files of the host as the dialogue sees them: drive letters, current directories,
// 8.3 names. Every path given here has been completed (drive, '\', upper case). Failures are raised
// as RuntimeError with the program's codes.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual char currentDrive() const = 0;
    // Whether the drive exists (its current directory can be asked for); never raises.
    virtual bool hasDrive(char drive) = 0;
    // The drive's current directory as DOS reports it, "" at the root; raises 68 for no such drive.
    virtual Text currentDirectory(char drive) = 0;
    // The visible entries of a completed directory path ("A:\" or "A:\SUB\"), in search order.
    virtual std::vector<DirectoryEntry> listDirectory(const Text& completedDirectory) = 0;
    virtual std::uint64_t freeBytes(char drive) = 0;
    // Opens the image for reading through the access chain; the file is never written.
    virtual std::unique_ptr<ReadableFile> openImage(const Text& completedPath) = 0;
    // Creates (or truncates) an output file for writing only.
    virtual std::unique_ptr<WritableFile> createOutput(const Text& completedPath) = 0;
};

}  // namespace wavecopy::dos
