#pragma once

// The images the batch tests run on, and runs of the real program in its batch mode.

#include <dirent.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/HostScratch.h"
#include "support/ImageBuilder.h"
#include "support/ProgramRun.h"

namespace wavecopy::batchtest {

using scratch::ScratchDirectory;
using test::ImageBuilder;
using Bytes = std::vector<unsigned char>;

// Sample words that differ from wave to wave and use all 16 bits.
inline std::vector<std::uint16_t> samplesFor(std::size_t count, std::uint16_t seed) {
    std::vector<std::uint16_t> words(count);
    std::uint32_t state = seed;
    for (std::uint16_t& word : words) {
        state = state * 1664525u + 1013904223u;
        word = static_cast<std::uint16_t>(state >> 16);
    }
    return words;
}

// The same words as the signed words an instrument plan holds.
inline std::vector<std::int16_t> signedSamplesFor(std::size_t count, std::uint16_t seed) {
    const std::vector<std::uint16_t> words = samplesFor(count, seed);
    return {words.begin(), words.end()};
}

// Bytes of an image or a file as the text a scratch folder writes and reads.
inline std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// With the header: a piano with a named wave, one too short to export and an unnamed one; a file
// of another type; strings whose one wave has a dot in its name.
inline ImageBuilder disk1() {
    ImageBuilder image(true);
    image.instrument(1, "PIANO A     ", 4)
        .entry(2, 2, "SYSTEM FILE ", 0)
        .instrument(3, "STRINGS     ", 40)
        .pointers(4, {0x20, 0x40, 0x50})
        .pointers(40, {0x20})
        .wave(4, 0x20, 64, "PIANO C4    ", samplesFor(32, 1))
        .wave(4, 0x40, -16, "SHORT       ")
        .wave(4, 0x50, 16, "UNNAMED WS  ", samplesFor(8, 2))
        .wave(40, 0x20, 32, "BOW.1       ", samplesFor(16, 3));
    return image;
}

// Names that collide in 8 characters, a tab and a backslash, trailing NULs, a wave without a
// name, and an instrument without waves.
inline ImageBuilder oddNames() {
    ImageBuilder image(false);
    image.instrument(1, "SAW LEAD    ", 4)
        .instrument(2, "EMPTY       ", 20)
        .instrument(3, "KICK+SNARE  ", 30)
        .pointers(4, {0x20, 0x40, 0x60})
        .pointers(20, {})
        .pointers(30, {0x20, 0x40})
        .wave(4, 0x20, 64, "SAWTOOTH 1  ", samplesFor(32, 4))
        .wave(4, 0x40, 32, "SAWTOOTH 2  ", samplesFor(16, 5))
        .wave(4, 0x60, 48, "GTR\tBS\\X    ", samplesFor(24, 6))
        .wave(30, 0x20, 16, std::string("KICK") + std::string(8, '\0'), samplesFor(8, 7))
        .wave(30, 0x40, 32, test::nulName(), samplesFor(16, 8));
    return image;
}

// A damaged image: pointers out of order (the one exchange step leaves them half sorted), a wave
// whose samples run far past the end of the file and is too large for the attack field, and an
// instrument whose block lies beyond the end.
inline ImageBuilder damaged() {
    ImageBuilder image(false);
    image.instrument(1, "DAMAGED     ", 4)
        .instrument(2, "FAR AWAY    ", 0xFFFF)
        .pointers(4, {0x60, 0x40, 0x20})
        .wave(4, 0x60, 600000, "FIRST       ", samplesFor(100, 9))
        .wave(4, 0x40, 48, "SECOND      ", samplesFor(24, 10))
        .wave(4, 0x20, 80, "THIRD       ", samplesFor(40, 11));
    return image;
}

// What a run says of the damaged image's wave 3, whose samples run past the end of its image.
inline const std::string farPastTheEnd =
    "its samples run to byte 603872, past the end of the image (4072 bytes): what is not there "
    "reads as zeros\n";

// The names in a directory, hidden ones included.
inline std::set<std::string> entriesOf(const std::string& directory) {
    std::set<std::string> names;
    DIR* stream = opendir(directory.c_str());
    while (const dirent* entry = stream != nullptr ? readdir(stream) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    if (stream != nullptr) {
        closedir(stream);
    }
    return names;
}

// The files in a folder of the scratch folder, each by name with what it holds.
inline std::map<std::string, std::string> filesIn(const ScratchDirectory& root,
                                                  const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : entriesOf(root.pathOf(folder))) {
        files[name] = root.readFile(folder + "/" + name);
    }
    return files;
}

inline testing::ProgramResult runWavecopy(const std::vector<std::string>& arguments) {
    return testing::runProgram(WAVECOPY_BINARY, arguments, {}, "");
}

// Every piece between separators, empty ones included.
inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The file an export wrote of each wave, by instrument and wave, from its lines of standard output
// (image, instrument, wave, file).
inline std::map<std::pair<int, int>, std::string> filesOf(const std::string& output) {
    std::map<std::pair<int, int>, std::string> files;
    for (const std::string& line : split(output, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() == 4) {
            files[{std::stoi(fields[1]), std::stoi(fields[2])}] = fields[3];
        }
    }
    return files;
}

// A wave line of --list: its thirteen fields, and the size its file has (32 + 3 x pairs).
struct ListedWave {
    std::vector<std::string> fields;
    std::size_t fileSize = 0;

    const std::string& image() const { return fields[0]; }
    const std::string& instrument() const { return fields[1]; }
    const std::string& wave() const { return fields[3]; }
    const std::string& waveName() const { return fields[4]; }
    const std::string& file() const { return fields[7]; }
};

// The waves --list gives for the images, in its order; instruments without waves are left out.
inline std::vector<ListedWave> listedWaves(const std::vector<std::string>& images) {
    std::vector<std::string> arguments = {"--list"};
    arguments.insert(arguments.end(), images.begin(), images.end());
    const std::vector<std::string> lines = split(runWavecopy(arguments).output, '\n');
    std::vector<ListedWave> waves;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        ListedWave wave{split(lines[index], '\t')};
        if (wave.fields.size() == 13 && !wave.wave().empty()) {
            wave.fileSize = 32 + 3 * ((std::stoull(wave.fields[5]) + 3) / 4 + 1);
            waves.push_back(wave);
        }
    }
    return waves;
}

// An image written as `name` in a scratch folder beside an empty folder "out" to export into.
struct ImageFolder {
    scratch::ScratchDirectory root;
    std::string image;
    std::string out = root.pathOf("out");

    ImageFolder(const ImageBuilder& builder, const std::string& name) : image(root.pathOf(name)) {
        builder.writeTo(root, name);
        root.makeDirectory("out");
    }
    // The standard output lines of files of the image: each tail is "instrument<TAB>wave<TAB>file".
    std::string lines(const std::vector<std::string>& tails) const {
        std::string text;
        for (const std::string& tail : tails) {
            text += image + "\t" + tail + "\n";
        }
        return text;
    }
};

// DISK1.GKH in a scratch folder beside an empty folder "out".
struct Disk1Folder : ImageFolder {
    Disk1Folder() : ImageFolder(disk1(), "DISK1.GKH") {}
};

}  // namespace wavecopy::batchtest
