#include "export/SoundFont2Records.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

#include "console/RuntimeError.h"

namespace wavecopy {

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t nameBytes = 20;

void putLe16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

void putLe32(Bytes& out, std::uint64_t value) {
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        raise(ErrorCode::overflow);
    }
    putLe16(out, static_cast<std::uint32_t>(value & 0xFFFF));
    putLe16(out, static_cast<std::uint32_t>(value >> 16));
}

// A record's name: at most 19 characters and a zero byte, zeros to 20.
void putName(Bytes& out, std::string_view name) {
    const std::size_t kept = std::min(name.size(), nameBytes - 1);
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(kept));
    out.insert(out.end(), nameBytes - kept, 0);
}

void putChunkHeader(Bytes& out, std::string_view id, std::uint64_t size) {
    for (const char c : id) {
        out.push_back(static_cast<unsigned char>(c));
    }
    putLe32(out, size);
}

// A RIFF chunk: its id, its size, its data and a pad byte to an even size.
void putChunk(Bytes& out, std::string_view id, const Bytes& data) {
    putChunkHeader(out, id, data.size());
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) {
        out.push_back(0);
    }
}

// A LIST chunk of `type` holding `chunks` (already laid out).
void putList(Bytes& out, std::string_view type, const Bytes& chunks) {
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), chunks.begin(), chunks.end());
    putChunk(out, "LIST", body);
}

// An INFO text: zero-terminated, to an even length.
Bytes infoText(std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

Bytes versionRecord() {
    Bytes bytes;
    putLe16(bytes, 2);
    putLe16(bytes, 1);
    return bytes;
}

// phdr: 38 bytes.
void putPresetHeader(Bytes& out, std::string_view name, std::uint16_t program, std::uint16_t bank,
                     std::size_t firstBag) {
    putName(out, name);
    putLe16(out, program);
    putLe16(out, bank);
    putLe16(out, static_cast<std::uint32_t>(firstBag));
    putLe32(out, 0);  // library
    putLe32(out, 0);  // genre
    putLe32(out, 0);  // morphology
}

// pbag and ibag: 4 bytes.
void putBag(Bytes& out, std::size_t firstGenerator, std::size_t firstModulator) {
    putLe16(out, static_cast<std::uint32_t>(firstGenerator));
    putLe16(out, static_cast<std::uint32_t>(firstModulator));
}

// pmod and imod: 10 bytes, the transform linear.
void putModulator(Bytes& out, const Sf2Modulator& modulator) {
    putLe16(out, modulator.source);
    putLe16(out, static_cast<std::uint16_t>(modulator.destination));
    putLe16(out, static_cast<std::uint16_t>(modulator.amount));
    putLe16(out, modulator.amountSource);
    putLe16(out, 0);
}

void putTerminalModulator(Bytes& out) {
    out.insert(out.end(), 10, 0);
}

// pgen and igen: 4 bytes.
void putGenerator(Bytes& out, Sf2Setting setting) {
    putLe16(out, static_cast<std::uint16_t>(setting.generator));
    putLe16(out, setting.amount);
}

// inst: 22 bytes.
void putInstrumentHeader(Bytes& out, std::string_view name, std::size_t firstBag) {
    putName(out, name);
    putLe16(out, static_cast<std::uint32_t>(firstBag));
}

// Where a sample lies in the smpl chunk, in samples.
struct SamplePlace {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // exclusive: the first of its zero samples
};

// shdr: 46 bytes, a mono sample linked to none.
void putSampleHeader(Bytes& out, const Sf2Sample& sample, SamplePlace place) {
    putName(out, sample.name);
    putLe32(out, place.start);
    putLe32(out, place.end);
    putLe32(out, place.start + sample.loopStart);
    putLe32(out, place.start + sample.loopEnd);
    putLe32(out, sample.rateHz);
    out.push_back(sample.originalPitch);
    out.push_back(static_cast<unsigned char>(sample.pitchCorrection));
    putLe16(out, 0);  // sample link
    putLe16(out, 1);  // mono
}

void putTerminalSampleHeader(Bytes& out) {
    putName(out, "EOS");
    out.insert(out.end(), 46 - nameBytes, 0);
}

// The zones of presets or instruments: their bags, generators and modulators, each list closed
// by its terminal record; `firstBags` gets the first bag of each header.
struct ZoneLists {
    Bytes bags;
    Bytes generators;
    Bytes modulators;
    std::vector<std::size_t> firstBags;
};

template <typename Header>
ZoneLists zoneLists(const std::vector<Header>& headers) {
    ZoneLists lists;
    std::size_t bags = 0;
    std::size_t generators = 0;
    std::size_t modulators = 0;
    for (const Header& header : headers) {
        lists.firstBags.push_back(bags);
        for (const Sf2Zone& zone : header.zones) {
            putBag(lists.bags, generators, modulators);
            ++bags;
            for (const Sf2Setting setting : zone.settings) {
                putGenerator(lists.generators, setting);
                ++generators;
            }
            for (const Sf2Modulator& modulator : zone.modulators) {
                putModulator(lists.modulators, modulator);
                ++modulators;
            }
        }
    }
    lists.firstBags.push_back(bags);
    putBag(lists.bags, generators, modulators);
    putGenerator(lists.generators, {static_cast<Sf2Generator>(0), 0});
    putTerminalModulator(lists.modulators);
    return lists;
}

Bytes infoList(const Sf2Bank& bank) {
    Bytes chunks;
    putChunk(chunks, "ifil", versionRecord());
    putChunk(chunks, "isng", infoText("EMU8000"));
    putChunk(chunks, "INAM", infoText(bank.name));
    putChunk(chunks, "ISFT", infoText(bank.software));
    return chunks;
}

// Where each sample lies in the smpl chunk, each followed by its zero samples; raises overflow
// past the format's 32-bit sizes.
std::vector<SamplePlace> samplePlaces(const Sf2Bank& bank) {
    std::vector<SamplePlace> places;
    std::uint64_t at = 0;
    for (const Sf2Sample& sample : bank.samples) {
        places.push_back({at, at + sample.length});
        at += sample.length + sf2SamplePadding;
    }
    if (2 * at > std::numeric_limits<std::uint32_t>::max() - 0x100000) {
        raise(ErrorCode::overflow);
    }
    return places;
}

// A sample's part of the smpl chunk: 16-bit little-endian words, then its zero samples.
void putSampleData(Bytes& out, const std::vector<std::int16_t>& data) {
    for (const std::int16_t value : data) {
        putLe16(out, static_cast<std::uint16_t>(value));
    }
    out.insert(out.end(), 2 * sf2SamplePadding, 0);
}

Bytes presetList(const Sf2Bank& bank, const std::vector<SamplePlace>& places) {
    const ZoneLists presetZones = zoneLists(bank.presets);
    Bytes headers;
    for (std::size_t i = 0; i < bank.presets.size(); ++i) {
        const Sf2Preset& preset = bank.presets[i];
        putPresetHeader(headers, preset.name, preset.program, preset.bank,
                        presetZones.firstBags[i]);
    }
    putPresetHeader(headers, "EOP", 0, 0, presetZones.firstBags.back());

    const ZoneLists instrumentZones = zoneLists(bank.instruments);
    Bytes instruments;
    for (std::size_t i = 0; i < bank.instruments.size(); ++i) {
        putInstrumentHeader(instruments, bank.instruments[i].name, instrumentZones.firstBags[i]);
    }
    putInstrumentHeader(instruments, "EOI", instrumentZones.firstBags.back());

    Bytes samples;
    for (std::size_t i = 0; i < bank.samples.size(); ++i) {
        putSampleHeader(samples, bank.samples[i], places[i]);
    }
    putTerminalSampleHeader(samples);

    Bytes chunks;
    putChunk(chunks, "phdr", headers);
    putChunk(chunks, "pbag", presetZones.bags);
    putChunk(chunks, "pmod", presetZones.modulators);
    putChunk(chunks, "pgen", presetZones.generators);
    putChunk(chunks, "inst", instruments);
    putChunk(chunks, "ibag", instrumentZones.bags);
    putChunk(chunks, "imod", instrumentZones.modulators);
    putChunk(chunks, "igen", instrumentZones.generators);
    putChunk(chunks, "shdr", samples);
    return chunks;
}

// The file up to the first sample's data, and what follows the last.
struct FileFrame {
    Bytes head;
    Bytes tail;
    std::uint64_t size = 0;
};

FileFrame fileFrame(const Sf2Bank& bank) {
    const std::vector<SamplePlace> places = samplePlaces(bank);
    const std::uint64_t sampleBytes =
        places.empty() ? 0 : 2 * (places.back().end + sf2SamplePadding);
    Bytes info;
    putList(info, "INFO", infoList(bank));
    FileFrame frame;
    putList(frame.tail, "pdta", presetList(bank, places));

    // The samples go straight into the file, behind the headers their sizes give.
    const std::uint64_t sampleList = 4 + 8 + sampleBytes;
    putChunkHeader(frame.head, "RIFF", 4 + info.size() + 8 + sampleList + frame.tail.size());
    frame.head.insert(frame.head.end(), {'s', 'f', 'b', 'k'});
    frame.head.insert(frame.head.end(), info.begin(), info.end());
    putChunkHeader(frame.head, "LIST", sampleList);
    frame.head.insert(frame.head.end(), {'s', 'd', 't', 'a'});
    putChunkHeader(frame.head, "smpl", sampleBytes);
    frame.size = frame.head.size() + sampleBytes + frame.tail.size();
    return frame;
}

}  // namespace

Sf2Setting sf2Range(Sf2Generator generator, int low, int high) {
    return {generator, static_cast<std::uint16_t>((low & 0xFF) | (high & 0xFF) << 8)};
}

Sf2Setting sf2Signed(Sf2Generator generator, int amount) {
    return {generator, static_cast<std::uint16_t>(static_cast<std::int16_t>(amount))};
}

FileContent sf2Content(Sf2Bank bank, Sf2SampleData dataOf, std::uint64_t largestSample) {
    auto frame = std::make_shared<const FileFrame>(fileFrame(bank));
    auto lengths = std::make_shared<std::vector<std::uint64_t>>();
    for (const Sf2Sample& sample : bank.samples) {
        lengths->push_back(sample.length);
    }
    const auto make = [frame, lengths,
                       dataOf = std::move(dataOf)](const FileContent::Piece& piece) {
        piece(frame->head.data(), frame->head.size());
        Bytes bytes;
        for (std::size_t i = 0; i < lengths->size(); ++i) {
            const std::vector<std::int16_t> data = dataOf(i);
            // The places in the headers were laid out from the lengths planned.
            if (data.size() != (*lengths)[i]) {
                raise(ErrorCode::overflow);
            }
            bytes.clear();
            putSampleData(bytes, data);
            piece(bytes.data(), bytes.size());
        }
        piece(frame->tail.data(), frame->tail.size());
    };
    // A sample is held as it was made, as its words, and as those words' bytes.
    const std::uint64_t held = frame->head.size() + frame->tail.size() + 4 * largestSample;
    return {frame->size, make, static_cast<std::size_t>(held)};
}

}  // namespace wavecopy
