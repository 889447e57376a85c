#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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
    // Its length in bytes.
    virtual std::uint64_t size() = 0;
    // All of the file when it is a copy held in memory, which no longer changes: a reader may
    // take its bytes from there instead of asking readAt each time. Empty otherwise.
    virtual std::span<const unsigned char> heldInMemory() const { return {}; }
};

// A new file that nobody sees half written: close() gives it its name once every byte is on the
// disk, and a file let go without a successful close() leaves nothing behind.
class WritableFile {
  public:
    // Discards the file unless close() has published it.
    virtual ~WritableFile() = default;
    // Hands the bytes to the host. A refused write (a full disk) discards the file at once; writes
    // after that raise 52 and close() publishes nothing.
    virtual void write(const unsigned char* bytes, std::size_t count) = 0;
    // Publishes the file under its name; a name that appeared meanwhile is never replaced (75),
    // and a failing close leaves no file of that name.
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
    // The visible entries of a completed directory path ("A:\" or "A:\SUB\") whose names match
    // any of the DOS patterns (as NamePattern: "*.G??", "PIANO.W99", "*.*"), each once, in search
    // order: several patterns cost one search.
    virtual std::vector<DirectoryEntry> listDirectory(const Text& completedDirectory,
                                                      std::span<const Text> patterns) = 0;
    std::vector<DirectoryEntry> listDirectory(const Text& completedDirectory, const Text& pattern) {
        return listDirectory(completedDirectory, std::span<const Text>(&pattern, 1));
    }
    virtual std::uint64_t freeBytes(char drive) = 0;
    // Opens the image for reading through the access chain; the file is never written.
    virtual std::unique_ptr<ReadableFile> openImage(const Text& completedPath) = 0;
    // A new output file for writing only; an existing entry of that name refuses it (75) and is
    // never replaced.
    virtual std::unique_ptr<WritableFile> createOutput(const Text& completedPath) = 0;
};

}  // namespace wavecopy::dos
