// The bytes are an instrument file (what an EFE holds from its byte 512 on). Its model is read and
// written in every instrument format, every file's content made to its end, as an export makes it
// but into nothing. A RuntimeError is the instrument refused or one of its files failed; a file
// whose content is not the size its plan gave, a crash, a sanitizer report, a leak or a hang is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/RuntimeError.h"
#include "disk/MemoryFile.h"
#include "export/InstrumentWriter.h"
#include "image/ImageReader.h"
#include "image/InstrumentModelReader.h"

namespace {

using namespace wavecopy;

// Makes the content to its end, holding nothing of it.
void make(const FileContent& content) {
    std::uint64_t made = 0;
    content.make([&made](const unsigned char*, std::size_t count) { made += count; });
    if (made != content.size) {
        std::abort();
    }
}

void writeAll(InstrumentFormat format, const InstrumentModel& model,
              const std::vector<unsigned char>& file) {
    const std::unique_ptr<InstrumentWriter> writer = instrumentWriterFor(format);
    try {
        writer->prepare(model, [&file](const ModelWavesample& wavesample) {
            ImageReader reader;
            reader.selectFile(std::make_unique<disk::MemoryFile>(file));
            return readWavesampleSamples(reader, wavesample);
        });
        if (!writer->nothingToWrite().empty()) {
            return;
        }
        std::vector<Text> names;
        for (const InstrumentSampleFile& sample : writer->sampleFiles()) {
            make(sample.content);
            names.push_back("S" + std::to_string(names.size()) + sample.extension);
        }
        for (const InstrumentMainFile& main : writer->mainFiles("SAMPLES", names)) {
            make(main.content);
        }
        writer->notes();
    } catch (const RuntimeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> file(data, data + size);
    ImageReader reader;
    reader.selectFile(std::make_unique<disk::MemoryFile>(file));
    InstrumentModel model;
    try {
        model = readInstrumentModel(reader, file.size());
    } catch (const RuntimeError&) {
        return 0;
    }
    for (const InstrumentFormat format : {InstrumentFormat::sfz, InstrumentFormat::sf2}) {
        writeAll(format, model, file);
    }
    return 0;
}
