#pragma once

// The demo instruments on real Ensoniq disks. In the root directory: the instruments in order,
// the song "DEMO SONG" behind the second one, then one free entry (a deleted file) before the
// next. With `subdirectories` the first instrument goes into /DRUMS/KITS/ and the second into
// /DRUMS/ (whose entry comes first in the root); with `fragmentFirst` the first instrument's
// blocks are a run of 3, a gap of 2 that the song fills, and the rest. With `disks` above 1 the
// longest instrument is split over that many disks and stays in the root of each. With `fill`
// the rest of the disk holds copies of the instruments: /CDnn/SETnn/ directories of copies named
// with a two-digit number (the instruments' own bytes keep their names).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DemoInstruments.h"
#include "EnsoniqDiskWriter.h"

namespace wavecopy::demo {

struct RealDiskOptions {
    std::uint32_t blocks = ensoniq::doubleDensityBlocks;
    bool fragmentFirst = false;
    bool subdirectories = false;
    std::uint32_t disks = 1;
    bool fill = false;
};

inline ensoniq::InstrumentPlan instrumentPlan(const DemoInstrument& instrument) {
    ensoniq::InstrumentPlan plan;
    plan.name = instrument.name;
    int slot = 0;
    for (const DemoWave& demo : instrument.waves) {
        ensoniq::WavePlan wave;
        wave.name = demo.name;
        const std::size_t samples = static_cast<std::size_t>(std::max(0LL, demo.waveBytes)) / 2;
        for (std::size_t i = 0; i < samples; ++i) {
            wave.samples.push_back(static_cast<std::int16_t>(sampleWord(demo.shape(i))));
        }
        wave.rateCode = demo.rateCode;
        wave.rootKey = demo.rootKey;
        wave.lowKey = demo.lowKey;
        wave.highKey = demo.highKey;
        const std::uint32_t end = static_cast<std::uint32_t>(2 * samples);
        if (demo.loopStartSample >= 0) {
            wave.loopMode = 2;
            wave.loopStart =
                ensoniq::SamplePoint{static_cast<std::uint32_t>(2 * demo.loopStartSample), 0};
        } else {
            wave.loopStart = ensoniq::SamplePoint{end, 0};
        }
        plan.waves[++slot] = wave;
    }
    for (const DemoCopy& copy : instrument.copies) {
        ensoniq::WavePlan wave =
            ensoniq::WavePlan::copyOf(copy.name, static_cast<std::uint8_t>(copy.of));
        const ensoniq::WavePlan& source = plan.waves.at(copy.of);
        wave.rateCode = source.rateCode;
        wave.rootKey = source.rootKey;
        wave.lowKey = source.lowKey;
        wave.highKey = source.highKey;
        wave.loopMode = source.loopMode;
        plan.waves[copy.slot] = wave;
    }
    return plan;
}

inline ensoniq::DiskFile demoSong() {
    ensoniq::Bytes bytes(700);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return ensoniq::DiskFile::of(ensoniq::fileType::song, "DEMO SONG", bytes);
}

inline std::string numbered(const std::string& prefix, int number) {
    return prefix + (number < 10 ? "0" : "") + std::to_string(number);
}

// Copies of `files` behind everything else, until the disk or its directories are full.
inline void fillWithCopies(ensoniq::Disk& disk, const std::vector<ensoniq::DiskFile>& files,
                           int firstRootEntry) {
    const int copies = (ensoniq::directoryEntries - 1) / static_cast<int>(files.size());
    for (int top = 1; firstRootEntry + top - 1 < ensoniq::directoryEntries; ++top) {
        const std::string topPath = "/" + numbered("CD", top) + "/";
        if (!disk.hasRoomFor(ensoniq::directoryBlocks)) {
            return;
        }
        disk.addDirectory(topPath, firstRootEntry + top - 1);
        for (int set = 1; set < ensoniq::directoryEntries; ++set) {
            const std::string setPath = topPath + numbered("SET", set) + "/";
            if (!disk.hasRoomFor(ensoniq::directoryBlocks)) {
                return;
            }
            disk.addDirectory(setPath);
            for (int copy = 1; copy <= copies; ++copy) {
                for (ensoniq::DiskFile file : files) {
                    if (!disk.hasRoomFor(file.blocks())) {
                        return;
                    }
                    std::string name = file.name.substr(0, 10);
                    name.erase(name.find_last_not_of(' ') + 1);
                    file.name = numbered(name, copy);
                    disk.addFile(setPath, file);
                }
            }
        }
    }
}

inline std::size_t longestInstrument(const std::vector<ensoniq::DiskFile>& files) {
    std::size_t longest = 0;
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].bytes->size() > files[longest].bytes->size()) {
            longest = i;
        }
    }
    return longest;
}

// The disks, the first one first; more than one only when an instrument is split.
inline std::vector<ensoniq::Disk> realDemoDisks(const std::vector<DemoInstrument>& instruments,
                                                const RealDiskOptions& options) {
    std::vector<ensoniq::DiskFile> files;
    for (const DemoInstrument& instrument : instruments) {
        files.push_back(ensoniq::instrumentFile(instrumentPlan(instrument)));
    }
    const std::size_t split = options.disks > 1 ? longestInstrument(files) : files.size();
    std::vector<ensoniq::DiskFile> parts;
    if (split < files.size()) {
        parts = ensoniq::splitIntoParts(files[split],
                                        ensoniq::evenParts(files[split].blocks(), options.disks));
    }

    ensoniq::Disk disk(options.blocks);
    disk.setLabel("DEMO");
    int rootEntry = 0;
    std::vector<std::string> directories;
    if (options.subdirectories) {
        disk.addDirectory("/DRUMS/", rootEntry++);
        disk.addDirectory("/DRUMS/KITS/");
        directories = {"/DRUMS/KITS/", "/DRUMS/"};
    }
    std::size_t inSubdirectories = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ensoniq::Placement placement;
        if (i == 0 && options.fragmentFirst) {
            placement = ensoniq::Placement::fragmented(std::min(3u, files[i].blocks() - 1), 2);
        }
        const ensoniq::DiskFile& file = i == split ? parts.front() : files[i];
        if (i != split && inSubdirectories < directories.size()) {
            disk.addFile(directories[inSubdirectories++], file, placement);
        } else {
            disk.addFile("/", file, placement, rootEntry++);
        }
        if (i == 1) {
            disk.addFile("/", demoSong(), {}, rootEntry);
            rootEntry += 2;
        }
    }
    if (options.fill) {
        fillWithCopies(disk, files, rootEntry);
    }
    std::vector<ensoniq::Disk> disks{disk};
    for (std::size_t k = 1; k < parts.size(); ++k) {
        disks.emplace_back(options.blocks).setLabel("DEMO");
        disks.back().addFile("/", parts[k]);
    }
    return disks;
}

}  // namespace wavecopy::demo
