// The floor of a whole-collection export: the least a program can do to write every wave of the
// images as the batch mode writes it. Of each image only what the files need is read, one pread()
// each: the directory, each instrument's wave pointers, each wave's length and then its samples;
// each output file is built in memory and written with one write(). With --sync it gives every file
// the batch mode's guarantee as cheaply as that can be had (an unnamed O_TMPFILE file, fsync,
// linkat, fsync of the folder); without, it is open, write, close. Files are named
// IMAGE_INSTRUMENT_WAVE.W99 and listed on standard output as "image<TAB>instrument<TAB>wave<TAB>
// file": with --sync each line is written as its file is named, as the batch mode writes it,
// otherwise all of them at the end. With --jobs N, N threads take the images in turn (image i goes
// to thread i mod N), each reading its images and writing their files as one thread does; the
// lines stand in the images' order with one thread, or without --sync.
//
//   batch_floor [--jobs N] [--sync] DIR IMAGE...
//   batch_floor --raw DIR IMAGE...     the samples of each wave as raw 16-bit big-endian words,
//                                      for sox
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Mode { plain, sync, raw };

// An open image, read where it is asked; bytes past its end read as zero.
struct Image {
    int fd = -1;

    std::vector<unsigned char> read(std::size_t offset, std::size_t count) const {
        std::vector<unsigned char> bytes(count, 0);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n =
                ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return bytes;
    }
};

void putLength(std::vector<unsigned char>& out, std::size_t at, std::uint32_t n) {
    out[at] = static_cast<unsigned char>(n % 256);
    out[at + 1] = static_cast<unsigned char>((n / 256) % 256);
    out[at + 2] = static_cast<unsigned char>(n / 65536);
}

// The TX16W file of the wave of `waveBytes` bytes whose samples (and the bytes read past them)
// are `words`.
std::vector<unsigned char> txWave(const std::vector<unsigned char>& words, std::int64_t waveBytes) {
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
        const unsigned char* word = words.data() + 4 * pair;
        out[32 + 3 * pair] = word[0];
        out[33 + 3 * pair] = static_cast<unsigned char>((word[1] & 0xF0) | (word[3] >> 4));
        out[34 + 3 * pair] = word[2];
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
                 Mode mode, std::string& lines) {
    const std::vector<unsigned char> mark = image.read(0, 4);
    const bool header = mark[0] == 'T' && mark[1] == 'D' && mark[2] == 'D' && mark[3] == 'F';
    const std::size_t base = header ? 58 : 0;
    const std::vector<unsigned char> directory = image.read(1138, 64 * 26);
    for (int entry = 1; entry <= 64; ++entry) {
        const unsigned char* at = directory.data() + 26 * (entry - 1);
        bool emptyName = true;
        for (std::size_t i = 0; i < 12; ++i) {
            emptyName = emptyName && at[2 + i] == 0;
        }
        if (emptyName) {
            break;
        }
        if (at[1] != 3) {
            continue;
        }
        const std::size_t instrument = (at[20] * 256u + at[21]) * 512u + base;
        const std::vector<unsigned char> pointers = image.read(instrument + 136, 64 * 4);
        std::size_t offsets[65] = {0};
        int waves = 64;
        for (int k = 1; k <= 64; ++k) {
            const unsigned char* pointer = pointers.data() + 4 * (k - 1);
            offsets[k] = (pointer[0] * 256u + pointer[2]) * 16u;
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
            const std::vector<unsigned char> length = image.read(h, 4);
            const std::int64_t bytes = length[0] * 16 + (length[2] * 256 + length[3]) * 256 - 288;
            if (bytes < 10) {
                continue;
            }
            const std::string name = std::to_string(imageIndex) + "_" + std::to_string(entry) +
                                     "_" + std::to_string(k) +
                                     (mode == Mode::raw ? ".RAW" : ".W99");
            // The samples and the 4 to 7 bytes the packing reads past them.
            const std::vector<unsigned char> words =
                image.read(h + 288, static_cast<std::size_t>((bytes + 3) / 4 + 1) * 4);
            if (mode == Mode::raw) {
                const std::vector<unsigned char> raw(words.begin(), words.begin() + bytes);
                if (!writeFile(folder, name, raw, Mode::plain)) {
                    return false;
                }
            } else if (!writeFile(folder, name, txWave(words, bytes), mode)) {
                return false;
            }
            const std::string line = std::string(path) + "\t" + std::to_string(entry) + "\t" +
                                     std::to_string(k) + "\t" + name + "\n";
            // Durable files are told one by one as they are named, as the batch mode tells them.
            if (mode == Mode::sync) {
                if (::write(STDOUT_FILENO, line.data(), line.size()) !=
                    static_cast<ssize_t>(line.size())) {
                    return false;
                }
            } else {
                lines += line;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    unsigned jobs = 1;
    if (next + 1 < argc && std::string(argv[next]) == "--jobs") {
        jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[next + 1])));
        next += 2;
    }
    Mode mode = Mode::plain;
    if (next < argc && std::string(argv[next]) == "--sync") {
        mode = Mode::sync;
        ++next;
    } else if (next < argc && std::string(argv[next]) == "--raw") {
        mode = Mode::raw;
        ++next;
    }
    if (argc - next < 2) {
        std::fprintf(stderr, "usage: batch_floor [--jobs N] [--sync | --raw] DIR IMAGE...\n");
        return 2;
    }
    const int folder = ::open(argv[next], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        std::perror(argv[next]);
        return 2;
    }
    const int first = next + 1;
    const auto images = static_cast<std::size_t>(argc - first);
    std::vector<std::string> lines(images);
    std::vector<char> failed(images, 0);
    const auto work = [&](unsigned thread) {
        for (std::size_t index = thread; index < images; index += jobs) {
            const char* path = argv[first + static_cast<int>(index)];
            const Image image{::open(path, O_RDONLY | O_CLOEXEC)};
            if (image.fd < 0 || !exportImage(image, index + 1, path, folder, mode, lines[index])) {
                std::perror(path);
                failed[index] = 1;
            }
            if (image.fd >= 0) {
                ::close(image.fd);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned thread = 1; thread < jobs; ++thread) {
        threads.emplace_back(work, thread);
    }
    work(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    int status = 0;
    for (std::size_t index = 0; index < images; ++index) {
        std::fputs(lines[index].c_str(), stdout);
        status |= failed[index];
    }
    return status;
}
