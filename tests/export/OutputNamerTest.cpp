/*
 * Pins down how a wave's name in the image becomes a DOS file name. Three routes are checked with
 * tables of cases: cleanName() alone, buildName() with a destination prefix, and cleanTableName()
 * followed by buildName(), the stricter route for names read from an image. The last group runs
 * announce(), which prints the length line and either returns a cleaned name or asks the user for
 * one. Scripted console answers and the recorded transcript show which of the two happened.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "export/OutputNamer.h"
#include "support/TranscriptConsole.h"

namespace wavecopy {
namespace {

using namespace std::string_literals;

// Built by count, because a plain literal would end at its first NUL when turned into a string.
const Text twelveNuls(12, '\0');

struct CleanCase {
    Text tableName;
    Text cleaned;
};

// Names with their blanks and NULs made visible, so that test names stay readable and stable.
std::string visible(const Text& name) {
    // The quotes make leading and trailing blanks show, and a NUL is spelled as a backslash and a
    // zero.
    std::string shown = "'";
    for (const char c : name) {
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return shown + "'";
}

// GoogleTest finds this overload through the argument's namespace; without it the parameter would
// be printed as raw bytes.
void PrintTo(const CleanCase& c, std::ostream* out) {
    *out << visible(c.tableName);
}

class CleanName : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanName, TrimsTrailingBlanksAndReplacesDotsAndInnerBlanks) {
    // cleanName() changes its argument in place and also returns the result, so a copy is passed
    // and both are compared.
    Text name = GetParam().tableName;
    const Text returned = OutputNamer::cleanName(name);
    EXPECT_EQ(name, GetParam().cleaned);
    EXPECT_EQ(returned, GetParam().cleaned);
}

// Trimming stops at the first character from the end that is not a blank. In "AB \0 " the last
// blank goes, the NUL stays, and the blank before it is now an inner one and becomes an
// underscore. The s suffix keeps the NULs in the literal.
INSTANTIATE_TEST_SUITE_P(Names, CleanName,
                         ::testing::Values(CleanCase{"PIANO A     ", "PIANO_A"},
                                           CleanCase{"STRINGS.1   ", "STRINGS-1"},
                                           CleanCase{"  LEAD..X  ", "__LEAD--X"},
                                           CleanCase{Text(12, ' '), ""},
                                           CleanCase{"AB \0 "s, "AB_\0"s},
                                           CleanCase{twelveNuls, twelveNuls}, CleanCase{"", ""}));

struct BuildCase {
    Text destPrefix;
    Text waveName;
    Text outputName;
};

void PrintTo(const BuildCase& c, std::ostream* out) {
    *out << visible(c.destPrefix) << " + " << visible(c.waveName);
}

class BuildName : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildName, JoinsPrefixEightCharactersAndExtension) {
    EXPECT_EQ(OutputNamer::buildName(GetParam().destPrefix, GetParam().waveName),
              GetParam().outputName);
}

// At most eight characters of the name survive: "STRINGS.1" gives "STRINGS-", losing the 1. Blanks
// in front of the prefix are dropped, so " B:" acts as "B:", while blanks in front of the wave
// name turn into underscores. An embedded NUL passes through unchanged here.
INSTANTIATE_TEST_SUITE_P(
    Names, BuildName,
    ::testing::Values(BuildCase{"B:", "PIANO A     ", "B:PIANO_A.w99"},
                      BuildCase{"B:", "STRINGS.1   ", "B:STRINGS-.w99"},
                      BuildCase{"B:", "kick", "B:kick.w99"},
                      BuildCase{" B:", "PIANO       ", "B:PIANO.w99"},
                      BuildCase{"", "PIANO       ", "PIANO.w99"}, BuildCase{"B:", "", "B:.w99"},
                      BuildCase{"  ", "  X", "__X.w99"},
                      BuildCase{"B:\\SUB\\", "Bass Drum 2 ", "B:\\SUB\\Bass_Dru.w99"},
                      BuildCase{"B:", "UNNAMED WS \0"s, "B:UNNAMED_.w99"},
                      BuildCase{"B:", "AB\0CD"s, "B:AB\0CD.w99"s}));

struct TableNameCase {
    Text tableName;
    Text outputName;
};

void PrintTo(const TableNameCase& c, std::ostream* out) {
    *out << visible(c.tableName);
}

class TableName : public ::testing::TestWithParam<TableNameCase> {};

TEST_P(TableName, GivesAFileNameEveryDosDiskTakes) {
    // Both steps are needed: cleanTableName() replaces the characters that buildName() would let
    // through, and buildName() cuts to eight and adds the extension.
    EXPECT_EQ(OutputNamer::buildName("B:", OutputNamer::cleanTableName(GetParam().tableName)),
              GetParam().outputName);
}

// Here trailing NULs are trimmed along with blanks in any mixture, and a NUL inside the name
// becomes an underscore. Thirteen forbidden characters in a row still leave a valid name of eight
// underscores. Lower case and signs such as # and ~ are kept.
INSTANTIATE_TEST_SUITE_P(Names, TableName,
                         ::testing::Values(TableNameCase{"PNO+STR     ", "B:PNO_STR.w99"},
                                           TableNameCase{"GTR/BASS    ", "B:GTR_BASS.w99"},
                                           TableNameCase{"HAT*OPEN    ", "B:HAT_OPEN.w99"},
                                           TableNameCase{"A:B         ", "B:A_B.w99"},
                                           TableNameCase{"KICK\0\0\0\0\0\0\0\0"s, "B:KICK.w99"},
                                           TableNameCase{"SNR \0 \0\0  \0"s, "B:SNR.w99"},
                                           TableNameCase{"AB\0CD\x7F\x82\xFF\t "s,
                                                         "B:AB_CD___.w99"},
                                           TableNameCase{"\"+,:;<=>?[\\]|", "B:________.w99"},
                                           TableNameCase{"WHY?   ", "B:WHY_.w99"},
                                           TableNameCase{"#1 PIANO.A  ", "B:#1_PIANO.w99"},
                                           TableNameCase{"STRINGS.1   ", "B:STRINGS-.w99"},
                                           TableNameCase{"  LEAD  ", "B:__LEAD.w99"},
                                           TableNameCase{"abc-_~!@$%^&", "B:abc-_~!@.w99"}));

struct AnnounceCase {
    Text tableName;
    bool asks;
    Text waveName;  // when the wave is not asked for
};

void PrintTo(const AnnounceCase& c, std::ostream* out) {
    *out << visible(c.tableName);
}

class Announce : public ::testing::TestWithParam<AnnounceCase> {};

TEST_P(Announce, PrintsLengthAndNameAndAsksOnlyForUnnamedWaves) {
    test::TranscriptConsole screen({"kick"});
    OutputNamer namer(screen.console());
    const Text waveName = namer.announce(16384, GetParam().tableName);
    // The length is printed in hex, 16384 being 4000, and the name appears as it stands in the
    // table, NULs and padding included.
    const Text lengthLine = "Length: 4000 of " + GetParam().tableName + "\n";
    if (GetParam().asks) {
        EXPECT_EQ(waveName, "kick");
        EXPECT_EQ(screen.transcript().substr(0, lengthLine.size()), lengthLine);
        EXPECT_EQ(screen.transcript().substr(lengthLine.size()),
                  "This is an unnamed wave.  What name to use? kick\n");
        // The typed answer still has to go through buildName() to get its prefix and extension.
        EXPECT_EQ(OutputNamer::buildName("B:", waveName), "B:kick.w99");
    } else {
        EXPECT_EQ(waveName, GetParam().waveName);
        EXPECT_EQ(screen.transcript(), lengthLine);
        // The scripted answer must be left over, which proves that no question was put.
        EXPECT_EQ(screen.entriesTaken(), 0);
    }
}

// The marker counts only as exactly "UNNAMED WS" with two blanks, twelve characters in all; a
// different case, length or last character makes it an ordinary name. A name that trims to nothing
// also asks. Ten blanks before an underscore do not, since they are inner blanks and give eleven
// underscores.
INSTANTIATE_TEST_SUITE_P(Names, Announce,
                         ::testing::Values(AnnounceCase{"STRINGS     ", false, "STRINGS"},
                                           AnnounceCase{"UNNAMED WS  ", true, ""},
                                           AnnounceCase{twelveNuls, true, ""},
                                           AnnounceCase{"UNNAMED WS \0"s, false, "UNNAMED_WS"},
                                           AnnounceCase{"UNNAMED WS", false, "UNNAMED_WS"},
                                           AnnounceCase{"UNNAMED WS   ", false, "UNNAMED_WS"},
                                           AnnounceCase{"unnamed ws  ", false, "unnamed_ws"},
                                           AnnounceCase{"PNO+STR     ", false, "PNO_STR"},
                                           // Names that leave nothing to name a file after.
                                           AnnounceCase{Text(12, ' '), true, ""},
                                           AnnounceCase{" \0 \0  \0\0    "s, true, ""},
                                           AnnounceCase{"\0           "s, true, ""},
                                           AnnounceCase{"          _ "s, false, "___________"}));

}  // namespace
}  // namespace wavecopy
