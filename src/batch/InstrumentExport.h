#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchCommand.h"
#include "batch/CollectionJob.h"
#include "batch/ExportFolder.h"
#include "batch/ImageFolders.h"
#include "batch/RunTelling.h"
#include "export/InstrumentWriter.h"

namespace wavecopy {

// --export with --format sfz or sf2: the files of each selected instrument of a real disk, from
// its model (image/InstrumentModel.h) as the format's writer renders it, into DIR (with --tree
// into the folders of its image and disk):
//
//   NAME.SFZ, NAME_OX.SFZ ...  the writer's main files, one per suffix it gives; NAME is the
//                              instrument's cleaned name as the sound formats name their files
//   NAME/...                   its samples folder, when the writer gives sample files, each named
//                              after its wavesample as the wave export names waves ("~n" on a
//                              clash)
//
// The samples folder is named first, "~n" on a clash, and its name is the NAME of the main files
// too, so that an instrument's files stay together. Every file is claimed in the order of the
// run's lines ("IMAGE<TAB>INSTRUMENT<TAB>WAVESAMPLE<TAB>FILE", the wavesample empty for a main
// file), left as it is where an earlier run wrote the same bytes, written whole by a worker and
// never over a file; a dry run only tells. What the model notes, what no format carries and what
// the writer cannot say are told on standard error once per instrument.
class InstrumentExport final : public CollectionJob {
  public:
    using WriterFor = std::function<std::unique_ptr<InstrumentWriter>(InstrumentFormat)>;

    InstrumentExport(const BatchCommand& command, bool (*interrupted)(), RunTelling& telling,
                     std::unique_ptr<ExportFolder> root, WriterFor writerFor = instrumentWriterFor)
        : command_(command),
          interrupted_(interrupted),
          telling_(telling),
          root_(std::move(root)),
          folders_(*root_, command.tree, command.dryRun),
          writerFor_(std::move(writerFor)) {}

    void runBegun() override {}
    void imageBegun(std::size_t index, const std::string& path) override;
    bool instrument(const WalkedInstrument& walked) override;

  private:
    struct Written {
        bool ok = true;
        Text name;  // as claimed
    };

    void exportInstrument(const WalkedInstrument& walked, const BatchSubject& subject,
                          const InstrumentModel& model, InstrumentWriter& writer);
    void tellNotes(const BatchSubject& subject, const InstrumentModel& model,
                   const std::vector<std::string>& writerNotes);
    // Claims the file in `folder` and hands it to a worker (or tells it, on a dry run or when it
    // is there already); `base` is taken as it is (claimNamed) when `exactBase`, else as a
    // wavesample's name is (claimFile).
    Written put(const BatchSubject& subject, const Text& lineStart, ExportFolder& folder,
                const Text& base, const Text& instrumentName, bool exactBase,
                std::string_view extension, std::vector<unsigned char> bytes);

    const BatchCommand& command_;
    bool (*const interrupted_)();
    RunTelling& telling_;
    std::unique_ptr<ExportFolder> root_;
    ImageFolders folders_;
    WriterFor writerFor_;
};

}  // namespace wavecopy
