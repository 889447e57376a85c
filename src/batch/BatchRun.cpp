#include "batch/BatchRun.h"

#include <memory>
#include <optional>

#include "batch/BatchCommand.h"
#include "batch/BatchReport.h"
#include "batch/FieldText.h"
#include "batch/ImageCatalogue.h"
#include "batch/MemoryImageFile.h"
#include "batch/OutputNames.h"
#include "batch/QuietConsole.h"
#include "batch/WholeFileOutput.h"
#include "console/ByteSink.h"
#include "console/RuntimeError.h"
#include "dos/HostPaths.h"
#include "export/TxWaveWriter.h"
#include "image/ImageReader.h"

namespace wavecopy {

namespace {

const Text listHeader = "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile";

Text joined(std::initializer_list<Text> fields) {
    Text line;
    const char* separator = "";
    for (const Text& field : fields) {
        line += separator;
        line += field;
        separator = "\t";
    }
    return line;
}

Text decimal(double value) {
    return std::to_string(static_cast<long long>(value));
}

// One run over the images of a command, in the order given.
class CollectionRun {
  public:
    CollectionRun(const BatchCommand& command, BatchHost& host, BatchReport& report,
                  std::unique_ptr<dos::OutputFolder> folder, OutputNames names)
        : command_(command),
          host_(host),
          report_(report),
          folder_(std::move(folder)),
          names_(std::move(names)) {}

    // False when SIGINT stopped it.
    bool run() {
        if (command_.mode == BatchCommand::Mode::list) {
            report_.line(listHeader);
        }
        for (std::size_t index = 0; index < command_.images.size(); ++index) {
            if (host_.interrupted()) {
                return false;
            }
            const std::string& path = command_.images[index];
            if (command_.mode == BatchCommand::Mode::exportWaves) {
                report_.showProgress(index + 1, command_.images.size(), path);
            }
            std::optional<std::vector<CatalogueInstrument>> catalogue = open(path);
            if (catalogue && !runImage(path, *catalogue)) {
                return false;
            }
        }
        return !host_.interrupted();
    }

  private:
    // Reads the image once into memory and its menus from that copy; nothing when it fails.
    std::optional<std::vector<CatalogueInstrument>> open(const std::string& path) {
        reader_.close();
        try {
            reader_.open(std::make_unique<MemoryImageFile>(
                host_.paths.readWholeFile(path, reachableImageBytes)));
            return readCatalogue(reader_, quiet_.console());
        } catch (const RuntimeError& failure) {
            report_.failed(path, failure);
            return std::nullopt;
        }
    }

    bool runImage(const std::string& path, const std::vector<CatalogueInstrument>& catalogue) {
        for (const CatalogueInstrument& instrument : catalogue) {
            if (command_.instrument != 0 && instrument.number != command_.instrument) {
                continue;
            }
            bool anyWave = false;
            for (const CatalogueWave& wave : instrument.waves) {
                if (command_.wave != 0 && wave.number != command_.wave) {
                    continue;
                }
                anyWave = true;
                if (host_.interrupted()) {
                    return false;
                }
                const Text fileName = names_.claim(wave.name, instrument.name);
                if (command_.mode == BatchCommand::Mode::list) {
                    listWave(path, instrument, wave, fileName);
                } else {
                    exportWave(path, instrument, wave, fileName);
                }
            }
            if (!anyWave && command_.mode == BatchCommand::Mode::list) {
                report_.line(joined({fieldText(path), std::to_string(instrument.number),
                                     nameField(instrument.name), "", "", "", "", ""}));
            }
        }
        return true;
    }

    void listWave(const std::string& path, const CatalogueInstrument& instrument,
                  const CatalogueWave& wave, const Text& fileName) {
        report_.line(
            joined({fieldText(path), std::to_string(instrument.number), nameField(instrument.name),
                    std::to_string(wave.number), nameField(wave.name), decimal(wave.bytes),
                    decimal(TxWaveWriter::sampleCountsOf(wave.bytes).reported), fileName}));
    }

    void exportWave(const std::string& path, const CatalogueInstrument& instrument,
                    const CatalogueWave& wave, const Text& fileName) {
        if (!command_.dryRun) {
            try {
                TxWaveWriter writer(quiet_.console());
                writer.prepare(reader_, wave.bytes, wave.dataOffset);
                writer.write(reader_, fileName,
                             std::make_unique<WholeFileOutput>(folder_->createNew(fileName)));
            } catch (const RuntimeError& failure) {
                report_.failed(path + ": instrument " + std::to_string(instrument.number) +
                                   " wave " + std::to_string(wave.number),
                               failure);
                return;
            }
        }
        report_.fileWritten(joined({fieldText(path), std::to_string(instrument.number),
                                    std::to_string(wave.number), fileName}));
    }

    const BatchCommand& command_;
    BatchHost& host_;
    BatchReport& report_;
    std::unique_ptr<dos::OutputFolder> folder_;
    OutputNames names_;
    QuietConsole quiet_;
    ImageReader reader_;
};

}  // namespace

int runBatch(const std::vector<std::string>& arguments, BatchHost& host) {
    BatchReport report(host.output, host.errors, host.progress);
    const ParsedBatchCommand parsed = parseBatchCommand(arguments);
    if (!parsed.usageError.empty()) {
        report.usageError(parsed.usageError);
        return batchUsageError;
    }
    const BatchCommand& command = parsed.command;

    std::unique_ptr<dos::OutputFolder> folder;
    std::vector<std::string> entries;
    if (command.mode == BatchCommand::Mode::exportWaves) {
        try {
            folder = host.paths.openFolder(command.folder);
            entries = folder->entryNames();
        } catch (const RuntimeError& failure) {
            report.usageError(command.folder + ": " + failureReason(failure));
            return batchUsageError;
        }
    }

    CollectionRun run(command, host, report, std::move(folder), OutputNames(entries));
    const bool finished = run.run();
    report.endProgress();
    if (command.mode == BatchCommand::Mode::exportWaves) {
        report.summary(command.dryRun);
    }
    host.output.flush();
    if (!finished) {
        return batchInterrupted;
    }
    return report.failures() == 0 ? batchSuccess : batchFailure;
}

}  // namespace wavecopy
