// The instrument model read from instrument files the tests' own writer makes from the format
// notes: the real instrument's figures, patch selects, key maps with gaps, layers, copies, loop
// modes and fractional positions, notes for what the sampler plays around, and damage.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "disk/MemoryFile.h"
#include "image/ImageReader.h"
#include "image/InstrumentModelReader.h"
#include "support/InstrumentBuilder.h"
#include "support/MemoryDrive.h"
#include "support/RaisedCode.h"

namespace wavecopy {
namespace {

using test::InstrumentBuilder;
using test::LayerPlan;
using test::position;
using test::WavesamplePlan;

InstrumentModel modelOf(const std::vector<unsigned char>& bytes) {
    ImageReader reader;
    reader.selectFile(std::make_unique<disk::MemoryFile>(bytes));
    return readInstrumentModel(reader, bytes.size());
}

InstrumentModel modelOf(const InstrumentBuilder& instrument) {
    return modelOf(instrument.bytes());
}

WavesamplePlan wave(std::size_t count, const std::string& name = "WAVE") {
    WavesamplePlan plan;
    plan.name = name;
    plan.samples = test::periodicTone(count, 50);
    return plan;
}

std::vector<int> layerNumbers(const InstrumentModel& model) {
    std::vector<int> numbers;
    for (const ModelLayer& layer : model.layers) {
        numbers.push_back(layer.number);
    }
    return numbers;
}

std::vector<ModelNote::Kind> noteKinds(const InstrumentModel& model) {
    std::vector<ModelNote::Kind> kinds;
    for (const ModelNote& note : model.notes) {
        kinds.push_back(note.kind);
    }
    return kinds;
}

TEST(InstrumentModelTest, TheRealInstrumentsFigures) {
    const InstrumentModel model = modelOf(test::moogzartFigures());
    EXPECT_EQ(model.name, "MOOGZART    ");
    EXPECT_EQ(model.lowKey, 36);
    EXPECT_EQ(model.highKey, 96);
    EXPECT_EQ(model.transpose, 0);
    EXPECT_EQ(model.patchSelectMasks, (std::array<std::uint8_t, 4>{0x11, 0x05, 0x02, 0x08}));
    EXPECT_EQ(model.keyDownMask, 0xFF);
    EXPECT_EQ(model.keyUpMask, 0);
    EXPECT_TRUE(model.notes.empty());
    ASSERT_EQ(layerNumbers(model), (std::vector<int>{1, 2, 3, 4, 5}));
    for (const ModelLayer& layer : model.layers) {
        EXPECT_EQ(layer.name, "MINI " + std::to_string(layer.number) + " LAYER");
        EXPECT_TRUE(layer.keyDown);
        EXPECT_FALSE(layer.keyUp);
        EXPECT_EQ(layer.wavesampleOf(21), layer.number);
        EXPECT_EQ(layer.wavesampleOf(108), layer.number);
        // Clipped to the instrument's keys, although the map covers 21 to 108.
        EXPECT_EQ(model.keyRuns(layer), (std::vector<KeyRun>{{36, 96, layer.number}}));
    }

    ASSERT_EQ(model.wavesamples.size(), 5u);
    const ModelWavesample& source = model.wavesamples[0];
    EXPECT_EQ(source.number, 1);
    EXPECT_EQ(source.name, "MINI 1  WS  ");
    EXPECT_EQ(source.copyOf, 0);
    EXPECT_EQ(source.rateCode, 14);
    EXPECT_TRUE(source.rateKnown);
    EXPECT_NEAR(source.rateHz, 44642.857, 0.001);
    EXPECT_EQ(source.rootKey, 60);
    EXPECT_EQ(source.fineTune, -1);
    EXPECT_EQ(source.loopMode, LoopMode::loopForward);
    EXPECT_EQ(source.storedWords, 3976u);
    EXPECT_EQ(source.first, 0u);
    EXPECT_EQ(source.count, 3974u);
    EXPECT_EQ(source.end.raw, 3974u * 512);
    EXPECT_DOUBLE_EQ(source.loopEnd.samples(), 3827.625);
    ASSERT_TRUE(source.loop);
    EXPECT_EQ(source.loop->start, SamplePosition{3657 * 512});
    EXPECT_EQ(source.loop->end, SamplePosition{3827 * 512 + 320});
    EXPECT_FALSE(source.loop->isWhole());
    EXPECT_TRUE(source.filterOpen());  // low-pass stages at 127 stand open

    for (int number = 2; number <= 5; ++number) {
        const ModelWavesample* copy = model.wavesample(number);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->copyOf, 1);
        EXPECT_EQ(copy->dataOffset, source.dataOffset);
        EXPECT_EQ(copy->count, source.count);
        EXPECT_EQ(copy->loop, source.loop);
        EXPECT_EQ(copy->rootKey, number == 3 ? 53 : 60);
        EXPECT_EQ(copy->fineTune, number == 5 ? 2 : 0);
    }

    const std::vector<PatchSelect> selects = model.validPatchSelects();
    ASSERT_EQ(selects.size(), 4u);
    EXPECT_EQ(selects[0].layers, (std::vector<int>{1, 5}));
    EXPECT_EQ(selects[0].suffix(), "");
    EXPECT_EQ(selects[1].layers, (std::vector<int>{1, 3}));
    EXPECT_EQ(selects[1].suffix(), "_OX");
    EXPECT_EQ(selects[2].layers, (std::vector<int>{2}));
    EXPECT_EQ(selects[2].suffix(), "_XO");
    EXPECT_EQ(selects[3].layers, (std::vector<int>{4}));
    EXPECT_EQ(selects[3].suffix(), "_XX");
    EXPECT_FALSE(model.usesPitchTable());
    EXPECT_FALSE(model.wavesample(2)->filterOpen());  // cutoff 60
    EXPECT_TRUE(model.usesClosedFilter());
}

class ThroughTheReader : public ::testing::TestWithParam<bool> {};

TEST_P(ThroughTheReader, ReadsTheSamplesFromADiskImageAndFromAnEfe) {
    InstrumentBuilder instrument = test::moogzartFigures();
    test::MemoryDrive drive;
    drive.put("A:\\MOOG.IMG", GetParam() ? instrument.efeFile() : instrument.diskImage());
    ImageReader reader(drive);
    reader.open("A:MOOG.IMG");
    disk::EnsoniqDisk* disk = reader.realDisk();
    ASSERT_NE(disk, nullptr);
    ASSERT_EQ(disk->instruments().size(), 1u);
    const disk::FileChain chain = disk->chainOf(disk->instruments()[0]);
    std::vector<unsigned char> file = disk->readFile(chain);
    const std::size_t fileBytes = file.size();
    reader.selectFile(std::make_unique<disk::MemoryFile>(std::move(file)));

    const InstrumentModel model = readInstrumentModel(reader, fileBytes);
    ASSERT_NE(model.wavesample(3), nullptr);
    const std::vector<std::int16_t> played = readWavesampleSamples(reader, *model.wavesample(3));
    const std::vector<std::int16_t> tone = test::periodicTone(3976, 170.625);
    EXPECT_EQ(played, std::vector<std::int16_t>(tone.begin(), tone.begin() + 3974));
    EXPECT_EQ(model.validPatchSelects().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Containers, ThroughTheReader, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Efe" : "DiskImage"; });

struct PatchSelectCase {
    const char* what;
    std::array<std::uint8_t, 4> masks;
    std::vector<int> presentLayers;
    std::uint8_t keyDown;
    std::uint8_t keyUp;
    std::vector<std::pair<PatchSelectButtons, std::vector<int>>> expected;
};

TEST(InstrumentModelTest, ValidPatchSelects) {
    using B = PatchSelectButtons;
    const std::vector<PatchSelectCase> cases{
        {"a mask naming absent layers keeps the present one",
         {0x0F, 0, 0, 0},
         {1},
         0xFF,
         0,
         {{B::oo, {1}}}},
        {"empty masks are skipped",
         {0x01, 0, 0x02, 0},
         {1, 2},
         0xFF,
         0,
         {{B::oo, {1}}, {B::xo, {2}}}},
        {"a mask of absent layers only is skipped",
         {0x01, 0x0C, 0x02, 0},
         {1, 2},
         0xFF,
         0,
         {{B::oo, {1}}, {B::xo, {2}}}},
        {"a duplicate of one taken is skipped, also through absent bits",
         {0x03, 0x03, 0x07, 0x01},
         {1, 2},
         0xFF,
         0,
         {{B::oo, {1, 2}}, {B::xx, {1}}}},
        {"OO empty leaves OX first", {0, 0x02, 0, 0}, {1, 2}, 0xFF, 0, {{B::ox, {2}}}},
        {"a key-up layer sounds", {0x03, 0, 0, 0}, {1, 2}, 0x01, 0x02, {{B::oo, {1, 2}}}},
        {"a layer started by no key never sounds",
         {0x03, 0x02, 0, 0},
         {1, 2},
         0x01,
         0,
         {{B::oo, {1}}}},
        {"layers in slots 2 and 8 only",
         {0x82, 0x80, 0, 0},
         {2, 8},
         0xFF,
         0,
         {{B::oo, {2, 8}}, {B::ox, {8}}}},
        {"nothing sounds", {0, 0, 0, 0}, {1}, 0xFF, 0, {}},
    };
    for (const PatchSelectCase& c : cases) {
        InstrumentBuilder instrument("SELECTS");
        instrument.wavesample(1, wave(64));
        for (const int slot : c.presentLayers) {
            instrument.layer(slot, LayerPlan{}.map(21, 108, 1));
        }
        instrument.patchSelects(c.masks[0], c.masks[1], c.masks[2], c.masks[3])
            .keyDown(c.keyDown)
            .keyUp(c.keyUp);
        const std::vector<PatchSelect> selects = modelOf(instrument).validPatchSelects();
        std::vector<std::pair<PatchSelectButtons, std::vector<int>>> got;
        for (const PatchSelect& select : selects) {
            got.emplace_back(select.buttons, select.layers);
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(InstrumentModelTest, KeyRunsSplitAtGapsAndWavesamplesAndStayInTheKeyRange) {
    InstrumentBuilder instrument("RUNS");
    instrument.wavesample(1, wave(64)).wavesample(2, wave(64)).wavesample(7, wave(64));
    instrument.layer(
        1, LayerPlan{}.map(21, 30, 1).map(36, 50, 2).map(51, 60, 1).map(61, 61, 7).map(62, 108, 2));
    instrument.keyRange(25, 70);
    const InstrumentModel model = modelOf(instrument);
    ASSERT_EQ(model.layers.size(), 1u);
    EXPECT_EQ(
        model.keyRuns(model.layers[0]),
        (std::vector<KeyRun>{{25, 30, 1}, {36, 50, 2}, {51, 60, 1}, {61, 61, 7}, {62, 70, 2}}));

    instrument.keyRange(10, 127);  // wider than the map: the map's keys
    const InstrumentModel wide = modelOf(instrument);
    EXPECT_EQ(wide.keyRuns(wide.layers[0]).front(), (KeyRun{21, 30, 1}));
    EXPECT_EQ(wide.keyRuns(wide.layers[0]).back(), (KeyRun{62, 108, 2}));
}

TEST(InstrumentModelTest, LayersInAnyOrderWithTheirOwnSettings) {
    InstrumentBuilder instrument("LAYERS");
    instrument.wavesample(1, wave(64, "SOFT")).wavesample(2, wave(96, "HARD"));
    LayerPlan soft;
    soft.name = "SOFT";
    soft.velocities(0, 63).map(21, 108, 1);
    LayerPlan hard;
    hard.name = "HARD";
    hard.pitchTable = 1;
    hard.delayMs = 1234;
    hard.velocities(64, 127).map(40, 80, 2);
    LayerPlan release;
    release.name = "RELEASE";
    release.pitchTable = 5;
    release.map(21, 108, 2);
    instrument.layer(1, soft).layer(3, hard).layer(6, release);
    instrument.keyDown(0x05).keyUp(0x20).patchSelects(0x25, 0, 0, 0).storeBackwards();

    const InstrumentModel model = modelOf(instrument);
    ASSERT_EQ(layerNumbers(model), (std::vector<int>{1, 3, 6}));
    const ModelLayer& first = *model.layer(1);
    EXPECT_EQ(first.name, "SOFT        ");
    EXPECT_EQ(std::pair(first.velocityLow, first.velocityHigh), std::pair(0, 63));
    EXPECT_EQ(first.pitchTable, PitchTable::standard);
    EXPECT_TRUE(first.keyDown);
    EXPECT_FALSE(first.keyUp);
    const ModelLayer& third = *model.layer(3);
    EXPECT_EQ(std::pair(third.velocityLow, third.velocityHigh), std::pair(64, 127));
    EXPECT_EQ(third.pitchTable, PitchTable::noPitch);
    EXPECT_EQ(third.delayMs, 1234);
    EXPECT_EQ(third.wavesampleOf(39), 0);
    EXPECT_EQ(third.wavesampleOf(40), 2);
    const ModelLayer& sixth = *model.layer(6);
    EXPECT_FALSE(sixth.keyDown);
    EXPECT_TRUE(sixth.keyUp);
    EXPECT_EQ(sixth.pitchTable, PitchTable::custom);
    EXPECT_EQ(sixth.pitchTableCode, 5);
    EXPECT_TRUE(model.usesPitchTable());
    EXPECT_FALSE(model.usesClosedFilter());
    EXPECT_EQ(model.wavesample(2)->name, "HARD        ");
    EXPECT_EQ(model.wavesample(2)->count, 96u);

    // The same layer with its table, outside every mask, never sounds.
    instrument.patchSelects(0x05, 0, 0, 0);
    EXPECT_FALSE(modelOf(instrument).usesPitchTable());
}

struct LoopCase {
    const char* what;
    std::uint8_t mode;
    std::uint32_t start, end, loopStart, loopEnd;  // 23.9 positions
    std::uint64_t first, count;
    std::optional<ModelLoop> loop;
    std::vector<ModelNote::Kind> notes;
};

TEST(InstrumentModelTest, LoopModesAndPositions) {
    using K = ModelNote::Kind;
    const std::uint32_t whole = 512;
    const std::vector<LoopCase> cases{
        {"forward, no loop",
         0,
         0,
         1000 * whole,
         10 * whole,
         900 * whole,
         0,
         1000,
         std::nullopt,
         {}},
        {"backward, no loop",
         1,
         0,
         1000 * whole,
         10 * whole,
         900 * whole,
         0,
         1000,
         std::nullopt,
         {}},
        {"loop forward, fractional end",
         2,
         0,
         1000 * whole,
         100 * whole,
         270 * whole + 320,
         0,
         1000,
         ModelLoop{{100 * whole}, {270 * whole + 320}},
         {}},
        {"bidirectional, both ends fractional",
         3,
         0,
         1000 * whole,
         100 * whole + 1,
         300 * whole + 511,
         0,
         1000,
         ModelLoop{{100 * whole + 1}, {300 * whole + 511}},
         {}},
        {"loop and release",
         4,
         0,
         1000 * whole,
         500 * whole,
         1000 * whole,
         0,
         1000,
         ModelLoop{{500 * whole}, {1000 * whole}},
         {}},
        {"start and end inside: the loop counts from the start",
         2,
         200 * whole + 300,
         800 * whole + 100,
         250 * whole,
         400 * whole + 256,
         201,
         599,
         ModelLoop{{49 * whole}, {199 * whole + 256}},
         {}},
        {"a loop past the end is held inside",
         2,
         0,
         900 * whole,
         800 * whole,
         950 * whole,
         0,
         900,
         ModelLoop{{800 * whole}, {900 * whole}},
         {}},
        {"an end past the stored words: the whole region",
         2,
         0,
         1100 * whole,
         100 * whole,
         200 * whole,
         0,
         1000,
         ModelLoop{{100 * whole}, {200 * whole}},
         {K::extentOutsideStored}},
        {"an end before the start: the whole region",
         0,
         500 * whole,
         100 * whole,
         0,
         0,
         0,
         1000,
         std::nullopt,
         {K::extentOutsideStored}},
        {"a loop of no length",
         2,
         0,
         1000 * whole,
         300 * whole,
         300 * whole,
         0,
         1000,
         std::nullopt,
         {K::emptyLoop}},
        {"a loop mode the EPS lacks",
         9,
         0,
         1000 * whole,
         100 * whole,
         200 * whole,
         0,
         1000,
         std::nullopt,
         {K::unknownLoopMode}},
    };
    for (const LoopCase& c : cases) {
        InstrumentBuilder instrument("LOOPS");
        WavesamplePlan plan = wave(1000);
        plan.start = c.start;
        plan.end = c.end;
        plan.loop(c.mode, c.loopStart, c.loopEnd);
        instrument.wavesample(1, plan).layer(1, LayerPlan{}.map(21, 108, 1));
        const InstrumentModel model = modelOf(instrument);
        ASSERT_EQ(model.wavesamples.size(), 1u) << c.what;
        const ModelWavesample& played = model.wavesamples[0];
        EXPECT_EQ(played.loopModeCode, c.mode) << c.what;
        EXPECT_EQ(played.start.raw, c.start) << c.what;
        EXPECT_EQ(played.loopEnd.raw, c.loopEnd) << c.what;
        EXPECT_EQ(played.first, c.first) << c.what;
        EXPECT_EQ(played.count, c.count) << c.what;
        EXPECT_EQ(played.loop, c.loop) << c.what;
        EXPECT_EQ(noteKinds(model), c.notes) << c.what;
    }
}

TEST(InstrumentModelTest, CopiesPlayTheirSourcesDataWithTheirOwnPositions) {
    InstrumentBuilder instrument("COPIES");
    WavesamplePlan source = wave(1000, "SOURCE");
    source.guardWords = {0x1234, 0x5678};
    WavesamplePlan copy;
    copy.name = "COPY";
    copy.copyOf = 1;
    copy.start = position(100);
    copy.end = position(400);
    copy.rootKey = 48;
    WavesamplePlan copyOfCopy;
    copyOfCopy.name = "COPY2";
    copyOfCopy.copyOf = 2;
    WavesamplePlan orphan;
    orphan.name = "ORPHAN";
    orphan.copyOf = 40;
    instrument.wavesample(1, source).wavesample(2, copy).wavesample(3, copyOfCopy);
    instrument.wavesample(4, orphan);
    instrument.layer(1, LayerPlan{}.map(21, 50, 1).map(51, 70, 2).map(71, 90, 4).map(91, 108, 9));

    const std::vector<unsigned char> bytes = instrument.bytes();
    ImageReader reader;
    reader.selectFile(std::make_unique<disk::MemoryFile>(bytes));
    const InstrumentModel model = readInstrumentModel(reader, bytes.size());

    EXPECT_EQ(model.wavesample(4), nullptr);
    ASSERT_NE(model.wavesample(2), nullptr);
    ASSERT_NE(model.wavesample(3), nullptr);
    EXPECT_EQ(model.wavesample(2)->copyOf, 1);
    EXPECT_EQ(model.wavesample(3)->copyOf, 1);
    EXPECT_EQ(model.wavesample(1)->storedWords, 1008u);  // the guard words, filled to 16 bytes
    EXPECT_EQ(model.wavesample(2)->storedWords, 1008u);
    EXPECT_EQ(model.wavesample(2)->rootKey, 48);
    const std::vector<std::int16_t> tone = test::periodicTone(1000, 50);
    EXPECT_EQ(readWavesampleSamples(reader, *model.wavesample(2)),
              std::vector<std::int16_t>(tone.begin() + 100, tone.begin() + 400));
    EXPECT_EQ(readWavesampleSamples(reader, *model.wavesample(1)), tone);

    // The keys of the orphan and of a wavesample never there play nothing.
    EXPECT_EQ(model.layers[0].wavesampleOf(71), 0);
    EXPECT_EQ(model.layers[0].wavesampleOf(108), 0);
    EXPECT_EQ(noteKinds(model),
              (std::vector<ModelNote::Kind>{ModelNote::Kind::copyWithoutSource,
                                            ModelNote::Kind::keyMapNamesMissingWavesample,
                                            ModelNote::Kind::keyMapNamesMissingWavesample}));
    EXPECT_EQ(model.notes[0].text,
              "wavesample 4 is a copy of wavesample 40, which holds no samples the instrument "
              "has: it is left out");
    EXPECT_EQ(model.notes[2].text,
              "layer 1 maps keys to wavesample 9, which the instrument lacks: those keys play "
              "nothing");
}

// Copies of each other are damage, told for each of them; a copy of one is damaged with them.
TEST(InstrumentModelTest, CopiesOfEachOtherAreDamaged) {
    InstrumentBuilder instrument("CIRCLE");
    WavesamplePlan a;
    a.copyOf = 2;
    WavesamplePlan b;
    b.copyOf = 1;
    WavesamplePlan c;
    c.copyOf = 1;
    instrument.wavesample(1, a).wavesample(2, b).wavesample(3, wave(64)).wavesample(4, c);
    instrument.layer(1, LayerPlan{}.map(21, 60, 3).map(61, 108, 1));
    const InstrumentModel model = modelOf(instrument);
    ASSERT_EQ(model.wavesamples.size(), 1u);
    EXPECT_EQ(model.wavesamples[0].number, 3);
    std::vector<int> damaged;
    for (const DamagedWavesample& wavesample : model.damaged) {
        damaged.push_back(wavesample.number);
        EXPECT_FALSE(wavesample.pastEnd);
        EXPECT_NE(wavesample.reason.find("circle"), std::string::npos) << wavesample.reason;
    }
    EXPECT_EQ(damaged, (std::vector<int>{1, 2, 4}));
    // The keys of a damaged one are told through its damage, not as a wavesample it lacks.
    EXPECT_TRUE(model.notes.empty());
}

// A header that claims no samples is none, as the wave export has it: its copies have no source.
TEST(InstrumentModelTest, AWavesampleOfNoSamplesIsLeftOut) {
    InstrumentBuilder instrument("EMPTY");
    WavesamplePlan copy;
    copy.copyOf = 1;
    instrument.wavesample(1, wave(0)).wavesample(2, copy).wavesample(3, wave(64));
    instrument.layer(1, LayerPlan{}.map(21, 50, 1).map(51, 80, 2).map(81, 108, 3));
    const InstrumentModel model = modelOf(instrument);
    ASSERT_EQ(model.wavesamples.size(), 1u);
    EXPECT_EQ(model.wavesamples[0].number, 3);
    EXPECT_EQ(noteKinds(model), (std::vector<ModelNote::Kind>{
                                    ModelNote::Kind::noSamples, ModelNote::Kind::copyWithoutSource,
                                    ModelNote::Kind::keyMapNamesMissingWavesample,
                                    ModelNote::Kind::keyMapNamesMissingWavesample}));
}

TEST(InstrumentModelTest, KeysOutsideAWavesamplesOwnRangeAreNotedOnceAndFollowed) {
    InstrumentBuilder instrument("RANGES");
    WavesamplePlan narrow = wave(64);
    narrow.lowKey = 36;
    narrow.highKey = 96;
    instrument.wavesample(1, narrow).layer(1, LayerPlan{}.map(21, 108, 1));
    const InstrumentModel model = modelOf(instrument);
    EXPECT_EQ(model.keyRuns(model.layers[0]), (std::vector<KeyRun>{{21, 108, 1}}));
    ASSERT_EQ(model.notes.size(), 1u);
    EXPECT_EQ(model.notes[0].text,
              "layer 1 maps keys outside 36 to 96, the key range of wavesample 1, to it: the key "
              "map is followed");

    instrument.keyRange(36, 96);  // only the keys that sound count
    EXPECT_TRUE(modelOf(instrument).notes.empty());
}

TEST(InstrumentModelTest, SignedFieldsAndRates) {
    InstrumentBuilder instrument("SIGNED");
    WavesamplePlan low = wave(64);
    low.fineTune = -99;
    low.rateCode = 100;
    WavesamplePlan odd = wave(64);
    odd.fineTune = 99;
    odd.rateCode = 1;
    instrument.wavesample(1, low).wavesample(2, odd).layer(1, LayerPlan{}.map(21, 108, 1));
    instrument.transpose(-12);
    const InstrumentModel model = modelOf(instrument);
    EXPECT_EQ(model.transpose, -12);
    EXPECT_EQ(model.wavesample(1)->fineTune, -99);
    EXPECT_TRUE(model.wavesample(1)->rateKnown);
    EXPECT_DOUBLE_EQ(model.wavesample(1)->rateHz, 6250);
    EXPECT_EQ(model.wavesample(2)->fineTune, 99);
    EXPECT_FALSE(model.wavesample(2)->rateKnown);
    EXPECT_NEAR(model.wavesample(2)->rateHz, 33333.33, 0.01);
}

// What the sampler never sets is judged here, once for every format: a delay beyond 5 seconds is
// held to them, a rate code it does not write is told, and a layer that plays no key of the
// instrument's range or at no velocity a key sends cannot sound.
TEST(InstrumentModelTest, ClaimsBeyondTheSamplersRangesAreToldAndBounded) {
    InstrumentBuilder instrument("CLAIMS");
    WavesamplePlan odd = wave(64);
    odd.rateCode = 200;
    LayerPlan delayed;
    delayed.delayMs = 65535;
    LayerPlan silent;
    silent.velocities(127, 0);
    instrument.wavesample(1, odd)
        .layer(1, delayed.map(21, 108, 1))
        .layer(2, silent.map(21, 108, 1))
        .layer(3, LayerPlan{}.map(21, 35, 1))
        .patchSelects(0x07, 0, 0, 0)
        .keyRange(36, 96);
    const InstrumentModel model = modelOf(instrument);
    EXPECT_EQ(model.layer(1)->delayMs, longestLayerDelayMs);
    EXPECT_EQ(model.soundingLayers(), 0x01);
    EXPECT_EQ(noteKinds(model), (std::vector<ModelNote::Kind>{
                                    ModelNote::Kind::unknownRate, ModelNote::Kind::delayBeyondRange,
                                    ModelNote::Kind::noVelocity, ModelNote::Kind::noKeys}));
    ASSERT_EQ(model.validPatchSelects().size(), 1u);
    EXPECT_EQ(model.validPatchSelects()[0].layers, std::vector<int>{1});
}

// The places a damaged file can point past its end, each told by its reason.
TEST(InstrumentModelTest, DamageIsARuntimeErrorNamingWhatLiesPastTheEnd) {
    InstrumentBuilder instrument("DAMAGE");
    instrument.wavesample(1, wave(2000)).layer(1, LayerPlan{}.map(21, 108, 1));
    const std::vector<unsigned char> whole = instrument.bytes();
    const std::size_t layer = instrument.layerOffset(1);
    const std::size_t header = instrument.wavesampleOffset(1);
    const std::vector<std::pair<std::size_t, std::string>> cases{
        {0, "damaged instrument: its file is shorter than its header"},
        {655, "damaged instrument: its file is shorter than its header"},
        {layer + 223, "damaged instrument: a layer lies past the end of its file"},
    };
    for (const auto& [length, reason] : cases) {
        const std::vector<unsigned char> cut(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(length));
        const RuntimeError error = testing::raisedError([&] { modelOf(cut); });
        EXPECT_EQ(error.errorCode, ErrorCode::badRecordNumber) << length;
        ASSERT_NE(error.hostReason, nullptr) << length;
        EXPECT_EQ(std::string(error.hostReason), reason) << length;
    }

    // A wavesample whose header or data the file does not hold is damaged, named as the wave
    // export names a wave past the end of its file; the rest of the instrument is read.
    const std::vector<std::pair<std::size_t, std::string>> wavesampleCases{
        {header + 287, "its header at byte " + std::to_string(header) +
                           " runs past the end of its file (" + std::to_string(header + 287) +
                           " bytes)"},
        {header + 288 + 3999, "its samples run to byte " + std::to_string(header + 288 + 4000) +
                                  ", past the end of its file (" +
                                  std::to_string(header + 288 + 3999) + " bytes)"},
    };
    for (const auto& [length, reason] : wavesampleCases) {
        const std::vector<unsigned char> cut(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(length));
        const InstrumentModel model = modelOf(cut);
        EXPECT_TRUE(model.wavesamples.empty()) << length;
        ASSERT_EQ(model.damaged.size(), 1u) << length;
        EXPECT_EQ(model.damaged[0].number, 1);
        EXPECT_TRUE(model.damaged[0].pastEnd);
        EXPECT_EQ(model.damaged[0].reason, reason);
        EXPECT_EQ(model.layers.size(), 1u);
    }

    // A layer table entry past the end.
    std::vector<unsigned char> pointing = whole;
    pointing[100] = 0xFF;
    const RuntimeError error = testing::raisedError([&] { modelOf(pointing); });
    ASSERT_NE(error.hostReason, nullptr);
    EXPECT_EQ(std::string(error.hostReason),
              "damaged instrument: a layer lies past the end of its file");
}

// Every truncation and every byte of the tables turned to FF reads as a model or as damage.
TEST(InstrumentModelTest, NoCutOrCorruptionReadsPastTheFile) {
    const std::vector<unsigned char> whole = test::moogzartFigures().bytes();
    for (std::size_t length = 0; length <= whole.size(); length += 8) {
        const std::vector<unsigned char> cut(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(length));
        const int code = testing::raisedCode([&] { modelOf(cut); });
        EXPECT_TRUE(code == 0 || code == ErrorCode::badRecordNumber) << length;
    }
    for (std::size_t at = 0; at < 656; ++at) {
        std::vector<unsigned char> corrupt = whole;
        corrupt[at] = 0xFF;
        const int code = testing::raisedCode([&] { modelOf(corrupt); });
        EXPECT_TRUE(code == 0 || code == ErrorCode::badRecordNumber) << at;
    }
}

}  // namespace
}  // namespace wavecopy
