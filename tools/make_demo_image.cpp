// Writes a demo Ensoniq EPS disk image for trying the program out: three instruments with named
// waves (a sine, a saw, a decaying tone, an unnamed wave, one too short to export and one longer
// than the TX16W's attack limit), a non-instrument entry, on an 800 KB floppy disk.
//
//   make_demo_image OUTPUT [--tddf] [--variant N]
//   make_demo_image OUTPUT --format img|gkh|ede|cd [--hd | --blocks N] [--fragment] [--subdir]
//                   [--author] [--multidisk N] [--fill] [--variant N]
//
// Without --format the image has the program's own layout (tools/EpsImageLayout.h); with --tddf
// it carries the 58-byte "TDDF" header in front of the disk. --variant N (1 and up) makes the Nth
// disk of a made-up collection instead: 1 to 4 instruments of 1 to 5 waves of 1 to 33 KB, named
// with a sampler's usual words, so that names recur from disk to disk.
//
// --format writes a real Ensoniq disk instead (tools/EnsoniqDiskWriter.h, tools/RealDemoDisk.h)
// in a plain 1:1 image, a GKH, a Giebler image (.EDE; .EDA with --hd) or a Mode-1 CD image. The
// real demo also holds a copy of SINE 440 in slot 4 of SYNTH LEAD (slot 3 left empty), rate codes,
// root keys and loops. A disk has 1600 blocks, 3200 with --hd, 4000
// as a CD, or N with --blocks (1600 to 1,331,200, i.e. up to 650 MB; not for a Giebler image).
// --fragment stores the first instrument in two runs with the song between them; --subdir puts
// the first instrument in /DRUMS/KITS/ and the second in /DRUMS/; --author gives a GKH author and
// subject texts, which move the disk behind them; --fill fills the disk with copies. --multidisk N
// splits the longest instrument over N disks written as OUTPUT with the disk number before the
// extension (DEMO.IMG: DEMO1.IMG, DEMO2.IMG, ...; no extension: the number at the end).

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "DemoInstruments.h"
#include "EpsImageLayout.h"
#include "RealDemoDisk.h"

namespace {

namespace layout = wavecopy::layout;
namespace ensoniq = wavecopy::ensoniq;
using wavecopy::demo::DemoInstrument;
using wavecopy::demo::DemoWave;
using wavecopy::demo::sampleWord;

constexpr std::size_t diskBytes = std::size_t{ensoniq::doubleDensityBlocks} * layout::blockSize;
constexpr std::uint8_t songType = 6;  // listed by the EPS, not an instrument
constexpr std::uint16_t firstInstrumentBlock = 16;
constexpr std::uint16_t firstHeaderPointer = 32;  // wave headers start 512 bytes into an instrument
constexpr std::uint32_t cdBlocks = 4000;
constexpr std::uint32_t largestBlocks = 1331200;  // 650 MB

// Lays out one instrument at `startBlock`; returns the first free block behind it.
std::uint16_t layOutInstrument(layout::EpsImageLayout& image, std::uint16_t startBlock,
                               const DemoInstrument& instrument) {
    const std::size_t base = image.instrumentOffset(startBlock);
    std::vector<std::uint16_t> pointers;
    std::size_t pointer = firstHeaderPointer;
    for (const DemoWave& wave : instrument.waves) {
        pointers.push_back(static_cast<std::uint16_t>(pointer));
        const std::size_t header = base + layout::headerBytesPerPointer * pointer;
        image.waveHeader(header, layout::lengthPartsFor(wave.waveBytes), wave.name);
        std::vector<std::uint16_t> words;
        if (wave.shape) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(wave.waveBytes) / 2; ++i) {
                words.push_back(sampleWord(wave.shape(i)));
            }
        }
        image.sampleWords(header + layout::sampleDataOffset, words);
        const std::size_t used = layout::sampleDataOffset + 2 * words.size();
        pointer += (used + layout::headerBytesPerPointer - 1) / layout::headerBytesPerPointer;
    }
    image.pointerTable(base, pointers);
    const std::size_t end = base + layout::headerBytesPerPointer * pointer - image.base();
    return static_cast<std::uint16_t>((end + layout::blockSize - 1) / layout::blockSize);
}

int writeOwnLayout(const std::string& output, bool tddf,
                   const std::vector<DemoInstrument>& instruments) {
    layout::EpsImageLayout image(tddf);
    int entry = 1;
    std::uint16_t block = firstInstrumentBlock;
    for (const DemoInstrument& instrument : instruments) {
        image.directoryEntry(entry++, layout::instrumentType, instrument.name, block);
        block = layOutInstrument(image, block, instrument);
        if (entry == 3) {
            image.directoryEntry(entry++, songType, "DEMO SONG   ", 0);
        }
    }
    image.extendTo(diskBytes + image.base());
    if (image.bytes().size() > diskBytes + image.base()) {
        std::cerr << "make_demo_image: the demo does not fit on the disk\n";
        return 1;
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.bytes().data()),
              static_cast<std::streamsize>(image.bytes().size()));
    out.close();
    if (!out) {
        std::cerr << "make_demo_image: cannot write " << output << '\n';
        return 1;
    }
    return 0;
}

struct Arguments {
    std::string output;
    bool tddf = false;
    unsigned variant = 0;
    std::string format;  // empty: the program's own layout
    bool hd = false;
    std::uint32_t blocks = 0;  // 0: the format's own size
    bool fragment = false;
    bool subdirectories = false;
    bool author = false;
    std::uint32_t disks = 1;
    bool fill = false;
};

// A count of digits only, or 0.
std::uint32_t countOf(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::stoul(text));
}

bool consistent(const Arguments& a) {
    if (a.format.empty()) {
        return !(a.hd || a.blocks || a.fragment || a.subdirectories || a.author || a.disks > 1 ||
                 a.fill);
    }
    const bool known =
        a.format == "img" || a.format == "gkh" || a.format == "ede" || a.format == "cd";
    const bool blocksFit =
        a.blocks == 0 || (a.blocks >= ensoniq::doubleDensityBlocks && a.blocks <= largestBlocks &&
                          !a.hd && a.format != "ede");
    return known && !a.tddf && blocksFit && (!a.author || a.format == "gkh") && a.disks >= 1 &&
           a.disks <= 255;
}

std::optional<Arguments> parse(int argc, char** argv) {
    // The output is a plain name: an option there (--help, a misspelt --tddf) names no file.
    if (argc < 2 || std::string(argv[1]).starts_with("-")) {
        return std::nullopt;
    }
    Arguments a;
    a.output = argv[1];
    for (int index = 2; index < argc; ++index) {
        const std::string option = argv[index];
        const bool valued = index + 1 < argc;
        if (option == "--tddf") {
            a.tddf = true;
        } else if (option == "--variant" && valued) {
            a.variant = static_cast<unsigned>(std::strtoul(argv[++index], nullptr, 10));
            if (a.variant == 0) {
                return std::nullopt;
            }
        } else if (option == "--format" && valued) {
            a.format = argv[++index];
        } else if (option == "--hd") {
            a.hd = true;
        } else if (option == "--blocks" && valued) {
            a.blocks = countOf(argv[++index]);
            if (a.blocks == 0) {
                return std::nullopt;
            }
        } else if (option == "--fragment") {
            a.fragment = true;
        } else if (option == "--subdir") {
            a.subdirectories = true;
        } else if (option == "--author") {
            a.author = true;
        } else if (option == "--multidisk" && valued) {
            a.disks = countOf(argv[++index]);
            if (a.disks < 2) {
                return std::nullopt;
            }
        } else if (option == "--fill") {
            a.fill = true;
        } else {
            return std::nullopt;
        }
    }
    if (!consistent(a)) {
        return std::nullopt;
    }
    return a;
}

// DEMO.IMG as disk 2: DEMO2.IMG; a name without an extension gets the number at its end.
std::string numberedOutput(const std::string& output, std::uint32_t disk) {
    const std::size_t slash = output.find_last_of('/');
    const std::size_t dot = output.find_last_of('.');
    const bool extension = dot != output.npos && (slash == output.npos || dot > slash + 1);
    const std::size_t at = extension ? dot : output.size();
    return output.substr(0, at) + std::to_string(disk) + output.substr(at);
}

std::uint32_t diskBlocks(const Arguments& a) {
    if (a.blocks != 0) {
        return a.blocks;
    }
    if (a.hd) {
        return ensoniq::highDensityBlocks;
    }
    return a.format == "cd" ? cdBlocks : ensoniq::doubleDensityBlocks;
}

void writeContainer(const Arguments& a, const ensoniq::Disk& disk, const ensoniq::ByteSink& sink) {
    if (a.format == "img") {
        ensoniq::writePlain(disk, sink);
    } else if (a.format == "gkh") {
        ensoniq::GkhOptions options;
        if (a.author) {
            options.author = "wavecopy demo";
            options.subject = "Demo instruments for trying wavecopy out";
        }
        ensoniq::writeGkh(disk, sink, options);
    } else if (a.format == "ede") {
        ensoniq::writeGiebler(disk, sink, {"", "DEMO"});
    } else {
        ensoniq::writeCd(disk, sink);
    }
}

int writeRealDisks(const Arguments& a, const std::vector<DemoInstrument>& instruments) {
    std::vector<ensoniq::Disk> disks;
    try {
        disks = wavecopy::demo::realDemoDisks(
            instruments, {diskBlocks(a), a.fragment, a.subdirectories, a.disks, a.fill});
    } catch (const std::exception& refused) {
        std::cerr << "make_demo_image: cannot make the demo: " << refused.what() << '\n';
        return 1;
    }
    for (std::uint32_t k = 0; k < disks.size(); ++k) {
        const std::string output = disks.size() > 1 ? numberedOutput(a.output, k + 1) : a.output;
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        writeContainer(a, disks[k], ensoniq::streamSink(out));
        out.close();
        if (!out) {
            std::cerr << "make_demo_image: cannot write " << output << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = parse(argc, argv);
    if (!arguments) {
        std::cerr
            << "usage: make_demo_image OUTPUT [--tddf] [--variant N] [--format img|gkh|ede|cd "
               "[--hd | --blocks N] [--fragment] [--subdir] [--author] [--multidisk N] "
               "[--fill]]\n";
        return 2;
    }
    const std::vector<DemoInstrument> instruments =
        arguments->variant == 0 ? wavecopy::demo::demoInstruments()
                                : wavecopy::demo::variantInstruments(arguments->variant);
    return arguments->format.empty()
               ? writeOwnLayout(arguments->output, arguments->tddf, instruments)
               : writeRealDisks(*arguments, instruments);
}
