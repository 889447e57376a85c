#include "DiskStructureCheck.h"

#include <set>
#include <vector>

namespace wavecopy::testing {

namespace {

constexpr std::size_t block = 512;

class Checker {
  public:
    explicit Checker(const std::string& image) : image_(image) {}

    DiskStructure run() {
        if (image_.size() < 16 * block || image_.size() % block != 0) {
            fault("the image is no whole number of blocks, or too small for a disk");
            return result_;
        }
        const std::uint32_t n = be32(block + 14);
        result_.blocks = n;
        if (std::uint64_t{n} * block != image_.size()) {
            fault("the ID block gives " + std::to_string(n) + " blocks, the image holds " +
                  std::to_string(image_.size() / block));
            return result_;
        }
        fatBlocks_ = (n + 169) / 170;
        dataStart_ = 5 + fatBlocks_;
        claimed_.assign(n, false);
        checkSystemBlocks();
        walkDirectory(3, "/", 0, 0);
        checkDataArea();
        return result_;
    }

  private:
    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(image_[at]); }
    std::uint32_t be16(std::size_t at) const { return std::uint32_t{byte(at)} << 8 | byte(at + 1); }
    std::uint32_t be24(std::size_t at) const {
        return std::uint32_t{byte(at)} << 16 | be16(at + 1);
    }
    std::uint32_t be32(std::size_t at) const { return be16(at) << 16 | be16(at + 2); }
    std::string text(std::size_t at, std::size_t length) const { return image_.substr(at, length); }
    std::uint32_t fat(std::uint32_t b) const { return be24((5 + b / 170) * block + (b % 170) * 3); }
    bool blank(std::uint32_t b) const {
        for (std::size_t i = 0; i < block; i += 2) {
            if (byte(b * block + i) != 0x6D || byte(b * block + i + 1) != 0xB6) {
                return false;
            }
        }
        return true;
    }
    void fault(const std::string& what) { result_.faults.push_back(what); }

    void checkSystemBlocks() {
        const std::uint32_t n = result_.blocks;
        if (!blank(0)) {
            fault("block 0 does not hold the format pattern");
        }
        if (text(block + 38, 2) != "ID") {
            fault("no ID at block 1 byte 38");
        }
        if (byte(block + 1) != 0x80 || be32(block + 10) != 512) {
            fault("the ID block gives no removable medium or no 512-byte blocks");
        }
        const std::uint32_t sectors = be16(block + 4);
        const std::uint32_t heads = be16(block + 6);
        const std::uint32_t tracks = be16(block + 8);
        const bool floppy = n == 1600 || n == 3200;
        if ((floppy && (sectors != n / 160 || heads != 2 || tracks != 80)) ||
            sectors * heads * tracks < n) {
            fault("the ID block's geometry does not hold the disk's blocks");
        }
        if (text(2 * block + 28, 2) != "OS") {
            fault("no OS at block 2 byte 28");
        }
        result_.freeBlocks = be32(2 * block);
        for (std::uint32_t f = 0; f < fatBlocks_; ++f) {
            if (text((5 + f) * block + 510, 2) != "FB") {
                fault("no FB closing FAT block " + std::to_string(5 + f));
            }
        }
        std::uint32_t free = 0;
        for (std::uint32_t b = dataStart_; b < n; ++b) {
            free += fat(b) == 0 ? 1 : 0;
        }
        if (free != result_.freeBlocks) {
            fault("the OS block counts " + std::to_string(result_.freeBlocks) +
                  " free blocks, the FAT " + std::to_string(free));
        }
        for (std::uint32_t b = 0; b < dataStart_; ++b) {
            if (fat(b) > 1) {
                fault("the FAT entry of system block " + std::to_string(b) + " chains on");
            }
        }
    }

    // The blocks of a chain from `first`, or none after a fault.
    std::vector<std::uint32_t> chain(std::uint32_t first, std::uint32_t size,
                                     const std::string& what) {
        std::vector<std::uint32_t> blocks;
        std::uint32_t b = first;
        while (true) {
            if (b < dataStart_ || b >= result_.blocks || claimed_[b]) {
                fault(what + ": its chain reaches block " + std::to_string(b) +
                      ", outside the data area or another file's");
                return {};
            }
            claimed_[b] = true;
            blocks.push_back(b);
            const std::uint32_t next = fat(b);
            if (next == 1) {
                break;
            }
            if (next == 0 || next == 2 || blocks.size() >= size) {
                fault(what + ": its chain does not end after its " + std::to_string(size) +
                      " blocks");
                return {};
            }
            b = next;
        }
        if (blocks.size() != size) {
            fault(what + ": its chain has " + std::to_string(blocks.size()) +
                  " blocks, its entry " + std::to_string(size));
        }
        return blocks;
    }

    std::uint32_t runFromFirst(const std::vector<std::uint32_t>& blocks) const {
        std::uint32_t run = blocks.empty() ? 0 : 1;
        while (run < blocks.size() && blocks[run] == blocks[0] + run) {
            ++run;
        }
        return run;
    }

    void walkDirectory(std::uint32_t first, const std::string& path, std::uint32_t parent,
                       std::uint32_t entryInParent) {
        if (!visited_.insert(first).second || visited_.size() > 10000) {
            fault(path + ": a directory met twice");
            return;
        }
        const std::size_t at = first * block;
        if (text(at + 1022, 2) != "DR") {
            fault(path + ": no DR closing its directory");
        }
        for (std::size_t i = 1014; i < 1022; ++i) {
            if (byte(at + i) != 0) {
                fault(path + ": bytes behind its 39 entries are not zero");
                break;
            }
        }
        int used = 0;
        for (std::uint32_t e = 0; e < 39; ++e) {
            const std::size_t entry = at + 26 * e;
            const std::uint8_t type = byte(entry + 1);
            const std::string where = path + " entry " + std::to_string(e);
            if (byte(entry) != 0 || byte(entry + 23) != 0) {
                fault(where + ": bytes 0 or 23 are not zero");
            }
            if (type == 0) {
                if (text(entry, 26) != std::string(26, '\0')) {
                    fault(where + ": a free entry that is not all zero");
                }
                continue;
            }
            if (parent != 0 && e == 0) {
                if (type != 8 || be32(entry + 18) != parent || be16(entry + 16) != entryInParent) {
                    fault(where + ": no link to its parent directory");
                }
                continue;
            }
            ++used;
            const std::string name = text(entry + 2, 12);
            const std::uint32_t size = be16(entry + 14);
            const std::uint32_t contiguous = be16(entry + 16);
            const std::uint32_t start = be32(entry + 18);
            if (type == 8) {
                fault(where + ": a link to a parent outside entry 0 of a subdirectory");
            } else if (type == 2) {
                const std::vector<std::uint32_t> blocks = chain(start, 2, where);
                if (blocks.size() == 2 && blocks[1] != start + 1) {
                    fault(where + ": its directory's two blocks are not in a row");
                }
                const std::string inner = path + trimmed(name) + "/";
                result_.folders.push_back(inner);
                walkDirectory(start, inner, first, e);
                if (size != countHeld(start)) {
                    fault(where + ": its entry counts " + std::to_string(size) +
                          " files, its directory holds " + std::to_string(countHeld(start)));
                }
            } else {
                const std::vector<std::uint32_t> blocks = chain(start, size, where);
                if (!blocks.empty() && contiguous != runFromFirst(blocks)) {
                    fault(where + ": contiguous count " + std::to_string(contiguous) +
                          ", its chain's first run " + std::to_string(runFromFirst(blocks)));
                }
                CheckedFile file{path, name, type, byte(entry + 22), {}};
                for (const std::uint32_t b : blocks) {
                    file.bytes += text(b * block, block);
                }
                result_.files.push_back(std::move(file));
            }
        }
        if (parent != 0 && used > 38) {
            fault(path + ": more than 38 files in a subdirectory");
        }
    }

    std::uint32_t countHeld(std::uint32_t first) const {
        std::uint32_t held = 0;
        for (std::uint32_t e = 1; e < 39; ++e) {
            held += byte(first * block + 26 * e + 1) != 0 ? 1 : 0;
        }
        return held;
    }

    static std::string trimmed(std::string name) {
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
            name.pop_back();
        }
        return name;
    }

    void checkDataArea() {
        for (std::uint32_t b = dataStart_; b < result_.blocks; ++b) {
            const std::uint32_t entry = fat(b);
            if (entry == 0 && !blank(b)) {
                fault("free block " + std::to_string(b) + " does not hold the format pattern");
                return;
            }
            if (entry != 0 && entry != 2 && !claimed_[b]) {
                fault("block " + std::to_string(b) + " is taken in the FAT but no file's");
                return;
            }
        }
    }

    const std::string& image_;
    DiskStructure result_;
    std::uint32_t fatBlocks_ = 0;
    std::uint32_t dataStart_ = 0;
    std::vector<bool> claimed_;
    std::set<std::uint32_t> visited_;
};

}  // namespace

DiskStructure checkDiskStructure(const std::string& image) {
    return Checker(image).run();
}

}  // namespace wavecopy::testing
