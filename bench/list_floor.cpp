// The floor of a listing of real floppy images: the least a program can read to list every wave of
// plain 1:1 Ensoniq disk images. For each image it reads the root directory (blocks 3 and 4) with
// one pread, the FAT blocks its instruments' chains cross, and of each instrument only the blocks
// that hold its wave table and its wave headers (all 288 bytes of each, for the rate code and the
// loop), each block once; it prints one line per wave (image, entry, slot, name, bytes, rate code).
// No signature check, no subdirectory, no damaged chain: it knows the images are sound.
//
//   list_floor IMAGE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t blockSize = 512;
using Block = std::vector<unsigned char>;

class Image {
  public:
    explicit Image(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~Image() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }
    Block read(std::uint32_t block, std::size_t count = 1) const {
        Block bytes(blockSize * count, 0);
        if (::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(block) * blockSize) < 0) {
            bytes.assign(bytes.size(), 0);
        }
        return bytes;
    }
    // The FAT entry of `block`, its FAT block read once.
    std::uint32_t next(std::uint32_t block) {
        const std::uint32_t fatBlock = 5 + block / 170;
        auto found = fat_.find(fatBlock);
        if (found == fat_.end()) {
            found = fat_.emplace(fatBlock, read(fatBlock)).first;
        }
        const unsigned char* entry = found->second.data() + block % 170 * 3;
        return static_cast<std::uint32_t>(entry[0]) << 16 | entry[1] << 8 | entry[2];
    }

  private:
    int fd_;
    std::map<std::uint32_t, Block> fat_;
};

// An instrument's file as the blocks its chain names, each read when first asked for.
class File {
  public:
    File(Image& image, std::uint32_t first, std::uint32_t size) : image_(image) {
        for (std::uint32_t block = first; blocks_.size() < size && block > 1;
             block = image.next(block)) {
            blocks_.push_back(block);
        }
    }
    unsigned char at(std::size_t offset) {
        const std::size_t index = offset / blockSize;
        if (index >= blocks_.size()) {
            return 0;
        }
        auto found = held_.find(index);
        if (found == held_.end()) {
            found = held_.emplace(index, image_.read(blocks_[index])).first;
        }
        return found->second[offset % blockSize];
    }

  private:
    Image& image_;
    std::vector<std::uint32_t> blocks_;
    std::map<std::size_t, Block> held_;
};

void listImage(const char* path) {
    Image image(path);
    if (!image.ok()) {
        return;
    }
    const Block directory = image.read(3, 2);
    for (int entry = 0; entry < 39; ++entry) {
        const unsigned char* e = directory.data() + entry * 26;
        if (e[1] != 3) {
            continue;
        }
        const std::uint32_t size = static_cast<std::uint32_t>(e[14]) << 8 | e[15];
        const std::uint32_t first =
            static_cast<std::uint32_t>(e[18]) << 24 | e[19] << 16 | e[20] << 8 | e[21];
        File file(image, first, size);
        for (int slot = 1; slot <= 127; ++slot) {
            const std::size_t at = 136 + 4 * static_cast<std::size_t>(slot - 1);
            const std::size_t offset =
                (file.at(at) * 256u + file.at(at + 2)) * 16u + (file.at(at + 3) >> 4) * 1048576u;
            if (offset == 0) {
                continue;
            }
            const long bytes = file.at(offset) * 16L + file.at(offset + 2) * 65536L +
                               file.at(offset + 3) * 256L - 288;
            std::string name;
            for (int i = 0; i < 12; ++i) {
                name += static_cast<char>(file.at(offset + 10 + 2 * static_cast<std::size_t>(i)));
            }
            // The rate code, the last of the header's facts a listing shows.
            const int rateCode = file.at(offset + 272);
            std::printf("%s\t%d\t%d\t%s\t%ld\t%d\n", path, entry + 1, slot, name.c_str(), bytes,
                        rateCode);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        listImage(argv[index]);
    }
    return 0;
}
