// The floor of the dialogue's export: the least a program can do to write the TX16W file of one
// wave durably. It reads the wave's words (and the 4 to 7 bytes the format's last pair takes past
// them) with one pread, packs them in a plain loop behind the 32-byte header, and writes the file
// whole as the program does: an unnamed O_TMPFILE file in the folder, one write, fsync, linkat
// under its name, fsync of the folder.
//
//   export_floor IMAGE DATA_OFFSET WAVE_BYTES FOLDER NAME
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void putLength(std::vector<unsigned char>& out, std::size_t at, std::uint32_t n) {
    out[at] = static_cast<unsigned char>(n % 256);
    out[at + 1] = static_cast<unsigned char>((n / 256) % 256);
    out[at + 2] = static_cast<unsigned char>(n / 65536);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: export_floor IMAGE DATA_OFFSET WAVE_BYTES FOLDER NAME\n");
        return 2;
    }
    const off_t dataOffset = std::strtoll(argv[2], nullptr, 0);
    const std::uint64_t waveBytes = std::strtoull(argv[3], nullptr, 0);
    const std::size_t pairs = (waveBytes + 3) / 4 + 1;

    const int image = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    std::vector<unsigned char> words(4 * pairs, 0);
    if (image < 0 || ::pread(image, words.data(), words.size(), dataOffset) < 0) {
        std::perror("export_floor: image");
        return 1;
    }
    ::close(image);

    std::uint32_t samples = static_cast<std::uint32_t>(waveBytes / 2);
    if (samples >= 262144) {
        samples = 131072;
    }
    const std::uint32_t attack = samples >= 131072 ? samples / 2 : samples;
    std::vector<unsigned char> file(32 + 3 * pairs, 0);
    const std::string magic = "LM8953";
    std::copy(magic.begin(), magic.end(), file.begin());
    for (std::size_t i = 18; i < 22; ++i) {
        file[i] = 0x7E;
    }
    file[22] = 0xC9;
    file[23] = 0x01;
    putLength(file, 24, attack);
    putLength(file, 27, samples - (samples >= 131072 ? attack : samples));
    for (std::size_t i = 0; i < pairs; ++i) {
        const unsigned char* in = &words[4 * i];
        unsigned char* out = &file[32 + 3 * i];
        out[0] = in[0];
        out[1] = static_cast<unsigned char>((in[1] & 0xF0) | in[3] >> 4);
        out[2] = in[2];
    }

    const int folder = ::open(argv[4], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int output = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    const std::string descriptor = "/proc/self/fd/" + std::to_string(output);
    if (folder < 0 || output < 0 ||
        ::write(output, file.data(), file.size()) != static_cast<ssize_t>(file.size()) ||
        ::fsync(output) != 0 ||
        ::linkat(AT_FDCWD, descriptor.c_str(), folder, argv[5], AT_SYMLINK_FOLLOW) != 0 ||
        ::fsync(folder) != 0) {
        std::perror("export_floor: output");
        return 1;
    }
    ::close(output);
    ::close(folder);
    return 0;
}
