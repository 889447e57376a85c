#include "batch/InstrumentExport.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "batch/DiskDamageText.h"
#include "batch/FieldText.h"
#include "batch/OutputNames.h"
#include "console/EscapedText.h"
#include "console/RuntimeError.h"
#include "disk/SharedFile.h"
#include "dos/DosNames.h"
#include "image/ImageReader.h"
#include "image/InstrumentModelReader.h"

namespace wavecopy {

namespace {

// The bytes of the instruments' files the renderings ahead may hold, beside the files in flight;
// one larger is rendered alone.
constexpr std::size_t bytesHeldBack = 8u << 20;

}  // namespace

void InstrumentExport::runBegun() {
    telling_.holdBack([this] {
        if (!claimingHeldBack_) {
            tellHeldBack();
        }
    });
}

void InstrumentExport::imageBegun(std::size_t index, const std::string& path) {
    telling_.tellOutOfOrder([this, index, &path] {
        telling_.report().showProgress(index + 1, command_.images.size(), path);
    });
    folders_.imageBegun();
    plan_.imageBegun();
}

unsigned InstrumentExport::planned(const std::vector<Text>& diskFolder, const Text& name) {
    const InstrumentFormat format = *command_.instrumentFormat;
    return plan_.base(diskFolder, name, format == InstrumentFormat::sfz ? "" : extensionOf(format))
        .number;
}

bool InstrumentExport::instrument(const WalkedInstrument& walked) {
    if (interrupted_()) {
        return false;
    }
    const unsigned plannedNumber = planned(walked.instrument.folder, walked.instrument.name);
    const BatchSubject subject = instrumentSubject(walked.imagePath, walked.instrument.number);
    if (!walked.realDisk) {
        telling_.failed(subject,
                        "not a real disk: its instruments keep no layers, key maps or loops to "
                        "write as --format " +
                            std::string(nameOf(*command_.instrumentFormat)));
        return true;
    }
    const InstrumentFormat format = *command_.instrumentFormat;
    std::unique_ptr<InstrumentWriter> writer = writerFor_(format);
    if (!writer) {
        telling_.failed(subject, "this wavecopy has no writer of --format " +
                                     std::string(nameOf(format)) + " built in");
        return true;
    }
    std::shared_ptr<const InstrumentModel> model;
    try {
        InstrumentModel read = readInstrumentModel(walked.reader, walked.fileBytes);
        if (!command_.voice) {
            for (ModelWavesample& wavesample : read.wavesamples) {
                wavesample.voice.reset();
            }
        }
        model = std::make_shared<const InstrumentModel>(std::move(read));
    } catch (const RuntimeError& failure) {
        telling_.failed(subject,
                        walked.cutShort.empty() ? failureReason(failure) : walked.cutShort);
        return true;
    }
    tellDamaged(walked, *model);
    // An instrument whose file the image cuts short is not written without the waves it lost: a
    // bad copy of the image is told as one, not turned into an instrument that sounds otherwise.
    if (!walked.cutShort.empty() &&
        std::any_of(model->damaged.begin(), model->damaged.end(),
                    [](const DamagedWavesample& damaged) { return damaged.pastEnd; })) {
        telling_.failed(subject, instrumentCutShortText);
        return true;
    }
    if (model->validPatchSelects().empty()) {
        tellNotes(subject, *model, {});
        telling_.failed(subject, "no patch select sounds a layer: nothing to write");
        return true;
    }
    ExportFolder* const folder = folders_.folderFor(walked.imagePath, walked.instrument.folder);
    HeldBack held{&walked.imagePath,
                  walked.instrument,
                  model,
                  folder,
                  folder == nullptr ? folders_.failureOf(walked.instrument.folder) : std::string{},
                  walked.waveSourceBytes + renderingBytesKept,
                  {},
                  plannedNumber};
    // The samples are read from the instrument's file in memory, which the rendering and the
    // files' contents hold on to while the walk goes on to the next one; each reading has a
    // reader of its own, as the contents are made on the writers' threads.
    std::packaged_task<Rendered()> rendering(
        [writer = std::move(writer), model, source = walked.waveSource]() mutable {
            return render(std::move(writer), *model, [source](const ModelWavesample& wave) {
                ImageReader reader;
                reader.selectFile(std::make_unique<disk::SharedFile>(source));
                return readWavesampleSamples(reader, wave);
            });
        });
    held.rendered = rendering.get_future();
    renderers_.run(std::packaged_task<void()>(std::move(rendering)));
    heldBackBytes_ += held.sourceBytes;
    heldBack_.push_back(std::move(held));
    const std::size_t ahead = command_.jobs - 1;
    while (!heldBack_.empty() && (heldBack_.size() > ahead || heldBackBytes_ > bytesHeldBack)) {
        tellFirstHeldBack();
    }
    return true;
}

void InstrumentExport::runEnded() {
    if (interrupted_()) {
        // Nothing of them was begun; the renderings end with their futures.
        heldBack_.clear();
        return;
    }
    tellHeldBack();
}

InstrumentExport::Rendered InstrumentExport::render(std::unique_ptr<InstrumentWriter> writer,
                                                    const InstrumentModel& model,
                                                    const WavesampleSamples& samples) {
    writer->prepare(model, samples);
    Rendered rendered;
    rendered.nothingToWrite = writer->nothingToWrite();
    if (rendered.nothingToWrite.empty()) {
        rendered.sampleFiles = writer->sampleFiles();
    }
    rendered.notes = writer->notes();
    rendered.writer = std::move(writer);
    return rendered;
}

void InstrumentExport::tellHeldBack() {
    while (!heldBack_.empty()) {
        tellFirstHeldBack();
    }
}

void InstrumentExport::tellFirstHeldBack() {
    HeldBack held = std::move(heldBack_.front());
    heldBack_.pop_front();
    heldBackBytes_ -= held.sourceBytes;
    const BatchSubject subject = instrumentSubject(*held.imagePath, held.instrument.number);
    // What its claims tell comes after the instruments before it and before those after it.
    claimingHeldBack_ = true;
    try {
        Rendered rendered = held.rendered.get();
        claimFiles(held, subject, rendered);
    } catch (const RuntimeError& failure) {
        telling_.failed(subject, failureReason(failure));
    }
    claimingHeldBack_ = false;
}

void InstrumentExport::claimFiles(const HeldBack& held, const BatchSubject& subject,
                                  Rendered& rendered) {
    const InstrumentFormat format = *command_.instrumentFormat;
    const InstrumentModel& model = *held.model;
    tellNotes(subject, model, rendered.notes);
    if (!rendered.nothingToWrite.empty()) {
        telling_.failed(subject, rendered.nothingToWrite);
        return;
    }
    if (held.folder == nullptr) {
        telling_.failed(subject, held.folderFailure);
        return;
    }
    ExportFolder& folder = *held.folder;
    const CatalogueInstrument& instrument = held.instrument;
    const Text path = escapedText(*held.imagePath);
    const Text number = std::to_string(instrument.number);
    Text stem = folder.baseOf(instrument.name);
    Text samplesFolder;
    std::vector<Text> sampleNames;
    if (!rendered.sampleFiles.empty()) {
        ExportFolder* const samples =
            folder.subfolder(instrument.name, command_.dryRun, held.plannedNumber);
        if (samples == nullptr) {
            telling_.failed(subject, noFreeFolderName);
            return;
        }
        stem = samples->name();
        samplesFolder = stem;
        std::vector<FileToPut> files;
        for (InstrumentSampleFile& file : rendered.sampleFiles) {
            const ModelWavesample* named = model.wavesample(file.wavesample);
            files.push_back({waveSubject(*held.imagePath, instrument.number, file.wavesample),
                             joinedFields({path, number, std::to_string(file.wavesample)}),
                             named != nullptr ? named->name : Text{}, false, file.extension,
                             std::move(file.content)});
        }
        std::optional<std::vector<Text>> names =
            putAll(*samples, instrument.name, std::move(files));
        if (!names) {
            return;
        }
        sampleNames = std::move(*names);
    }
    std::vector<FileToPut> files;
    for (InstrumentMainFile& file : rendered.writer->mainFiles(samplesFolder, sampleNames)) {
        // Beside a samples folder the stem is the folder's name, numbered already.
        files.push_back({subject, joinedFields({path, number, ""}), mainFileBase(stem, file.suffix),
                         true, std::string(extensionOf(format)), std::move(file.content),
                         samplesFolder.empty() && file.suffix.empty() ? held.plannedNumber : 0});
    }
    putAll(folder, instrument.name, std::move(files));
}

// An 8.3 name keeps a patch select's suffix whole, the stem cut to leave it room ("SYNTH_OX").
Text InstrumentExport::mainFileBase(const Text& stem, std::string_view suffix) const {
    if (command_.nameStyle() != OutputNames::Style::dos ||
        stem.size() + suffix.size() <= dos::baseNameLimit) {
        return stem + Text(suffix);
    }
    return stem.substr(0, dos::baseNameLimit - suffix.size()) + Text(suffix);
}

void InstrumentExport::tellDamaged(const WalkedInstrument& walked, const InstrumentModel& model) {
    for (const DamagedWavesample& damaged : model.damaged) {
        // Where the file is cut short, that is what is wrong, as the wave export tells it.
        const bool cut = damaged.pastEnd && !walked.cutShort.empty();
        telling_.failed(waveSubject(walked.imagePath, walked.instrument.number, damaged.number),
                        cut ? walked.cutShort : damaged.reason);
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
    if (!command_.voice && model.usesClosedFilter()) {
        telling_.note(subject,
                      "a wavesample's filter is not left open: with the voice left out, it is "
                      "written unfiltered");
    }
    for (const std::string& note : writerNotes) {
        telling_.note(subject, note);
    }
}

std::optional<std::vector<Text>> InstrumentExport::putAll(ExportFolder& folder,
                                                          const Text& instrumentName,
                                                          std::vector<FileToPut> files) {
    std::vector<Text> names;
    std::vector<Line> lines;
    std::vector<ExportFolder::NewFile> written;
    const FileToPut* unnamed = nullptr;
    for (FileToPut& file : files) {
        const std::optional<OutputNames::Claim> claim =
            file.exactBase
                ? folder.claimNamed(file.base, file.extension, file.content, file.plannedNumber)
                : folder.claimFile(file.base, instrumentName, file.extension, file.content,
                                   file.plannedNumber);
        if (!claim) {
            unnamed = &file;
            break;
        }
        names.push_back(claim->name);
        Line line{file.subject, joinedFields({file.lineStart, folder.path() + claim->name}),
                  Line::written, written.size()};
        if (claim->heldBefore) {
            line.kind = Line::alreadyThere;
        } else if (command_.dryRun) {
            line.kind = Line::toWrite;
        } else {
            written.push_back({claim->name, std::move(file.content)});
        }
        lines.push_back(std::move(line));
    }
    tellLines(folder, std::move(lines), std::move(written));
    if (unnamed != nullptr) {
        telling_.failed(unnamed->subject, noFreeName);
        return std::nullopt;
    }
    return names;
}

void InstrumentExport::tellLines(ExportFolder& folder, std::vector<Line> lines,
                                 std::vector<ExportFolder::NewFile> written) {
    const auto telling = [this](const std::vector<Line>& lines,
                                const std::vector<std::optional<RuntimeError>>& failures) {
        BatchReport& report = telling_.report();
        for (const Line& line : lines) {
            if (line.kind == Line::alreadyThere) {
                report.fileAlreadyThere(line.fields);
            } else if (line.kind == Line::toWrite) {
                report.fileToWrite(line.fields);
            } else if (const std::optional<RuntimeError>& failure = failures[line.file]) {
                report.failed(line.subject, failureReason(*failure));
            } else {
                report.fileWritten(line.fields);
            }
        }
    };
    if (written.empty()) {
        telling_.tell([telling, lines = std::move(lines)] { telling(lines, {}); });
        return;
    }
    // The files of one folder are written together by a worker, the folder synced once after
    // them. The other files of the instrument name them, so a name taken meanwhile by another
    // process fails its file rather than moving it.
    // What they hold as they wait and as they are made.
    std::size_t size = 0;
    for (const ExportFolder::NewFile& file : written) {
        size += file.content.heldBytes;
    }
    OrderedWrites& writes = telling_.writes();
    writes.awaitRoom(size);
    writes.write(size,
                 [telling, &folder, lines = std::move(lines),
                  written = std::move(written)]() -> OrderedWrites::Telling {
                     return [telling, lines, failures = folder.writeAll(written)] {
                         telling(lines, failures);
                     };
                 });
}

}  // namespace wavecopy
