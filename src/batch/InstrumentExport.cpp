#include "batch/InstrumentExport.h"

#include <optional>
#include <utility>

#include "batch/FieldText.h"
#include "batch/OutputNames.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"
#include "image/ImageReader.h"
#include "image/InstrumentModelReader.h"

namespace wavecopy {

void InstrumentExport::imageBegun(std::size_t index, const std::string& path) {
    telling_.tell([this, index, &path] {
        telling_.report().showProgress(index + 1, command_.images.size(), path);
    });
    folders_.imageBegun();
}

bool InstrumentExport::instrument(const WalkedInstrument& walked) {
    if (interrupted_()) {
        return false;
    }
    const BatchSubject subject = instrumentSubject(walked.imagePath, walked.instrument.number);
    if (!walked.realDisk) {
        telling_.failed(subject,
                        "not a real disk: its instruments keep no layers, key maps or loops to "
                        "write as --format " +
                            std::string(nameOf(*command_.instrumentFormat)));
        return true;
    }
    const InstrumentFormat format = *command_.instrumentFormat;
    const std::unique_ptr<InstrumentWriter> writer = writerFor_(format);
    if (!writer) {
        telling_.failed(subject, "this wavecopy has no writer of --format " +
                                     std::string(nameOf(format)) + " built in");
        return true;
    }
    std::optional<InstrumentModel> model;
    try {
        model = readInstrumentModel(walked.reader, walked.fileBytes);
    } catch (const RuntimeError& failure) {
        telling_.failed(subject,
                        walked.cutShort.empty() ? failureReason(failure) : walked.cutShort);
        return true;
    }
    try {
        exportInstrument(walked, subject, *model, *writer);
    } catch (const RuntimeError& failure) {
        telling_.failed(subject, failureReason(failure));
    }
    return true;
}

void InstrumentExport::exportInstrument(const WalkedInstrument& walked, const BatchSubject& subject,
                                        const InstrumentModel& model, InstrumentWriter& writer) {
    const InstrumentFormat format = *command_.instrumentFormat;
    ImageReader& reader = walked.reader;
    if (model.validPatchSelects().empty()) {
        tellNotes(subject, model, {});
        telling_.note(subject, "no patch select sounds a layer: nothing to write");
        return;
    }
    writer.prepare(model, [&reader](const ModelWavesample& wavesample) {
        return readWavesampleSamples(reader, wavesample);
    });
    std::vector<InstrumentSampleFile> sampleFiles = writer.sampleFiles();
    tellNotes(subject, model, writer.notes());

    const CatalogueInstrument& instrument = walked.instrument;
    ExportFolder* const folder = folders_.folderFor(walked.imagePath, instrument.folder);
    if (folder == nullptr) {
        telling_.failed(subject, folders_.failureOf(instrument.folder));
        return;
    }
    const Text path = escapedText(walked.imagePath);
    const Text number = std::to_string(instrument.number);
    Text stem = OutputNames::baseOf(instrument.name);
    Text samplesFolder;
    std::vector<Text> sampleNames;
    if (!sampleFiles.empty()) {
        ExportFolder* const samples = folder->subfolder(instrument.name, command_.dryRun);
        if (samples == nullptr) {
            telling_.failed(subject, noFreeFolderName);
            return;
        }
        stem = samples->name();
        samplesFolder = stem;
        for (InstrumentSampleFile& file : sampleFiles) {
            const ModelWavesample* named = model.wavesample(file.wavesample);
            const Written written =
                put(waveSubject(walked.imagePath, instrument.number, file.wavesample),
                    joinedFields({path, number, std::to_string(file.wavesample)}), *samples,
                    named != nullptr ? named->name : Text{}, instrument.name, false, file.extension,
                    std::move(file.bytes));
            if (!written.ok) {
                return;
            }
            sampleNames.push_back(written.name);
        }
    }
    for (InstrumentMainFile& file : writer.mainFiles(samplesFolder, sampleNames)) {
        put(subject, joinedFields({path, number, ""}), *folder, stem + Text(file.suffix),
            instrument.name, true, extensionOf(format), std::move(file.bytes));
    }
}

void InstrumentExport::tellNotes(const BatchSubject& subject, const InstrumentModel& model,
                                 const std::vector<std::string>& writerNotes) {
    for (const ModelNote& note : model.notes) {
        telling_.note(subject, note.text);
    }
    if (model.usesPitchTable()) {
        telling_.note(subject,
                      "a layer plays a pitch table of its own, which no format carries: it is "
                      "written with a semitone a key");
    }
    if (model.usesClosedFilter()) {
        telling_.note(subject,
                      "a wavesample's filter is not left open, which no format carries: it is "
                      "written unfiltered");
    }
    for (const std::string& note : writerNotes) {
        telling_.note(subject, note);
    }
}

InstrumentExport::Written InstrumentExport::put(const BatchSubject& subject, const Text& lineStart,
                                                ExportFolder& folder, const Text& base,
                                                const Text& instrumentName, bool exactBase,
                                                std::string_view extension,
                                                std::vector<unsigned char> bytes) {
    const auto held = [&bytes]() -> const std::vector<unsigned char>& { return bytes; };
    const std::optional<OutputNames::Claim> claim =
        exactBase ? folder.claimNamed(base, extension, bytes.size(), held)
                  : folder.claimFile(base, instrumentName, extension, bytes.size(), held);
    if (!claim) {
        telling_.failed(subject, noFreeName);
        return {false, {}};
    }
    const Text line = joinedFields({lineStart, folder.path() + claim->name});
    if (claim->heldBefore) {
        telling_.tell([this, line] { telling_.report().fileAlreadyThere(line); });
    } else if (command_.dryRun) {
        telling_.tell([this, line] { telling_.report().fileToWrite(line); });
    } else {
        // The other files of the instrument name this one, so a name taken meanwhile by another
        // process fails it rather than moving it.
        OrderedWrites& writes = telling_.writes();
        const std::size_t size = bytes.size();
        writes.awaitRoom(size);
        writes.write(size,
                     [this, subject, line, &folder, name = claim->name,
                      bytes = std::move(bytes)]() -> OrderedWrites::Telling {
                         try {
                             folder.write(name, bytes);
                         } catch (const RuntimeError& failure) {
                             return telling_.failing(subject, failureReason(failure));
                         }
                         return [this, line] { telling_.report().fileWritten(line); };
                     });
    }
    return {true, claim->name};
}

}  // namespace wavecopy
