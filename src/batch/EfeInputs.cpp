#include "batch/EfeInputs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "batch/BatchReport.h"
#include "console/RuntimeError.h"
#include "disk/BigEndian.h"
#include "disk/DiskLayout.h"
#include "disk/EfeLayout.h"
#include "disk/FileKinds.h"
#include "dos/HostPaths.h"

namespace wavecopy {

namespace {

using diskwriter::DiskItem;

using disk::efeHeaderBytes;

// A file's blocks read from its EFE file when the image is written: opened at its first block,
// closed behind its last, so that a hard disk of files holds one open at a time.
class EfeBlocks final : public diskwriter::FileContent {
  public:
    EfeBlocks(dos::HostPaths& paths, std::string path, std::uint64_t size)
        : paths_(paths), path_(std::move(path)), size_(size) {}

    void copyOut(std::uint64_t offset, unsigned char* into, std::size_t count) const override {
        if (!file_) {
            file_ = paths_.openImage(path_);
        }
        std::size_t done = 0;
        while (done < count) {
            const std::size_t got =
                file_->readAt(efeHeaderBytes + offset + done, into + done, count - done);
            if (got == 0) {
                throw RuntimeError{ErrorCode::inputPastEndOfFile, 0, 0,
                                   "an EFE file grew shorter while the image was written"};
            }
            done += got;
        }
        if (offset + count >= size_) {
            file_.reset();
        }
    }

  private:
    dos::HostPaths& paths_;
    std::string path_;
    std::uint64_t size_;
    mutable std::unique_ptr<dos::ReadableFile> file_;
};

std::string lastName(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class InputReader {
  public:
    InputReader(dos::HostPaths& paths, EfeInputs& inputs) : paths_(paths), inputs_(inputs) {}

    // False once something is refused.
    bool readInput(const std::string& path, std::vector<DiskItem>& into) {
        try {
            paths_.openImage(path);
        } catch (const RuntimeError& failure) {
            if (failure.hostError != EISDIR) {
                return refuse(path, failureReason(failure));
            }
            const std::string name = lastName(path);
            if (name == "." || name == ".." || name == "/") {
                return refuse(path, "a folder given as '" + name +
                                        "' has no name for the disk: give it by its name");
            }
            return readFolder(path, name, 1, into);
        }
        return readEntryFile(path, into);
    }

  private:
    bool readEfe(const std::string& path, dos::ReadableFile& file, std::vector<DiskItem>& into) {
        std::array<unsigned char, efeHeaderBytes> header{};
        const std::uint64_t size = file.size();
        std::size_t got = 0;
        while (got < header.size()) {
            const std::size_t more = file.readAt(got, header.data() + got, header.size() - got);
            if (more == 0) {
                break;
            }
            got += more;
        }
        if (got <= disk::efeEndOfText || !disk::hasEfeMarks(header.data())) {
            return refuse(path, "not an EFE file: no EFE header at its start");
        }
        if (got < efeHeaderBytes) {
            return refuse(path, "an EFE file cut short: its header ends after " +
                                    std::to_string(got) + " of 512 bytes");
        }
        const std::uint8_t type = header[disk::efeTypeOffset];
        if (!diskwriter::isFileType(type)) {
            return refuse(path, "its EFE header gives type " + std::to_string(type) + " (" +
                                    disk::fileKindName(type) + "), which is no kind of file");
        }
        const std::uint64_t wholeBlocks = (size - efeHeaderBytes) / disk::blockSize;
        std::uint32_t blocks = disk::bigEndian16(&header[disk::efeSizeOffset]);
        if (blocks == 0) {
            // As the reader takes such a file: every whole block behind the header.
            if (wholeBlocks == 0 || wholeBlocks > disk::largestFileBlocks) {
                return refuse(path,
                              "its EFE header gives no size, and the blocks behind it are "
                              "no file's (" +
                                  std::to_string(wholeBlocks) + ")");
            }
            blocks = static_cast<std::uint32_t>(wholeBlocks);
        } else if (wholeBlocks < blocks) {
            return refuse(path, "an EFE file cut short: it ends after " +
                                    std::to_string(wholeBlocks) + " of its " +
                                    std::to_string(blocks) + " blocks");
        }
        std::string name(header.begin() + disk::efeNameOffset,
                         header.begin() + disk::efeNameOffset + disk::efeNameBytes);
        name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
        DiskItem item;
        item.source = path;
        item.name = name;
        item.type = type;
        item.part = header[disk::efePartOffset];
        item.blocks = blocks;
        item.content =
            std::make_shared<EfeBlocks>(paths_, path, std::uint64_t{blocks} * disk::blockSize);
        into.push_back(std::move(item));
        return true;
    }

    // An EFE file's header, read through a file of its own that is closed again at once.
    bool readEntryFile(const std::string& path, std::vector<DiskItem>& into) {
        try {
            const std::unique_ptr<dos::ReadableFile> file = paths_.openImage(path);
            return readEfe(path, *file, into);
        } catch (const RuntimeError& failure) {
            return refuse(path, failureReason(failure));
        }
    }

    bool readFolder(const std::string& path, const std::string& name, int depth,
                    std::vector<DiskItem>& into) {
        if (depth > disk::deepestFolder) {
            return refuse(path, "folders nested deeper than " +
                                    std::to_string(disk::deepestFolder) +
                                    ", which no reader follows");
        }
        DiskItem folder;
        folder.source = path;
        folder.folder = true;
        folder.name = name;
        try {
            const std::unique_ptr<dos::OutputFolder> entries = paths_.openFolder(path);
            std::vector<std::string> names = entries->entryNames();
            std::sort(names.begin(), names.end());
            const std::string prefix = path.ends_with('/') ? path : path + "/";
            for (const std::string& entry : names) {
                if (entry.starts_with('.')) {
                    continue;
                }
                const std::string entryPath = prefix + entry;
                bool fine = true;
                if (entries->openFolder(entry)) {
                    fine = readFolder(entryPath, entry, depth + 1, folder.items);
                } else if (entries->regularFileSize(entry)) {
                    fine = readEntryFile(entryPath, folder.items);
                } else {
                    inputs_.notes.push_back(
                        {entryPath,
                         "left out: not a plain file or folder (links are not followed)"});
                }
                if (!fine) {
                    return false;
                }
            }
        } catch (const RuntimeError& failure) {
            return refuse(path, failureReason(failure));
        }
        into.push_back(std::move(folder));
        return true;
    }

    bool refuse(const std::string& path, std::string reason) {
        inputs_.refusal = {path, std::move(reason)};
        return false;
    }

    dos::HostPaths& paths_;
    EfeInputs& inputs_;
};

}  // namespace

EfeInputs readEfeInputs(dos::HostPaths& paths, const std::vector<std::string>& inputs) {
    EfeInputs read;
    InputReader reader(paths, read);
    for (const std::string& input : inputs) {
        if (!reader.readInput(input, read.root)) {
            break;
        }
    }
    return read;
}

}  // namespace wavecopy
