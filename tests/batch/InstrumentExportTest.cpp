// The export of whole instruments: the command line reaches the job, and the job names, writes,
// leaves and tells the files a writer gives it (a writer of the tests' own, standing in for the
// format writers), into a real folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../tools/EnsoniqBytes.h"
#include "BatchFixtures.h"
#include "batch/BatchReport.h"
#include "batch/InstrumentExport.h"
#include "batch/OrderedWrites.h"
#include "batch/RunTelling.h"
#include "console/ByteSink.h"
#include "disk/MemoryFile.h"
#include "disk/SharedFile.h"
#include "files/PosixHostPaths.h"
#include "image/ImageReader.h"
#include "support/HostScratch.h"
#include "support/InstrumentBuilder.h"
#include "support/NeededTool.h"
#include "support/PlaybackPitch.h"

namespace wavecopy {
namespace {

using batchtest::runWavecopy;
using scratch::ScratchDirectory;

struct TextSink final : ByteSink {
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
    void flush() override {}
};

bool neverInterrupted() {
    return false;
}

// A file per wavesample with data of its own holding what it read of it, and a main file per
// valid patch select naming the folder, the sample files and the layers.
class ListingWriter final : public InstrumentWriter {
  public:
    void prepare(const InstrumentModel& model, const WavesampleSamples& samples) override {
        model_ = model;
        for (const ModelWavesample& wavesample : model.wavesamples) {
            if (wavesample.copyOf == 0) {
                read_.push_back({wavesample.number, samples(wavesample).size()});
            }
        }
    }
    std::string nothingToWrite() const override { return {}; }
    std::vector<InstrumentSampleFile> sampleFiles() override {
        std::vector<InstrumentSampleFile> files;
        for (const auto& [number, count] : read_) {
            const std::string text = "wavesample " + std::to_string(number) + ": " +
                                     std::to_string(count) + " samples\n";
            files.push_back(
                {number, {number}, ".WAV", FileContent::held({text.begin(), text.end()})});
        }
        return files;
    }
    std::vector<InstrumentMainFile> mainFiles(const Text& folder,
                                              const std::vector<Text>& names) override {
        std::vector<InstrumentMainFile> files;
        for (const PatchSelect& select : model_.validPatchSelects()) {
            std::string text = "layers";
            for (const int layer : select.layers) {
                text += " " + std::to_string(layer);
            }
            for (const Text& name : names) {
                text += "\n" + folder + "/" + name;
            }
            files.push_back(
                {std::string(select.suffix()), FileContent::held({text.begin(), text.end()})});
        }
        return files;
    }
    std::vector<std::string> notes() override { return {"the listing keeps no loops"}; }

  private:
    InstrumentModel model_;
    std::vector<std::pair<int, std::size_t>> read_;
};

// One run of the job over the given instruments of a real disk, each as the walk hands it on, on
// four jobs: the instruments are rendered ahead and their files named in order all the same.
struct JobRun {
    TextSink output;
    TextSink errors;
};

JobRun runJob(const ScratchDirectory& folder,
              const std::vector<test::InstrumentBuilder>& instruments, bool dryRun = false) {
    BatchCommand command;
    command.mode = BatchCommand::Mode::exportWaves;
    command.instrumentFormat = InstrumentFormat::sfz;
    command.dryRun = dryRun;
    command.images = {"disk.img"};
    command.jobs = 4;
    JobRun run;
    BatchReport report(run.output, run.errors, nullptr);
    {
        OrderedWrites writes(command.jobs, 8u << 20, neverInterrupted);
        RunTelling telling(report, writes);
        host::PosixHostPaths paths;
        InstrumentExport job(command, neverInterrupted, telling,
                             std::make_unique<ExportFolder>(paths.openFolder(folder.path()), ""),
                             [](InstrumentFormat) { return std::make_unique<ListingWriter>(); });
        job.runBegun();
        job.imageBegun(0, command.images[0]);
        const std::string wholeFile;
        for (std::size_t i = 0; i < instruments.size(); ++i) {
            const std::vector<unsigned char> bytes = instruments[i].bytes();
            const std::shared_ptr<dos::ReadableFile> source =
                std::make_shared<disk::MemoryFile>(bytes);
            ImageReader reader;
            reader.selectFile(std::make_unique<disk::SharedFile>(source));
            const CatalogueInstrument instrument{static_cast<std::int16_t>(i + 1),
                                                 ensoniq::paddedName(instruments[i].name()),
                                                 {},
                                                 {},
                                                 {},
                                                 {}};
            EXPECT_TRUE(job.instrument({command.images[0], instrument, bytes.size(), wholeFile,
                                        reader, true, source, bytes.size()}));
        }
        job.runEnded();
        writes.finish();
    }
    report.summary(dryRun);
    return run;
}

const std::string moogLines =
    "disk.img\t1\t1\tMOOGZART/MINI_1__.WAV\n"
    "disk.img\t1\t\tMOOGZART.SFZ\n"
    "disk.img\t1\t\tMOOGZART_OX.SFZ\n"
    "disk.img\t1\t\tMOOGZART_XO.SFZ\n"
    "disk.img\t1\t\tMOOGZART_XX.SFZ\n";

TEST(InstrumentExportTest, AFilePerPatchSelectAndTheSamplesFolderBesideThem) {
    ScratchDirectory folder;
    const JobRun run = runJob(folder, {test::moogzartFigures()});
    EXPECT_EQ(run.output.text, moogLines);
    EXPECT_EQ(run.errors.text,
              "wavecopy: disk.img: instrument 1: the listing keeps no loops\n"
              "wavecopy: 5 files written, 0 already there, 0 failed\n");
    EXPECT_EQ(folder.readFile("MOOGZART/MINI_1__.WAV"), "wavesample 1: 3974 samples\n");
    EXPECT_EQ(folder.readFile("MOOGZART.SFZ"), "layers 1 5\nMOOGZART/MINI_1__.WAV");
    EXPECT_EQ(folder.readFile("MOOGZART_XX.SFZ"), "layers 4\nMOOGZART/MINI_1__.WAV");
    EXPECT_EQ(batchtest::entriesOf(folder.path()),
              (std::set<std::string>{"MOOGZART", "MOOGZART.SFZ", "MOOGZART_OX.SFZ",
                                     "MOOGZART_XO.SFZ", "MOOGZART_XX.SFZ"}));
}

TEST(InstrumentExportTest, ARunAgainLeavesTheSameFilesAndADryRunWritesNone) {
    ScratchDirectory folder;
    runJob(folder, {test::moogzartFigures()});
    const JobRun again = runJob(folder, {test::moogzartFigures()});
    EXPECT_EQ(again.output.text, moogLines);
    EXPECT_NE(again.errors.text.find("0 files written, 5 already there, 0 failed"),
              std::string::npos)
        << again.errors.text;

    ScratchDirectory empty;
    const JobRun dry = runJob(empty, {test::moogzartFigures()}, true);
    EXPECT_EQ(dry.output.text, moogLines);
    EXPECT_TRUE(batchtest::entriesOf(empty.path()).empty());
}

TEST(InstrumentExportTest, InstrumentsOfOneNameGetNumberedFolderAndFilesTogether) {
    ScratchDirectory folder;
    folder.writeFile("PIANO_OX.SFZ", "another program's file");
    test::InstrumentBuilder piano("PIANO");
    test::WavesamplePlan unnamed;
    unnamed.name = "UNNAMED WS";
    unnamed.samples = test::periodicTone(16, 8);
    piano.wavesample(1, unnamed)
        .layer(1, test::LayerPlan{}.map(21, 108, 1))
        .layer(2, test::LayerPlan{}.map(21, 108, 1));
    piano.patchSelects(0x01, 0x03, 0, 0);
    const JobRun run = runJob(folder, {piano, piano});
    EXPECT_EQ(run.output.text,
              "disk.img\t1\t1\tPIANO/PIANO.WAV\n"
              "disk.img\t1\t\tPIANO.SFZ\n"
              "disk.img\t1\t\tPIANO_~1.SFZ\n"
              "disk.img\t2\t1\tPIANO~1/PIANO.WAV\n"
              "disk.img\t2\t\tPIANO~1.SFZ\n"
              "disk.img\t2\t\tPIANO~1_OX.SFZ\n");
    EXPECT_EQ(folder.readFile("PIANO_OX.SFZ"), "another program's file");
    EXPECT_EQ(folder.readFile("PIANO~1_OX.SFZ"), "layers 1 2\nPIANO~1/PIANO.WAV");
}

// Instruments rendered ahead on several jobs are told in the order the run met them: a failure of
// a later image waits for what an earlier instrument has to say, as on one job.
TEST(InstrumentExportTest, WhatIsToldOfALaterImageWaitsForTheInstrumentsRenderedAhead) {
    ScratchDirectory root;
    root.writeFile("moog.img", [] {
        const std::vector<unsigned char> image = test::moogzartFigures().diskImage();
        return std::string(image.begin(), image.end());
    }());
    root.writeFile("notes.txt", std::string(4096, 'n'));
    std::string errorsOfOneJob;
    for (const std::string jobs : {"1", "4"}) {
        SCOPED_TRACE("--jobs " + jobs);
        const std::string out = "out" + jobs;
        root.makeDirectory(out);
        const auto run =
            runWavecopy({"--export", root.pathOf(out), "--format", "sf2", "--no-voice", "--jobs",
                         jobs, root.pathOf("moog.img"), root.pathOf("notes.txt")});
        EXPECT_EQ(run.exitStatus, 1);
        const std::size_t note = run.errors.find(root.pathOf("moog.img") + ": instrument 1: ");
        const std::size_t refusal =
            run.errors.find(root.pathOf("notes.txt") + ": not an Ensoniq disk image");
        ASSERT_NE(note, std::string::npos) << run.errors;
        ASSERT_NE(refusal, std::string::npos) << run.errors;
        EXPECT_LT(note, refusal) << run.errors;
        if (errorsOfOneJob.empty()) {
            errorsOfOneJob = run.errors;
        }
        EXPECT_EQ(run.errors, errorsOfOneJob);
    }
}

TEST(InstrumentExportTest, TheCommandLineReachesTheJob) {
    ScratchDirectory root;
    root.writeFile("moog.img", [] {
        const std::vector<unsigned char> image = test::moogzartFigures().diskImage();
        return std::string(image.begin(), image.end());
    }());
    root.makeDirectory("out");
    const auto sf2 =
        runWavecopy({"--export", root.pathOf("out"), "--format", "sf2", root.pathOf("moog.img")});
    EXPECT_EQ(sf2.exitStatus, 0) << sf2.errors;
    EXPECT_EQ(sf2.output, root.pathOf("moog.img") + "\t1\t\tMOOGZART.SF2\n");
    EXPECT_EQ(batchtest::entriesOf(root.pathOf("out")), std::set<std::string>{"MOOGZART.SF2"});
    if (scratch::missingTool("fluidsynth", "fluidsynth").empty()) {
        const std::vector<unsigned char> midi = test::midiFile({{0.0, 0.5, 60, 100}});
        root.writeFile("note.mid", std::string(midi.begin(), midi.end()));
        const test::Rendering rendering = test::renderWithFluidSynth(
            root.pathOf("out/MOOGZART.SF2"), root.pathOf("note.mid"), root.pathOf("note.wav"));
        EXPECT_EQ(rendering.failure, "");
        EXPECT_EQ(test::fontWarnings(rendering), std::vector<std::string>{});
    }
    std::remove(root.pathOf("out/MOOGZART.SF2").c_str());

    const auto wave = runWavecopy({"--export", root.pathOf("out"), "--format=sfz", "--instrument=1",
                                   "--wave=1", root.pathOf("moog.img")});
    EXPECT_EQ(wave.exitStatus, 2);
    EXPECT_EQ(wave.errors,
              "wavecopy: --wave goes with the formats of waves, not --format sfz, which writes "
              "instruments\nTry 'wavecopy --help' for more information.\n");

    root.writeFile("fixed.gkh", [] {
        const std::vector<unsigned char> image = batchtest::disk1().bytes();
        return std::string(image.begin(), image.end());
    }());
    const auto fixed = runWavecopy({"--export", root.pathOf("out"), "--format=sfz", "--instrument",
                                    "1", root.pathOf("fixed.gkh")});
    EXPECT_EQ(fixed.exitStatus, 1);
    EXPECT_NE(fixed.errors.find("instrument 1: not a real disk: its instruments keep no layers, "
                                "key maps or loops to write as --format sfz"),
              std::string::npos)
        << fixed.errors;
    EXPECT_TRUE(batchtest::entriesOf(root.pathOf("out")).empty());
}

}  // namespace
}  // namespace wavecopy
