#include "diskwriter/ImagePlan.h"

#include <map>

#include "disk/DiskLayout.h"
#include "diskwriter/DiskGeometry.h"

namespace wavecopy::diskwriter {

namespace {

constexpr std::uint8_t lastFileType = 34;  // an ASR macro
constexpr char firstShownCharacter = ' ';
constexpr char lastShownCharacter = '~';

std::string blocksText(std::uint32_t count) {
    return std::to_string(count) + (count == 1 ? " block" : " blocks");
}

std::string folderText(const std::vector<std::string>& path) {
    std::string text = "/";
    for (const std::string& name : path) {
        text += name + "/";
    }
    return text;
}

// The first pass: every judgement, and the blocks the items take, without a block given.
class PlanCheck {
  public:
    explicit PlanCheck(std::uint32_t blocks)
        : blocks_(blocks), room_(blocks - disk::firstDataBlock(blocks)) {}

    bool check(const std::vector<DiskItem>& items, std::vector<std::string>& path) {
        std::map<std::string, const DiskItem*> names;
        int count = 0;
        for (const DiskItem& item : items) {
            if (++count > filesPerDirectory) {
                return refuse(item, "no room in " + folderText(path) + ": a directory holds " +
                                        std::to_string(filesPerDirectory) + " files");
            }
            if (const std::string fault = nameFault(item.name); !fault.empty()) {
                return refuse(item, fault);
            }
            const auto [named, fresh] = names.emplace(item.name, &item);
            if (!fresh) {
                return refuse(item, "its name " + item.name + " is taken in " + folderText(path) +
                                        " by " + named->second->source +
                                        ": put one of the two in a folder of its own");
            }
            if (item.folder) {
                if (!take(item, disk::directoryBlocks)) {
                    return false;
                }
                ++folders;
                path.push_back(item.name);
                const bool fine = check(item.items, path);
                path.pop_back();
                if (!fine) {
                    return false;
                }
            } else {
                if (!isFileType(item.type)) {
                    return refuse(
                        item, "its kind (" + std::to_string(item.type) + ") is no kind of file");
                }
                if (item.blocks == 0 || item.blocks > disk::largestFileBlocks) {
                    return refuse(item, "a file has 1 to " +
                                            std::to_string(disk::largestFileBlocks) + " blocks");
                }
                if (!take(item, item.blocks)) {
                    return false;
                }
                ++files;
            }
        }
        return true;
    }

    ImageRefusal refusal;
    std::size_t files = 0;
    std::size_t folders = 0;

  private:
    bool take(const DiskItem& item, std::uint32_t blocks) {
        const std::string disk = diskDescription(blocks_);
        if (blocks > room_) {
            return refuse(item, blocksText(blocks) + ", more than " + disk + " holds (" +
                                    std::to_string(room_) + ")");
        }
        if (blocks > room_ - taken_) {
            return refuse(item, "no room left for its " + blocksText(blocks) +
                                    ": what comes before it takes " + std::to_string(taken_) +
                                    " of the " + std::to_string(room_) + " blocks of " + disk);
        }
        taken_ += blocks;
        return true;
    }
    bool refuse(const DiskItem& item, std::string reason) {
        refusal = {item.source, std::move(reason)};
        return false;
    }

    std::uint32_t blocks_;
    std::uint32_t room_;
    std::uint32_t taken_ = 0;
};

// The second pass, which cannot fail once the first has passed: a fresh disk filled in order has
// its free blocks in one run behind the last file.
void layOut(NewDisk& disk, std::uint32_t directory, int firstEntry,
            const std::vector<DiskItem>& items) {
    int index = firstEntry;
    for (const DiskItem& item : items) {
        const std::uint32_t count = item.folder ? disk::directoryBlocks : item.blocks;
        const std::uint32_t start = *disk.firstFit(count, disk.firstDataBlock());
        if (item.folder) {
            disk.putSubdirectory(directory, index, item.name, start);
            layOut(disk, start, 1, item.items);
        } else {
            disk.putFile(directory, index, {item.type, item.name, 0, 0, 0, item.part, 0},
                         {{start, count}}, item.content);
        }
        ++index;
    }
}

}  // namespace

bool isFileType(std::uint8_t type) {
    return disk::isFileEntryType(type) && type <= lastFileType;
}

std::string nameFault(const std::string& name) {
    if (name.empty() || name.find_first_not_of(' ') == std::string::npos) {
        return "it has no name the sampler can show";
    }
    if (name.size() > entryNameLength) {
        return "its name " + name + " is longer than the sampler's 12 characters";
    }
    for (const char c : name) {
        if (c < firstShownCharacter || c > lastShownCharacter) {
            return "its name holds a character the sampler cannot show (byte " +
                   std::to_string(static_cast<unsigned char>(c)) + ")";
        }
    }
    return {};
}

std::string diskDescription(std::uint32_t blocks) {
    if (blocks == doubleDensityBlocks) {
        return "a DD floppy";
    }
    if (blocks == highDensityBlocks) {
        return "an HD floppy";
    }
    return "a hard disk of " + std::to_string(blocks) + " blocks";
}

PlannedImage planImage(const std::vector<DiskItem>& root, std::uint32_t blocks) {
    PlannedImage planned;
    if (!isFormattable(blocks)) {
        planned.refusal = {"", diskDescription(blocks) + " cannot be formatted"};
        return planned;
    }
    PlanCheck check(blocks);
    std::vector<std::string> path;
    if (!check.check(root, path)) {
        planned.refusal = check.refusal;
        return planned;
    }
    planned.disk = std::make_unique<NewDisk>(blocks);
    layOut(*planned.disk, disk::rootDirectoryBlock, 0, root);
    planned.files = check.files;
    planned.folders = check.folders;
    return planned;
}

}  // namespace wavecopy::diskwriter
