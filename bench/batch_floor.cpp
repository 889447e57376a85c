// The floor of a whole-collection export: the least a program can do to write every wave of the
// images as the batch mode writes it. Each image is read with one read(), its directory and wave
// tables are walked in that buffer, and each output file is built in memory and written with one
// write(). With --sync it gives every file the batch mode's guarantee as cheaply as that can be
// had (an unnamed O_TMPFILE file, fsync, linkat, fsync of the folder); without, it is open, write,
// close. Files are named IMAGE_INSTRUMENT_WAVE.W99 and listed on standard output as
// "image<TAB>instrument<TAB>wave<TAB>file", in the order the batch mode lists them.
//
//   batch_floor [--sync] DIR IMAGE...
//   batch_floor --raw DIR IMAGE...     the samples of each wave as raw 16-bit big-endian words,
//                                      for sox
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Mode { plain, sync, raw };

struct Image {
    std::vector<unsigned char> bytes;
    unsigned char at(std::size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
};

bool readImage(const char* path, Image& image) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return false;
    }
    image.bytes.resize(static_cast<std::size_t>(status.st_size));
    const ssize_t got = ::read(fd, image.bytes.data(), image.bytes.size());
    ::close(fd);
    image.bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return got >= 0;
}

void putLength(std::vector<unsigned char>& out, std::size_t at, std::uint32_t n) {
    out[at] = static_cast<unsigned char>(n % 256);
    out[at + 1] = static_cast<unsigned char>((n / 256) % 256);
    out[at + 2] = static_cast<unsigned char>(n / 65536);
}

// The TX16W file of the wave of `waveBytes` bytes whose samples start at `data`.
std::vector<unsigned char> txWave(const Image& image, std::size_t data, std::int64_t waveBytes) {
    std::uint32_t samples = static_cast<std::uint32_t>(waveBytes / 2);
    if (samples >= 262144) {
        samples = 131072;
    }
    std::uint32_t attack = samples;
    std::uint32_t repeat = 0;
    if (samples >= 131072) {
        attack = samples / 2;
        repeat = samples - attack;
    }
    const std::size_t pairs = static_cast<std::size_t>((waveBytes + 3) / 4 + 1);
    std::vector<unsigned char> out(32 + 3 * pairs, 0);
    const char magic[] = "LM8953";
    for (int i = 0; i < 6; ++i) {
        out[i] = static_cast<unsigned char>(magic[i]);
    }
    for (int i = 18; i < 22; ++i) {
        out[i] = 0x7E;
    }
    out[22] = 0xC9;
    out[23] = 0x01;
    putLength(out, 24, attack);
    putLength(out, 27, repeat);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const std::size_t word = data + 4 * pair;
        out[32 + 3 * pair] = image.at(word);
        out[33 + 3 * pair] =
            static_cast<unsigned char>((image.at(word + 1) & 0xF0) | (image.at(word + 3) >> 4));
        out[34 + 3 * pair] = image.at(word + 2);
    }
    return out;
}

bool writeFile(int folder, const std::string& name, const std::vector<unsigned char>& bytes,
               Mode mode) {
    if (mode != Mode::sync) {
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) ==
                                            static_cast<ssize_t>(bytes.size());
        return fd >= 0 && ::close(fd) == 0 && written;
    }
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const bool linked =
        ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    return ::close(fd) == 0 && linked && ::fsync(folder) == 0;
}

bool exportImage(const Image& image, std::size_t imageIndex, const char* path, int folder,
                 Mode mode) {
    const bool header =
        image.at(0) == 'T' && image.at(1) == 'D' && image.at(2) == 'D' && image.at(3) == 'F';
    const std::size_t base = header ? 58 : 0;
    for (int entry = 1; entry <= 64; ++entry) {
        const std::size_t at = 1138 + 26 * static_cast<std::size_t>(entry - 1);
        bool emptyName = true;
        for (std::size_t i = 0; i < 12; ++i) {
            emptyName = emptyName && image.at(at + 2 + i) == 0;
        }
        if (emptyName) {
            break;
        }
        if (image.at(at + 1) != 3) {
            continue;
        }
        const std::size_t instrument = (image.at(at + 20) * 256u + image.at(at + 21)) * 512u + base;
        std::size_t offsets[65] = {0};
        int waves = 64;
        for (int k = 1; k <= 64; ++k) {
            const std::size_t pointer = instrument + 136 + 4 * static_cast<std::size_t>(k - 1);
            offsets[k] = (image.at(pointer) * 256u + image.at(pointer + 2)) * 16u;
            if (offsets[k] == 0) {
                waves = k - 1;
                break;
            }
            if (offsets[k] < offsets[k - 1]) {
                std::swap(offsets[k], offsets[k - 1]);
            }
        }
        for (int k = 1; k <= waves; ++k) {
            const std::size_t h = instrument + offsets[k];
            const std::int64_t bytes =
                image.at(h) * 16 + (image.at(h + 2) * 256 + image.at(h + 3)) * 256 - 288;
            if (bytes < 10) {
                continue;
            }
            const std::string name = std::to_string(imageIndex) + "_" + std::to_string(entry) +
                                     "_" + std::to_string(k) +
                                     (mode == Mode::raw ? ".RAW" : ".W99");
            if (mode == Mode::raw) {
                std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
                for (std::size_t i = 0; i < raw.size(); ++i) {
                    raw[i] = image.at(h + 288 + i);
                }
                if (!writeFile(folder, name, raw, Mode::plain)) {
                    return false;
                }
            } else if (!writeFile(folder, name, txWave(image, h + 288, bytes), mode)) {
                return false;
            }
            std::printf("%s\t%d\t%d\t%s\n", path, entry, k, name.c_str());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    Mode mode = Mode::plain;
    if (next < argc && std::string(argv[next]) == "--sync") {
        mode = Mode::sync;
        ++next;
    } else if (next < argc && std::string(argv[next]) == "--raw") {
        mode = Mode::raw;
        ++next;
    }
    if (argc - next < 2) {
        std::fprintf(stderr, "usage: batch_floor [--sync | --raw] DIR IMAGE...\n");
        return 2;
    }
    const int folder = ::open(argv[next], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        std::perror(argv[next]);
        return 2;
    }
    int status = 0;
    Image image;
    for (int index = next + 1; index < argc; ++index) {
        if (!readImage(argv[index], image) ||
            !exportImage(image, static_cast<std::size_t>(index - next), argv[index], folder,
                         mode)) {
            std::perror(argv[index]);
            status = 1;
        }
    }
    return status;
}
