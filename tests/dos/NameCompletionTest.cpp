#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "dos/NameCompletion.h"
#include "files/PosixFileSystem.h"
#include "support/HostScratch.h"

namespace wavecopy {
namespace {

class NameCompletionTest : public ::testing::Test {
  protected:
    // Returns the error code, or 0 when the path is completed, so 0 in a comparison means that the
    // name was accepted.
    std::int16_t refusal(const Text& fileSpec) {
        try {
            completePath(fileSystem, fileSpec);
        } catch (const RuntimeError& error) {
            return error.errorCode;
        }
        return 0;
    }

    scratch::ScratchDirectory driveA;
    scratch::ScratchDirectory driveC;
    host::PosixFileSystem fileSystem{{{'A', driveA.path()}, {'C', driveC.path()}}};
};

struct Completion {
    Text fileSpec;
    Text path;
    // Index in `path` where the last component begins: 7 for X in "A:\SUB\X". When the path ends
    // in a separator, it equals the path's length.
    std::size_t lastComponent;
};

TEST_F(NameCompletionTest, CompletesToAnAbsoluteUpperCasePath) {
    // A base of more than eight characters without a dot runs over into the extension, so
    // ABCDEFGHIJ becomes ABCDEFGH.IJ, while a long extension after a dot is kept whole. Slashes
    // stay as typed, and a specification without a drive goes to C:.
    const std::vector<Completion> cases{
        {"A:DISK1.gkh", "A:\\DISK1.GKH", 3},
        {"a:disk1.gkh", "A:\\DISK1.GKH", 3},
        {"A:ABCDEFGHIJ", "A:\\ABCDEFGH.IJ", 3},
        {"A:ABCDEFGH.IJKLMN", "A:\\ABCDEFGH.IJKLMN", 3},
        {"A:\\SUB\\..\\X.W99", "A:\\X.W99", 3},
        {"A:\\S1\\S2\\..\\..\\Y", "A:\\Y", 3},
        {"A:.\\sub\\.\\x", "A:\\SUB\\X", 7},
        {"A:/sub/x.w99", "A:/SUB/X.W99", 7},
        {"A:\\sub\\", "A:\\SUB\\", 7},
        {"A:\\SUB\\.", "A:\\SUB", 3},
        {"A:\\S1\\S2\\..", "A:\\S1", 3},
        {"A:\\SUB\\..", "A:\\", 3},
        {"A:.", "A:\\", 3},
        {"A:", "A:\\", 3},
        {"A:\\", "A:\\", 3},
        {"", "C:\\", 3},
        {"piano.w99", "C:\\PIANO.W99", 3},
        {"A:*.g??", "A:\\*.G??", 3},
        {"A:my file", "A:\\MY FILE", 3},
        {"A:.abc", "A:\\.ABC", 3},
        {"A:ABCDEFGHIJ\\x", "A:\\ABCDEFGH.IJ\\X", 15},
    };
    for (const Completion& expected : cases) {
        const CompletedPath completed = completePath(fileSystem, expected.fileSpec);
        EXPECT_EQ(completed.path, expected.path) << expected.fileSpec;
        EXPECT_EQ(completed.lastComponent, expected.lastComponent) << expected.fileSpec;
    }
}

TEST_F(NameCompletionTest, RefusesBadNamesAndMissingDrives) {
    const std::vector<std::pair<Text, int>> cases{
        {"A:VERYLONGNAME.gkh", 64},
        {"A:\\..", 64},
        {"A:..", 64},
        {"A:\\SUB\\...", 64},
        {"A:..X", 64},
        {"A:\\..\\X", 64},
        {"A:X..Y", 64},
        {"A:A.B.C", 64},
        {"A:.A.B", 64},
        {"A:\\SUB\\..X", 64},
        {"Q:X", 68},
        {"1:X", 68},
        {"q:", 68},
    };
    for (const auto& [fileSpec, code] : cases) {
        EXPECT_EQ(refusal(fileSpec), code) << fileSpec;
    }
}

TEST_F(NameCompletionTest, RefusesForbiddenCharactersAndAcceptsBlanksAndWildcards) {
    for (char forbidden : std::string("+,;=[]|<>\":\x01\x1f\x7f\x80\xff", 16)) {
        EXPECT_EQ(refusal(Text("A:AB") + forbidden), 64)
            << int(static_cast<unsigned char>(forbidden));
    }
    // The explicit length keeps the zero byte and the C behind it; without it the text would end
    // at "A:AB", a name that is accepted.
    EXPECT_EQ(refusal(Text("A:AB\0C", 6)), 64);
    EXPECT_EQ(completePath(fileSystem, "A: ?*").path, "A:\\ ?*");
}

TEST_F(NameCompletionTest, CompletedPathHoldsAtMost129Characters) {
    Text fileSpec = "A:\\";
    while (fileSpec.size() + 9 <= completedPathLimit) {
        // Each round adds nine characters, so fourteen rounds take the three of "A:\" to exactly
        // 129, and the single X added below is one too many.
        fileSpec += "ABCDEFGH\\";
    }
    ASSERT_EQ(fileSpec.size(), completedPathLimit);
    EXPECT_EQ(completePath(fileSystem, fileSpec).path, fileSpec);
    EXPECT_EQ(refusal(fileSpec + "X"), 64);
    // The current directory counts: the same 126 characters without the leading separator.
    EXPECT_EQ(completePath(fileSystem, fileSpec.substr(0, 2) + fileSpec.substr(3)).path, fileSpec);
}

TEST_F(NameCompletionTest, OpenAndCreateRefuseEmptyNamesAndWildcards) {
    auto code = [&](const Text& name) -> int {
        try {
            completeFileName(fileSystem, name);
        } catch (const RuntimeError& error) {
            return error.errorCode;
        }
        return 0;
    };
    EXPECT_EQ(code(""), 52);
    EXPECT_EQ(code("A:*.GKH"), 64);
    EXPECT_EQ(code("A:DISK?.GKH"), 64);
    EXPECT_EQ(code("Q:X"), 68);
    EXPECT_EQ(completeFileName(fileSystem, "a:disk1.gkh"), "A:\\DISK1.GKH");
    // Wildcards are refused in the last component; in a directory name they pass through
    // unchanged.
    EXPECT_EQ(completeFileName(fileSystem, "A:\\S*\\DISK1.GKH"), "A:\\S*\\DISK1.GKH");
}

}  // namespace
}  // namespace wavecopy
