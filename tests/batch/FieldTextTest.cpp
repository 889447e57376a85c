#include <gtest/gtest.h>

#include "batch/FieldText.h"

namespace wavecopy {
namespace {

using namespace std::string_literals;

struct FieldCase {
    Text name;
    Text field;
};

class NameField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NameField, SplitsOnlyAtTabs) {
    EXPECT_EQ(nameField(GetParam().name), GetParam().field);
}

// The s suffix on KICK keeps its zero bytes; without it the text would end at the first one.
INSTANTIATE_TEST_SUITE_P(Names, NameField,
                         ::testing::Values(FieldCase{"SINE 440    ", "SINE 440"},
                                           FieldCase{"   LEAD     ", "   LEAD"},
                                           FieldCase{"GTR\tBASS   ", "GTR\\x09BASS"},
                                           FieldCase{"A\\B", "A\\x5CB"},
                                           FieldCase{"KICK\0\0 "s, "KICK\\x00\\x00"},
                                           FieldCase{"\x7F\x80\xFF\n", "\\x7F\\x80\\xFF\\x0A"},
                                           FieldCase{"~!\"#$%&'()*+,-./:;<=>?@[]^_`{|}",
                                                     "~!\"#$%&'()*+,-./:;<=>?@[]^_`{|}"},
                                           FieldCase{Text(12, ' '), ""}));

class FolderNameField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FolderNameField, IsOneStepOfAPathAndNoOther) {
    EXPECT_EQ(folderNameField(GetParam().name), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FolderNameField,
    ::testing::Values(FieldCase{"DRUMS       ", "DRUMS"}, FieldCase{"A/B         ", "A\\x2FB"},
                      FieldCase{"/           ", "\\x2F"}, FieldCase{"..          ", "\\x2E\\x2E"},
                      FieldCase{".           ", "\\x2E"}, FieldCase{"...A..      ", "...A.."},
                      FieldCase{"A\\B\t       ", "A\\x5CB\\x09"},
                      FieldCase{Text(12, ' '), "\\x20"}));

}  // namespace
}  // namespace wavecopy
