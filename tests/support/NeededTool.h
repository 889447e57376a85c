#pragma once

// The outside programs the tests run (SoX, tmux, the FUSE servers...): a test that needs one skips
// where it is missing and names the Debian package that brings it. Under continuous integration
// (CI=true in the environment) the same absence fails the test instead, so that a run there never
// passes with tests left out unseen.

#include <gtest/gtest.h>

#include <string>

namespace wavecopy::scratch {

// The program's full path: on PATH, or in the sbin folders a user's PATH may lack (mkfs.fat); ""
// when it is nowhere.
std::string programPath(const std::string& name);

// "" when `program` is found, else why a test that runs it cannot, naming `package`.
std::string missingTool(const std::string& program, const std::string& package);

// True where CI=true: a missing tool fails the test.
bool everyToolRequired();

}  // namespace wavecopy::scratch

// Ends the test for a missing tool: skipped, or failed under CI. `reason` says which tool and
// which package brings it. For SetUp() and test bodies.
#define WAVECOPY_SKIP_FOR_MISSING_TOOL(reason)                                 \
    do {                                                                       \
        if (::wavecopy::scratch::everyToolRequired()) {                        \
            FAIL() << (reason) << " (CI=true: a missing tool fails the test)"; \
        }                                                                      \
        GTEST_SKIP() << (reason);                                              \
    } while (false)

// Ends the test unless `program` is there (see WAVECOPY_SKIP_FOR_MISSING_TOOL).
#define WAVECOPY_REQUIRE_TOOL(program, package)                  \
    do {                                                         \
        const std::string wavecopyMissingTool =                  \
            ::wavecopy::scratch::missingTool(program, package);  \
        if (!wavecopyMissingTool.empty()) {                      \
            WAVECOPY_SKIP_FOR_MISSING_TOOL(wavecopyMissingTool); \
        }                                                        \
    } while (false)
