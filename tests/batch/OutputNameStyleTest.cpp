// The names of the files an export writes: the sampler's own names in today's formats, 8.3 names
// in TX16W files and with --dos-names, and the same name for a wave whatever the run selects.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../tools/EnsoniqDiskWriter.h"
#include "BatchFixtures.h"
#include "support/InstrumentBuilder.h"
#include "support/NeededTool.h"
#include "support/PlaybackPitch.h"
#include "support/SoundReadBack.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::runWavecopy;
using batchtest::samplesFor;
using scratch::ScratchDirectory;

// Two instruments, each with a wave FLUTE 2, and a third whose wave's name differs from it in case
// alone; names with characters no common file system holds, and one that ends in a dot.
batchtest::ImageBuilder clashingNames() {
    batchtest::ImageBuilder image(true);
    image.instrument(1, "WOODS       ", 4)
        .instrument(2, "LEAD        ", 20)
        .instrument(3, "soft        ", 40)
        .pointers(4, {0x20, 0x40})
        .pointers(20, {0x20, 0x40, 0x60})
        .pointers(40, {0x20})
        .wave(4, 0x20, 64, "FLUTE 2     ", samplesFor(32, 1))
        .wave(4, 0x40, 32, "AIR/NOISE:1 ", samplesFor(16, 2))
        .wave(20, 0x20, 32, "ORGAN 1     ", samplesFor(16, 3))
        .wave(20, 0x40, 48, "FLUTE 2     ", samplesFor(24, 4))
        .wave(20, 0x60, 32, "PAD.        ", samplesFor(16, 5))
        .wave(40, 0x20, 32, "flute 2     ", samplesFor(16, 6));
    return image;
}

// WINDS.GKH, the clashing names, beside an empty folder "out".
struct Folder : batchtest::ImageFolder {
    Folder() : ImageFolder(clashingNames(), "WINDS.GKH") {}
};

const std::vector<std::string> wavLines = {"1\t1\tFLUTE 2.WAV", "1\t2\tAIR_NOISE_1.WAV",
                                           "2\t1\tORGAN 1.WAV", "2\t2\tFLUTE 2 (2).WAV",
                                           "2\t3\tPAD_.WAV",    "3\t1\tflute 2 (3).WAV"};

TEST(OutputNameStyle, SoundFilesTakeTheNamesTheSamplerShows) {
    Folder folder;
    const auto result = runWavecopy({"--export", folder.out, "--format", "wav", folder.image});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.output, folder.lines(wavLines));
    EXPECT_EQ(entriesOf(folder.out),
              (std::set<std::string>{"FLUTE 2.WAV", "AIR_NOISE_1.WAV", "ORGAN 1.WAV",
                                     "FLUTE 2 (2).WAV", "PAD_.WAV", "flute 2 (3).WAV"}));
}

TEST(OutputNameStyle, TxWaveFilesAndDosNamesKeepTheShortNames) {
    const std::vector<std::string> shortNames = {"1\t1\tFLUTE_2", "1\t2\tAIR_NOIS",
                                                 "2\t1\tORGAN_1", "2\t2\tFLUTE_~1",
                                                 "2\t3\tPAD-",    "3\t1\tFLUTE_~2"};
    struct Case {
        std::vector<std::string> options;
        std::string extension;
    };
    for (const Case& c : {Case{{}, ".W99"}, Case{{"--format=aiff", "--dos-names"}, ".AIF"},
                          Case{{"--dos-names", "--format", "flac"}, ".FLAC"}}) {
        Folder folder;
        std::vector<std::string> arguments = {"--export", folder.out, folder.image};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::vector<std::string> expected;
        for (const std::string& tail : shortNames) {
            expected.push_back(tail + c.extension);
        }
        const auto result = runWavecopy(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.output, folder.lines(expected)) << c.extension;
    }
}

TEST(OutputNameStyle, DosNamesGoWithTheExportOnly) {
    Folder folder;
    const auto result = runWavecopy({"--list", folder.image, "--dos-names"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.errors,
              "wavecopy: --dos-names goes with --export only\n"
              "Try 'wavecopy --help' for more information.\n");
}

// The file column of a selection's lines is that of the same lines in the whole listing.
TEST(OutputNameStyle, ASelectionListsTheNamesOfTheWholeListing) {
    Folder folder;
    const auto whole = runWavecopy({"--list", folder.image});
    ASSERT_EQ(whole.exitStatus, 0) << whole.errors;
    const std::string header = whole.output.substr(0, whole.output.find('\n') + 1);
    std::vector<std::string> lines;
    for (std::size_t at = header.size(); at < whole.output.size();) {
        const std::size_t end = whole.output.find('\n', at);
        lines.push_back(whole.output.substr(at, end + 1 - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[3].find("\tFLUTE_~1.W99\t"), std::string::npos) << lines[3];
    EXPECT_NE(lines[5].find("\tFLUTE_~2.W99\t"), std::string::npos) << lines[5];
    struct Case {
        std::vector<std::string> selection;
        std::string expected;
    };
    for (const Case& c :
         {Case{{"--instrument", "2"}, lines[2] + lines[3] + lines[4]},
          Case{{"--instrument=2", "--wave=2"}, lines[3]}, Case{{"--instrument", "3"}, lines[5]}}) {
        std::vector<std::string> arguments = {"--list", folder.image};
        arguments.insert(arguments.end(), c.selection.begin(), c.selection.end());
        const auto selected = runWavecopy(arguments);
        EXPECT_EQ(selected.exitStatus, 0) << selected.errors;
        EXPECT_EQ(selected.output, header + c.expected) << c.selection[0];
    }
}

// An export of one wave names it as the whole export does, so that the whole export after it
// finds that file already there and writes the rest, and the selection again writes nothing.
TEST(OutputNameStyle, ASelectionAndTheWholeExportAgreeOnTheNames) {
    Folder folder;
    const std::vector<std::string> selection = {"--export", folder.out,   "--format",
                                                "wav",      folder.image, "--instrument",
                                                "2",        "--wave",     "2"};
    const auto selected = runWavecopy(selection);
    EXPECT_EQ(selected.exitStatus, 0) << selected.errors;
    EXPECT_EQ(selected.output, folder.lines({wavLines[3]}));

    const auto whole = runWavecopy({"--export", folder.out, "--format", "wav", folder.image});
    EXPECT_EQ(whole.exitStatus, 0) << whole.errors;
    EXPECT_EQ(whole.output, folder.lines(wavLines));
    const std::string rateNote = "wavecopy: " + folder.image +
                                 ": not a real disk, so no sample rate is recorded: its waves are "
                                 "taken as 33333 Hz\n";
    EXPECT_EQ(whole.errors, rateNote + "wavecopy: 5 files written, 1 already there, 0 failed\n");

    const auto again = runWavecopy(selection);
    EXPECT_EQ(again.output, folder.lines({wavLines[3]}));
    EXPECT_EQ(again.errors, rateNote + "wavecopy: 0 files written, 1 already there, 0 failed\n");
    EXPECT_EQ(entriesOf(folder.out).size(), 6u);
}

// A real disk: two instruments of one name in the root, one in a subdirectory of a name with a
// colon. Instrument files and SFZ sample folders are named as waves are; --instrument 3 (the
// second BASS 7: the subdirectory's entry comes first) is named as the whole run names it.
TEST(OutputNameStyle, InstrumentFilesAndSampleFoldersTakeTheSamplersNames) {
    WAVECOPY_REQUIRE_TOOL("fluidsynth", "fluidsynth");
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    disk.addDirectory("/KEYS:2/");
    int seed = 1;
    for (const std::string folder : {"/", "/", "/KEYS:2/"}) {
        ensoniq::InstrumentPlan plan;
        plan.name = folder == "/" ? "BASS 7" : "EP/MKII";
        plan.waves[1].name = "LOW E";
        plan.waves[1].samples.assign(400, static_cast<std::int16_t>(seed * 1000));
        disk.addFile(folder, ensoniq::instrumentFile(plan));
        ++seed;
    }
    ScratchDirectory root;
    const ensoniq::Bytes image = ensoniq::plainImage(disk);
    root.writeFile("Bass.img", std::string(image.begin(), image.end()));
    const std::string path = root.pathOf("Bass.img");
    struct Case {
        std::vector<std::string> options;
        std::set<std::string> tree;
        std::string selectedLines;
    };
    const std::vector<Case> cases = {
        {{"--format", "sf2"},
         {"BASS 7.SF2", "BASS 7 (2).SF2", "EP_MKII.SF2"},
         path + "\t3\t\tBASS 7 (2).SF2\n"},
        {{"--format", "sfz", "--tree"},
         {"Bass/", "Bass/BASS 7.SFZ", "Bass/BASS 7/", "Bass/BASS 7/LOW E.WAV",
          "Bass/BASS 7 (2).SFZ", "Bass/BASS 7 (2)/", "Bass/BASS 7 (2)/LOW E.WAV", "Bass/KEYS_2/",
          "Bass/KEYS_2/EP_MKII.SFZ", "Bass/KEYS_2/EP_MKII/", "Bass/KEYS_2/EP_MKII/LOW E.WAV"},
         path + "\t3\t1\tBass/BASS 7 (2)/LOW E.WAV\n" + path + "\t3\t\tBass/BASS 7 (2).SFZ\n"},
        {{"--format", "sf2", "--dos-names"},
         {"BASS_7.SF2", "BASS_7~1.SF2", "EP_MKII.SF2"},
         path + "\t3\t\tBASS_7~1.SF2\n"},
        {{"--format", "efe"},
         {"BASS 7.EFE", "BASS 7 (2).EFE", "EP_MKII.EFE"},
         path + "\t3\tBASS 7 (2).EFE\n"},
        {{"--format", "efe", "--tree"},
         {"Bass/", "Bass/BASS 7.EFE", "Bass/BASS 7 (2).EFE", "Bass/KEYS_2/",
          "Bass/KEYS_2/EP_MKII.EFE"},
         path + "\t3\tBass/BASS 7 (2).EFE\n"},
        {{"--format", "efe", "--dos-names"},
         {"BASS_7.EFE", "BASS_7~1.EFE", "EP_MKII.EFE"},
         path + "\t3\tBASS_7~1.EFE\n"},
    };
    for (const Case& c : cases) {
        const std::string out = root.pathOf("out" + std::to_string(&c - cases.data()));
        root.makeDirectory("out" + std::to_string(&c - cases.data()));
        std::vector<std::string> arguments = {"--export", out, path};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::vector<std::string> selected = arguments;
        selected.insert(selected.end(), {"--instrument", "3", "--dry-run"});
        const auto dry = runWavecopy(selected);
        EXPECT_EQ(dry.output, c.selectedLines) << c.options[1] << dry.errors;
        const auto result = runWavecopy(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        std::set<std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
            const std::string inside = entry.path().lexically_relative(out).string();
            tree.insert(entry.is_directory() ? inside + "/" : inside);
        }
        EXPECT_EQ(tree, c.tree) << c.options[1];
        // Whatever its name, FluidSynth loads each font and says nothing of it.
        const std::vector<unsigned char> midi = test::midiFile({{0.0, 0.5, 60, 100}});
        root.writeFile("note.mid", std::string(midi.begin(), midi.end()));
        for (const std::string& file : tree) {
            if (file.ends_with(".SF2")) {
                const test::Rendering rendering = test::renderWithFluidSynth(
                    out + "/" + file, root.pathOf("note.mid"), root.pathOf("note.wav"));
                EXPECT_EQ(rendering.failure, "") << file;
                EXPECT_EQ(test::fontWarnings(rendering), std::vector<std::string>{}) << file;
            }
        }
    }
}

// The fields of each line of a run's output, by the file number of its second field.
std::map<std::string, std::vector<std::string>> linesByFile(const std::string& output) {
    std::map<std::string, std::vector<std::string>> lines;
    for (const std::string& line : batchtest::split(output, '\n')) {
        std::vector<std::string> fields = batchtest::split(line, '\t');
        if (fields.size() >= 3 && fields[1] != "file") {
            lines[fields[1]] = std::move(fields);
        }
    }
    return lines;
}

// Files of other kinds clash with the instruments, and one with them in case alone: the listing's
// EFE names are those the export writes, and a selection's names the whole run's, in the shown
// style and in the DOS one.
TEST(OutputNameStyle, EfeListingAndSelectionsNameTheFilesAsTheWholeExportWrites) {
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    const ensoniq::Bytes song(2000, 0x5A);
    disk.addFile("/", ensoniq::DiskFile::of(6, "BASS 7", song));
    int seed = 1;
    for (const std::string name : {"BASS 7", "PAD.", "BASS 7"}) {
        ensoniq::InstrumentPlan plan;
        plan.name = name;
        plan.waves[1].name = "LOW E";
        plan.waves[1].samples.assign(300, static_cast<std::int16_t>(seed++ * 1000));
        disk.addFile("/", ensoniq::instrumentFile(plan));
    }
    disk.addFile("/", ensoniq::DiskFile::of(26, "bass 7", song));
    ScratchDirectory root;
    const ensoniq::Bytes image = ensoniq::plainImage(disk);
    root.writeFile("Kinds.img", std::string(image.begin(), image.end()));
    const std::string path = root.pathOf("Kinds.img");

    const auto listing = runWavecopy({"--list", "--format", "efe", path});
    ASSERT_EQ(listing.exitStatus, 0) << listing.errors;
    std::map<std::string, std::string> listed;
    std::string lastBass;  // the file number and instrument of the second instrument BASS 7
    for (const auto& [file, fields] : linesByFile(listing.output)) {
        ASSERT_EQ(fields.size(), 10u) << listing.output;
        listed[file] = fields[8];
        if (fields[2] == "BASS 7" && fields[3] == "instrument") {
            lastBass = file + "\t" + fields[7];
        }
    }
    EXPECT_EQ(listed, (std::map<std::string, std::string>{{"1", "BASS 7.EFE"},
                                                          {"2", "BASS 7 (2).EFE"},
                                                          {"3", "PAD_.EFE"},
                                                          {"4", "BASS 7 (3).EFE"},
                                                          {"5", "bass 7 (4).EFE"}}))
        << listing.output;
    const std::string lastBassFile = lastBass.substr(0, lastBass.find('\t'));
    const std::string lastBassInstrument = lastBass.substr(lastBass.find('\t') + 1);
    ASSERT_FALSE(lastBassInstrument.empty()) << listing.output;

    struct Case {
        std::vector<std::string> options;
        std::map<std::string, std::string> expected;
    };
    const std::vector<Case> cases = {
        {{}, listed},
        {{"--instrument", lastBassInstrument}, {{lastBassFile, listed[lastBassFile]}}},
        {{"--dos-names"},
         {{"1", "BASS_7.EFE"},
          {"2", "BASS_7~1.EFE"},
          {"3", "PAD-.EFE"},
          {"4", "BASS_7~2.EFE"},
          {"5", "BASS_7~3.EFE"}}},
        {{"--dos-names", "--instrument", lastBassInstrument}, {{lastBassFile, "BASS_7~2.EFE"}}},
    };
    for (const Case& c : cases) {
        const std::string folder = "out" + std::to_string(&c - cases.data());
        root.makeDirectory(folder);
        std::vector<std::string> arguments = {"--export", root.pathOf(folder), "--format", "efe",
                                              path};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = runWavecopy(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        std::map<std::string, std::string> written;
        for (const auto& [file, fields] : linesByFile(run.output)) {
            written[file] = fields[2].substr(fields[2].find_last_of('/') + 1);
        }
        EXPECT_EQ(written, c.expected) << folder << "\n" << run.output;
        std::set<std::string> names;
        for (const auto& [file, name] : c.expected) {
            names.insert(name);
        }
        EXPECT_EQ(entriesOf(root.pathOf(folder)), names) << folder;

        // Again: every file found there.
        const auto again = runWavecopy(arguments);
        EXPECT_EQ(again.output, run.output) << folder;
        EXPECT_NE(again.errors.find("0 files written, " + std::to_string(names.size()) +
                                    " already there, 0 failed"),
                  std::string::npos)
            << again.errors;
    }
}

// The names of a SoundFont's samples and their lengths, from its sample headers.
std::vector<std::pair<std::string, std::uint32_t>> sampleHeaders(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, std::uint32_t>> samples;
    const std::size_t chunk = bytes.find("shdr");
    if (chunk == std::string::npos || chunk + 8 > bytes.size()) {
        return samples;
    }
    constexpr std::size_t recordBytes = 46;
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + chunk + 4, 4);
    for (std::size_t at = chunk + 8;
         at + recordBytes <= chunk + 8 + size && at + recordBytes <= bytes.size();
         at += recordBytes) {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::memcpy(&start, bytes.data() + at + 20, 4);
        std::memcpy(&end, bytes.data() + at + 24, 4);
        samples.emplace_back(std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, 20)),
                             end - start);
    }
    return samples;
}

// Blanks in the samples folder's name and in the samples' own: Polyphone, reading the SFZ file,
// finds every sample.
TEST(OutputNameStyle, PolyphoneFindsSamplesWhoseNamesHoldBlanks) {
    WAVECOPY_REQUIRE_TOOL("polyphone", "polyphone");
    ensoniq::Disk disk(ensoniq::doubleDensityBlocks);
    ensoniq::InstrumentPlan plan;
    plan.name = "EP MKII";
    plan.waves[1].name = "LOW E";
    plan.waves[1].samples.assign(400, 1000);
    plan.waves[1].highKey = 60;
    plan.waves[2].name = "HIGH A 2";
    plan.waves[2].samples.assign(300, -1000);
    plan.waves[2].lowKey = 61;
    disk.addFile("/", ensoniq::instrumentFile(plan));
    ScratchDirectory root;
    const ensoniq::Bytes image = ensoniq::plainImage(disk);
    root.writeFile("EP.IMG", std::string(image.begin(), image.end()));
    root.makeDirectory("out");
    root.makeDirectory("fonts");
    root.makeDirectory("runtime", 0700);
    const auto run =
        runWavecopy({"--export", root.pathOf("out"), "--format", "sfz", root.pathOf("EP.IMG")});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    ASSERT_TRUE(root.exists("out/EP MKII/LOW E.WAV"));
    readback::commandOutput("XDG_RUNTIME_DIR='" + root.pathOf("runtime") +
                            "' QT_QPA_PLATFORM=offscreen polyphone -1 -i '" +
                            root.pathOf("out/EP MKII.SFZ") + "' -d '" + root.pathOf("fonts") +
                            "' -o ep >/dev/null 2>&1");
    const auto samples = sampleHeaders(root.pathOf("fonts/ep.sf2"));
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"LOW E", 400}, {"HIGH A 2", 300}, {"EOS", 0}};
    EXPECT_EQ(samples, expected);
}

// An SFZ file per patch select: with --dos-names each name is 8.3 whole, its stem cut to leave the
// suffix room, and it still finds its samples in the instrument's folder.
TEST(OutputNameStyle, PatchSelectFilesKeepTheirSuffixInAnEightThreeName) {
    test::InstrumentBuilder instrument("SYNTH LEAD");
    instrument.patchSelects(0x01, 0x02, 0x01, 0x02);
    for (const auto& [number, name] : {std::pair{1, "LOW"}, std::pair{2, "HIGH"}}) {
        test::WavesamplePlan wave;
        wave.name = name;
        wave.samples = test::periodicTone(2000, 100.0 / number);
        instrument.wavesample(number, wave);
    }
    instrument.layer(1, test::LayerPlan{}.map(21, 108, 1))
        .layer(2, test::LayerPlan{}.map(21, 108, 2));
    ScratchDirectory root;
    const std::vector<unsigned char> efe = instrument.efeFile();
    root.writeFile("SL.EFE", std::string(efe.begin(), efe.end()));
    struct Case {
        std::vector<std::string> options;
        std::set<std::string> files;
        std::string samplesFolder;
    };
    const std::vector<Case> cases = {
        {{}, {"SYNTH LEAD", "SYNTH LEAD.SFZ", "SYNTH LEAD_OX.SFZ"}, "SYNTH LEAD"},
        {{"--dos-names"}, {"SYNTH_LE", "SYNTH_LE.SFZ", "SYNTH_OX.SFZ"}, "SYNTH_LE"},
    };
    for (const Case& c : cases) {
        const std::string out = "out" + std::to_string(&c - cases.data());
        root.makeDirectory(out);
        std::vector<std::string> arguments = {"--export", root.pathOf(out), "--format", "sfz",
                                              root.pathOf("SL.EFE")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto result = runWavecopy(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(entriesOf(root.pathOf(out)), c.files);
        for (const std::string& file : c.files) {
            if (file.ends_with(".SFZ")) {
                EXPECT_NE(root.readFile(out + "/" + file).find("sample=" + c.samplesFolder + "/"),
                          std::string::npos)
                    << file;
            }
        }
    }
}

}  // namespace
}  // namespace wavecopy
