#include <gtest/gtest.h>

#include "batch/OutputNames.h"

namespace wavecopy {
namespace {

using namespace std::string_literals;

const Text noInstrument = "INSTRUMENT  ";

// The name of a wave's file that no entry held before the run is accepted for.
std::optional<Text> claim(OutputNames& names, const Text& waveName, const Text& instrumentName,
                          std::string_view extension = ".W99") {
    const std::optional<OutputNames::Claim> claimed =
        names.claim(waveName, instrumentName, extension);
    if (!claimed) {
        return std::nullopt;
    }
    EXPECT_FALSE(claimed->heldBefore) << claimed->name;
    return claimed->name;
}

TEST(OutputNames, DialogueNameInUpperCaseWhileFree) {
    OutputNames names({});
    EXPECT_EQ(claim(names, "Sine 440    ", noInstrument), "SINE_440.W99");
    EXPECT_EQ(claim(names, "SAW.220     ", noInstrument), "SAW-220.W99");
    EXPECT_EQ(claim(names, "STRINGS LONG", noInstrument), "STRINGS_.W99");
}

TEST(OutputNames, UnnamedWaveTakesItsInstrumentsName) {
    OutputNames names({});
    EXPECT_EQ(claim(names, "UNNAMED WS  ", "BELL TREE   "), "BELL_TRE.W99");
    EXPECT_EQ(claim(names, Text(12, '\0'), "BELL TREE   "), "BELL_T~1.W99");
}

TEST(OutputNames, TakenNamesGetTheFirstFreeTilde) {
    OutputNames names({});
    std::vector<Text> claimed;
    for (int i = 0; i < 11; ++i) {
        claimed.push_back(claim(names, "SAWTOOTH    ", noInstrument).value());
    }
    EXPECT_EQ(claimed[0], "SAWTOOTH.W99");
    EXPECT_EQ(claimed[1], "SAWTOO~1.W99");
    EXPECT_EQ(claimed[9], "SAWTOO~9.W99");
    EXPECT_EQ(claimed[10], "SAWTO~10.W99");
}

// Each format's own extension, in the free-name rule as well: a TX16W file of the same base takes
// no name from a WAV file, a WAV file of it does.
TEST(OutputNames, TakeTheExtensionOfTheFormat) {
    OutputNames wav({"SAWTOOTH.W99", "sine.wav"});
    EXPECT_EQ(claim(wav, "SAWTOOTH    ", noInstrument, ".WAV"), "SAWTOOTH.WAV");
    EXPECT_EQ(claim(wav, "SAWTOOTH    ", noInstrument, ".WAV"), "SAWTOO~1.WAV");
    EXPECT_EQ(claim(wav, "SINE        ", noInstrument, ".WAV"), "SINE~1.WAV");
    OutputNames flac({});
    EXPECT_EQ(claim(flac, "PAD.LONG    ", noInstrument, ".FLAC"), "PAD-LONG.FLAC");
    EXPECT_EQ(claim(flac, "PAD.LONG    ", noInstrument, ".FLAC"), "PAD-LO~1.FLAC");
}

TEST(OutputNames, ShortBaseKeepsItsCharacters) {
    OutputNames names({"SINE.W99"});
    EXPECT_EQ(claim(names, "SINE        ", noInstrument), "SINE~1.W99");
}

TEST(OutputNames, FolderEntriesCountInAnyCase) {
    OutputNames names({"sawtooth.w99", "Sawtoo~1.W99", "SAWTOO~3.W99", "other"});
    EXPECT_EQ(claim(names, "SAWTOOTH    ", noInstrument), "SAWTOO~2.W99");
    EXPECT_EQ(claim(names, "SAWTOOTH    ", noInstrument), "SAWTOO~4.W99");
}

// Two bases whose numbered names coincide ("SAWTOOTH" and "SAWTOOT" both give "SAWTOO~n"): each
// still gets the first name free at its turn, and a long run of one name goes on where it stood.
TEST(OutputNames, BasesSharingNumberedNamesTakeTheFirstFreeInTurn) {
    OutputNames names({"SAWTOO~2.W99"});
    EXPECT_EQ(claim(names, "SAWTOOTH    ", noInstrument), "SAWTOOTH.W99");
    EXPECT_EQ(claim(names, "SAWTOOTH    ", noInstrument), "SAWTOO~1.W99");
    EXPECT_EQ(claim(names, "SAWTOOT     ", noInstrument), "SAWTOOT.W99");
    EXPECT_EQ(claim(names, "SAWTOOT     ", noInstrument), "SAWTOO~3.W99");
    EXPECT_EQ(claim(names, "SAWTOOTH    ", noInstrument), "SAWTOO~4.W99");
    std::vector<Text> claimed;
    for (int i = 0; i < 1000; ++i) {
        claimed.push_back(claim(names, "SAWTOOT     ", noInstrument).value());
    }
    EXPECT_EQ(claimed.front(), "SAWTOO~5.W99");
    EXPECT_EQ(claimed.back(), "SAW~1004.W99");
}

TEST(OutputNames, EmptyNameStartsAtTheFirstTilde) {
    OutputNames names({});
    EXPECT_EQ(claim(names, Text(12, ' '), noInstrument), "~1.W99");
    EXPECT_EQ(claim(names, Text(12, ' '), noInstrument), "~2.W99");
}

using Verdict = OutputNames::Verdict;

// Accepts the one name, passes by every other, and notes each name it was asked about.
struct Asked {
    std::vector<Text> names;
    OutputNames::Accepts accepting(const Text& accepted, Verdict others = Verdict::passedBy) {
        return [this, accepted, others](const Text& name) {
            names.push_back(name);
            return name == accepted ? Verdict::accepted : others;
        };
    }
};

// What a second run finds: the entries the first one made, some of them the very files this run
// would write. Each claim walks the candidates in order and takes the first that is free or
// accepted, passing by held ones it does not accept for a later claim of the same base.
TEST(OutputNames, HeldEntriesAcceptedInTheOrderOfTheCandidates) {
    OutputNames names({"BELL.W99", "BELL~1.W99", "BELL~2.W99", "bell~3.w99"});
    Asked asked;
    const auto first =
        names.claim("BELL        ", noInstrument, ".W99", asked.accepting("BELL~1.W99"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "BELL~1.W99");
    EXPECT_TRUE(first->heldBefore);
    EXPECT_EQ(asked.names, (std::vector<Text>{"BELL.W99", "BELL~1.W99"}));

    // Another wave's file is the one passed by.
    const auto second =
        names.claim("BELL        ", noInstrument, ".W99", asked.accepting("BELL.W99"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "BELL.W99");
    EXPECT_TRUE(second->heldBefore);

    // A wave whose bytes no entry holds: BELL~2 passed by, bell~3.w99 taken in another spelling
    // and never offered, so the first free name.
    asked.names.clear();
    const auto third = names.claim("BELL        ", noInstrument, ".W99", asked.accepting(""));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->name, "BELL~4.W99");
    EXPECT_FALSE(third->heldBefore);
    EXPECT_EQ(asked.names, (std::vector<Text>{"BELL~2.W99"}));

    // Used names are never offered again, accepted or not.
    asked.names.clear();
    const auto fourth =
        names.claim("BELL        ", noInstrument, ".W99", asked.accepting("BELL~2.W99"));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->name, "BELL~2.W99");
    EXPECT_EQ(asked.names, (std::vector<Text>{"BELL~2.W99"}));
}

// An entry of no use to any claim (a folder where a file is wanted) is asked about once; one that
// is passed by is asked again by each later claim of its base, until one accepts it.
TEST(OutputNames, AnEntryOfNoUseIsAskedAboutOnce) {
    OutputNames names({"PAD.W99", "PAD~1.W99"});
    Asked asked;
    const auto noUse = [&](const Text& name) {
        asked.names.push_back(name);
        return name == "PAD.W99" ? Verdict::neverAccepted : Verdict::passedBy;
    };
    EXPECT_EQ(names.claim("PAD         ", noInstrument, ".W99", noUse)->name, "PAD~2.W99");
    EXPECT_EQ(names.claim("PAD         ", noInstrument, ".W99", noUse)->name, "PAD~3.W99");
    EXPECT_EQ(names.claim("PAD         ", noInstrument, ".W99", asked.accepting("PAD~1.W99"))->name,
              "PAD~1.W99");
    EXPECT_EQ(asked.names, (std::vector<Text>{"PAD.W99", "PAD~1.W99", "PAD~1.W99", "PAD~1.W99"}));
}

// A held name another base's numbered names coincide with, used by that base meanwhile, is
// offered no more.
TEST(OutputNames, HeldNameUsedByAnotherBaseIsNotOfferedAgain) {
    OutputNames names({"SAWTOO~1.W99"});
    Asked asked;
    EXPECT_EQ(names.claim("SAWTOOTH    ", noInstrument, ".W99", asked.accepting(""))->name,
              "SAWTOOTH.W99");
    EXPECT_EQ(names.claim("SAWTOOTH    ", noInstrument, ".W99", asked.accepting(""))->name,
              "SAWTOO~2.W99");
    EXPECT_EQ(names.claim("SAWTOOT     ", noInstrument, ".W99", asked.accepting(""))->name,
              "SAWTOOT.W99");
    const auto accepted =
        names.claim("SAWTOOT     ", noInstrument, ".W99", asked.accepting("SAWTOO~1.W99"));
    EXPECT_EQ(accepted->name, "SAWTOO~1.W99");
    EXPECT_TRUE(accepted->heldBefore);
    asked.names.clear();
    const auto after =
        names.claim("SAWTOOTH    ", noInstrument, ".W99", asked.accepting("SAWTOO~1.W99"));
    EXPECT_TRUE(asked.names.empty());
    EXPECT_EQ(after->name, "SAWTOO~3.W99");
}

// Folders and files of one base are named apart by their extensions.
TEST(OutputNames, ExtensionIsPartOfTheName) {
    OutputNames names({"DEMO"});
    const auto folder =
        names.claimBase("DEMO", "", [](const Text&) { return Verdict::neverAccepted; });
    EXPECT_EQ(folder->name, "DEMO~1");
    EXPECT_EQ(names.claimBase("DEMO", ".W99")->name, "DEMO.W99");
}

// The shown style: the sampler's name as it shows it, only what a common file system cannot hold
// replaced; its clashes numbered " (2)" on, without regard to case.
TEST(OutputNames, ShownStyleKeepsTheSamplersName) {
    struct Case {
        Text tableName;
        Text base;
    };
    const std::vector<Case> cases = {
        {"STRINGS LONG", "STRINGS LONG"},  // all 12 characters
        {"Sine 440    ", "Sine 440"},      // case kept, trailing blanks dropped
        {"SAW.220     ", "SAW.220"},
        {"PAD 1" + std::string(7, '\0'), "PAD 1"},
        {"A/B\\C:D*E?F ", "A_B_C_D_E_F"},
        {"\"Q\"<X>|Y    ", "_Q__X__Y"},
        {"TAB\tBS\x7f\xe9  ", "TAB_BS__"},
        {"KICK+SNARE;=", "KICK+SNARE;="},  // fine outside 8.3
        {"PAD.        ", "PAD_"},          // Windows would drop the dot
        {"..          ", "._"},
        {"            ", "_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputNames::shownBaseOf(c.tableName), c.base) << c.tableName;
    }
}

TEST(OutputNames, ShownStyleNumbersClashesInAnyCase) {
    OutputNames names({"flute 2.wav", "PAD (2).WAV"}, OutputNames::Style::shown);
    EXPECT_EQ(claim(names, "FLUTE 2     ", noInstrument, ".WAV"), "FLUTE 2 (2).WAV");
    EXPECT_EQ(claim(names, "Flute 2     ", noInstrument, ".WAV"), "Flute 2 (3).WAV");
    EXPECT_EQ(claim(names, "PAD         ", noInstrument, ".WAV"), "PAD.WAV");
    EXPECT_EQ(claim(names, "pad         ", noInstrument, ".WAV"), "pad (3).WAV");
    EXPECT_EQ(claim(names, "UNNAMED WS  ", "BELL TREE   ", ".WAV"), "BELL TREE.WAV");
}

// A claim from the number its wave got in the run's plan: the name the whole run gives it, and
// the names below it left to the waves the selection left out.
TEST(OutputNames, ClaimStartsAtItsPlannedNumber) {
    OutputNames dos({});
    EXPECT_EQ(dos.claim("FLUTE 2     ", noInstrument, ".W99", {}, 1)->name, "FLUTE_~1.W99");
    EXPECT_EQ(dos.claim("FLUTE 2     ", noInstrument, ".W99", {}, 0)->name, "FLUTE_2.W99");
    EXPECT_EQ(dos.claim("FLUTE 2     ", noInstrument, ".W99", {}, 1)->name, "FLUTE_~2.W99");
    OutputNames shown({"FLUTE 2 (2).WAV"}, OutputNames::Style::shown);
    const auto planned = shown.claim("FLUTE 2     ", noInstrument, ".WAV", {}, 1);
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->name, "FLUTE 2 (3).WAV");
    EXPECT_EQ(planned->number, 2u);
}

}  // namespace
}  // namespace wavecopy
