#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchCommand.h"
#include "batch/CollectionJob.h"
#include "batch/ExportFolder.h"
#include "batch/ImageFolders.h"
#include "batch/NamePlan.h"
#include "batch/RunTelling.h"
#include "batch/WorkerPool.h"
#include "export/InstrumentWriter.h"

namespace wavecopy {

// --export with --format sfz or sf2: the files of each selected instrument of a real disk, from
// its model (image/InstrumentModel.h) as the format's writer renders it, into DIR (with --tree
// into the folders of its image and disk):
//
//   NAME.SFZ, NAME_OX.SFZ ...  the writer's main files, one per suffix it gives; NAME is the
//                              instrument's cleaned name as the sound formats name their files
//   NAME/...                   its samples folder, when the writer gives sample files, each named
//                              after its wavesample as the wave export names waves (numbered
//                              on a clash, OutputNames)
//
// The samples folder is named first, numbered on a clash, and its name is the NAME of the main
// files too, so that an instrument's files stay together. Every file is claimed in the order of the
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
          plan_(command.nameStyle(), command.tree),
          writerFor_(std::move(writerFor)),
          renderers_(command.jobs) {}

    void runBegun() override;
    void imageBegun(std::size_t index, const std::string& path) override;
    bool instrument(const WalkedInstrument& walked) override;
    void instrumentPassedBy(const PassedInstrument& passed) override {
        planned(passed.folder, passed.name);
    }
    void runEnded() override;

  private:
    // The number the run's plan gives the instrument's samples folder (sfz) or file (sf2).
    unsigned planned(const std::vector<Text>& diskFolder, const Text& name);

    // A file of the instrument to be claimed: `base` taken as it is (claimNamed) when
    // `exactBase`, else as a wavesample's name is (claimFile).
    struct FileToPut {
        BatchSubject subject;
        Text lineStart;
        Text base;
        bool exactBase;
        std::string extension;
        FileContent content;
        unsigned plannedNumber = 0;  // where the claim starts (NamePlan)
    };

    // A line of the run for a file claimed, and what it tells.
    struct Line {
        enum Kind { written, alreadyThere, toWrite };
        BatchSubject subject;
        Text fields;
        Kind kind;
        std::size_t file;  // for `written`: its place among the files written together
    };

    // What a writer made of an instrument on a thread of its own.
    struct Rendered {
        std::unique_ptr<InstrumentWriter> writer;
        std::string nothingToWrite;  // why the instrument sounds nothing in the format
        std::vector<InstrumentSampleFile> sampleFiles;
        std::vector<std::string> notes;
    };

    // An instrument being rendered, its files claimed once it is its turn.
    struct HeldBack {
        const std::string* imagePath;
        CatalogueInstrument instrument;
        std::shared_ptr<const InstrumentModel> model;
        ExportFolder* folder;  // null where it could not be made: then folderFailure says why
        std::string folderFailure;
        std::size_t sourceBytes;  // the instrument's file and the renderings its writer keeps
        std::future<Rendered> rendered;
        unsigned plannedNumber = 0;  // of its samples folder, or its file where it has none
    };

    static Rendered render(std::unique_ptr<InstrumentWriter> writer, const InstrumentModel& model,
                           const WavesampleSamples& samples);
    // Fails each wavesample the model found damaged, as the wave export fails a damaged wave.
    Text mainFileBase(const Text& stem, std::string_view suffix) const;
    void tellDamaged(const WalkedInstrument& walked, const InstrumentModel& model);
    void tellFirstHeldBack();
    void tellHeldBack();
    void claimFiles(const HeldBack& held, const BatchSubject& subject, Rendered& rendered);
    void tellNotes(const BatchSubject& subject, const InstrumentModel& model,
                   const std::vector<std::string>& writerNotes);
    // Claims the files in `folder` in turn and hands those to be written to a worker together
    // (or tells them, on a dry run or when they are there already); the names they got, nothing
    // where one found no free name (told: the rest are not claimed).
    std::optional<std::vector<Text>> putAll(ExportFolder& folder, const Text& instrumentName,
                                            std::vector<FileToPut> files);
    void tellLines(ExportFolder& folder, std::vector<Line> lines,
                   std::vector<ExportFolder::NewFile> written);

    const BatchCommand& command_;
    bool (*const interrupted_)();
    RunTelling& telling_;
    std::unique_ptr<ExportFolder> root_;
    ImageFolders folders_;
    NamePlan plan_;
    WriterFor writerFor_;
    // The instruments rendered ahead on threads of their own, at most --jobs of them and of
    // bytesHeldBack of their files, so that the run's own thread names the files in order while
    // the loops of the next instruments are made whole.
    std::deque<HeldBack> heldBack_;
    std::size_t heldBackBytes_ = 0;
    bool claimingHeldBack_ = false;
    WorkerPool renderers_;
};

}  // namespace wavecopy
