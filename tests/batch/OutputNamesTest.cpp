#include <gtest/gtest.h>

#include "batch/OutputNames.h"

namespace wavecopy {
namespace {

using namespace std::string_literals;

const Text noInstrument = "INSTRUMENT  ";

TEST(OutputNames, DialogueNameInUpperCaseWhileFree) {
    OutputNames names({});
    EXPECT_EQ(names.claim("Sine 440    ", noInstrument), "SINE_440.W99");
    EXPECT_EQ(names.claim("SAW.220     ", noInstrument), "SAW-220.W99");
    EXPECT_EQ(names.claim("STRINGS LONG", noInstrument), "STRINGS_.W99");
}

TEST(OutputNames, UnnamedWaveTakesItsInstrumentsName) {
    OutputNames names({});
    EXPECT_EQ(names.claim("UNNAMED WS  ", "BELL TREE   "), "BELL_TRE.W99");
    EXPECT_EQ(names.claim(Text(12, '\0'), "BELL TREE   "), "BELL_T~1.W99");
}

TEST(OutputNames, TakenNamesGetTheFirstFreeTilde) {
    OutputNames names({});
    std::vector<Text> claimed;
    for (int i = 0; i < 11; ++i) {
        claimed.push_back(names.claim("SAWTOOTH    ", noInstrument).value());
    }
    EXPECT_EQ(claimed[0], "SAWTOOTH.W99");
    EXPECT_EQ(claimed[1], "SAWTOO~1.W99");
    EXPECT_EQ(claimed[9], "SAWTOO~9.W99");
    EXPECT_EQ(claimed[10], "SAWTO~10.W99");
}

// Each format's own extension, in the free-name rule as well: a TX16W file of the same base takes
// no name from a WAV file, a WAV file of it does.
TEST(OutputNames, TakeTheExtensionOfTheFormat) {
    OutputNames wav({"SAWTOOTH.W99", "sine.wav"}, ".WAV");
    EXPECT_EQ(wav.claim("SAWTOOTH    ", noInstrument), "SAWTOOTH.WAV");
    EXPECT_EQ(wav.claim("SAWTOOTH    ", noInstrument), "SAWTOO~1.WAV");
    EXPECT_EQ(wav.claim("SINE        ", noInstrument), "SINE~1.WAV");
    OutputNames flac({}, ".FLAC");
    EXPECT_EQ(flac.claim("PAD.LONG    ", noInstrument), "PAD-LONG.FLAC");
    EXPECT_EQ(flac.claim("PAD.LONG    ", noInstrument), "PAD-LO~1.FLAC");
}

TEST(OutputNames, ShortBaseKeepsItsCharacters) {
    OutputNames names({"SINE.W99"});
    EXPECT_EQ(names.claim("SINE        ", noInstrument), "SINE~1.W99");
}

TEST(OutputNames, FolderEntriesCountInAnyCase) {
    OutputNames names({"sawtooth.w99", "Sawtoo~1.W99", "SAWTOO~3.W99", "other"});
    EXPECT_EQ(names.claim("SAWTOOTH    ", noInstrument), "SAWTOO~2.W99");
    EXPECT_EQ(names.claim("SAWTOOTH    ", noInstrument), "SAWTOO~4.W99");
}

// Two bases whose numbered names coincide ("SAWTOOTH" and "SAWTOOT" both give "SAWTOO~n"): each
// still gets the first name free at its turn, and a long run of one name goes on where it stood.
TEST(OutputNames, BasesSharingNumberedNamesTakeTheFirstFreeInTurn) {
    OutputNames names({"SAWTOO~2.W99"});
    EXPECT_EQ(names.claim("SAWTOOTH    ", noInstrument), "SAWTOOTH.W99");
    EXPECT_EQ(names.claim("SAWTOOTH    ", noInstrument), "SAWTOO~1.W99");
    EXPECT_EQ(names.claim("SAWTOOT     ", noInstrument), "SAWTOOT.W99");
    EXPECT_EQ(names.claim("SAWTOOT     ", noInstrument), "SAWTOO~3.W99");
    EXPECT_EQ(names.claim("SAWTOOTH    ", noInstrument), "SAWTOO~4.W99");
    std::vector<Text> claimed;
    for (int i = 0; i < 1000; ++i) {
        claimed.push_back(names.claim("SAWTOOT     ", noInstrument).value());
    }
    EXPECT_EQ(claimed.front(), "SAWTOO~5.W99");
    EXPECT_EQ(claimed.back(), "SAW~1004.W99");
}

TEST(OutputNames, EmptyNameStartsAtTheFirstTilde) {
    OutputNames names({});
    EXPECT_EQ(names.claim(Text(12, ' '), noInstrument), "~1.W99");
    EXPECT_EQ(names.claim(Text(12, ' '), noInstrument), "~2.W99");
}

}  // namespace
}  // namespace wavecopy
