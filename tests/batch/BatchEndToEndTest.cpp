// The batch mode as a script uses it: the real binary over images built by the fixtures, its
// standard output and error compared whole, its files compared with the dialogue's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BatchFixtures.h"

namespace wavecopy {
namespace {

using batchtest::entriesOf;
using batchtest::farPastTheEnd;
using batchtest::runWavecopy;
using scratch::ScratchDirectory;

// Runs the real program over freshly built images and compares its whole output, its exit status
// and the files it leaves with fixed text or with a second way of getting the same result. A
// Collection holds the images and the export folder of one test, and the shared fixtures fill it
// and start the program. The export test works from the --list result: each listed wave is
// exported again through the dialogue, and the two files must match. The error test needs no image
// at all, since it is about paths that do not exist.
const std::string listHeader =
    "image\tinstrument\tinstrument_name\twave\twave_name\tbytes\tsamples\tfile\tfolder\trate\troot_"
    "key"
    "\tloop_start\tloop_end\n";
// What a fixed-layout image records of rate, root key and loop: nothing, so the stand-ins.
const std::string fixedSound = "\t33333\t60\t\t";
// Four empty fields for an instrument without waves. Like fixedSound, it starts with a tab and
// follows the folder field, so such a line still has thirteen fields.
const std::string noSound = "\t\t\t\t";

// NUL bytes of a name as a field shows them.
std::string escapedNuls(int count) {
    std::string escaped;
    for (int i = 0; i < count; ++i) {
        // Four visible characters, a backslash and x00, stand for each NUL, so a name of twelve
        // NULs is 48 characters long in the listing.
        escaped += "\\x00";
    }
    return escaped;
}

// A scratch folder with the fixture images under images/ and an empty out/.
struct Collection {
    // Must stay the first member: images and out are initialised from it, and members are
    // initialised in the order of their declaration.
    ScratchDirectory root;
    std::string images = root.pathOf("images");
    std::string out = root.pathOf("out");

    Collection() {
        root.makeDirectory("images");
        root.makeDirectory("out");
    }
    std::string image(const std::string& name) const { return images + "/" + name; }
    void add(const test::ImageBuilder& builder, const std::string& name) const {
        root.writeFile("images/" + name,
                       std::string(builder.bytes().begin(), builder.bytes().end()));
    }
    // The path is quoted for the shell but the options are not, so "--format cd" arrives as two
    // arguments. A failed ASSERT here leaves only this function; the calling test goes on and then
    // fails on the missing image.
    void addDemo(const std::string& name, const std::string& options) const {
        const std::string command =
            std::string(WAVECOPY_BUILD_DIR) + "/make_demo_image '" + image(name) + "' " + options;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
};

TEST(BatchList, OneLinePerWaveOfEveryImageAfterTheHeader) {
    Collection collection;
    collection.add(batchtest::disk1(), "DISK1.GKH");
    collection.add(batchtest::oddNames(), "odd names.img");
    collection.add(batchtest::damaged(), "DAMAGED.GKH");
    const std::string p1 = collection.image("DISK1.GKH");
    const std::string p2 = collection.image("odd names.img");
    const std::string p3 = collection.image("DAMAGED.GKH");

    const auto result = runWavecopy({"--list", p1, p2, p3});

    EXPECT_EQ(
        result.output,
        listHeader +                                                                            //
            p1 + "\t1\tPIANO A\t1\tPIANO C4\t64\t32\tPIANO_C4.W99\t/" + fixedSound + "\n" +     //
            p1 + "\t1\tPIANO A\t3\tUNNAMED WS\t16\t8\tPIANO_A.W99\t/" + fixedSound + "\n" +     //
            p1 + "\t3\tSTRINGS\t1\tBOW.1\t32\t16\tBOW-1.W99\t/" + fixedSound + "\n" +           //
            p2 + "\t1\tSAW LEAD\t1\tSAWTOOTH 1\t64\t32\tSAWTOOTH.W99\t/" + fixedSound + "\n" +  //
            p2 + "\t1\tSAW LEAD\t2\tSAWTOOTH 2\t32\t16\tSAWTOO~1.W99\t/" + fixedSound + "\n" +  //
            p2 + "\t1\tSAW LEAD\t3\tGTR\\x09BS\\x5CX\t48\t24\tGTR_BS_X.W99\t/" + fixedSound +
            "\n" +                                             //
            p2 + "\t2\tEMPTY\t\t\t\t\t\t/" + noSound + "\n" +  //
            p2 + "\t3\tKICK+SNARE\t1\tKICK" + escapedNuls(8) + "\t16\t8\tKICK.W99\t/" + fixedSound +
            "\n" +  //
            p2 + "\t3\tKICK+SNARE\t2\t" + escapedNuls(12) + "\t32\t16\tKICK_SNA.W99\t/" +
            fixedSound + "\n" +                                                                //
            p3 + "\t1\tDAMAGED\t1\tSECOND\t48\t24\tSECOND.W99\t/" + fixedSound + "\n" +        //
            p3 + "\t1\tDAMAGED\t2\tTHIRD\t80\t40\tTHIRD.W99\t/" + fixedSound + "\n" +          //
            p3 + "\t1\tDAMAGED\t3\tFIRST\t600000\t131072\tFIRST.W99\t/" + fixedSound + "\n" +  //
            p3 + "\t2\tFAR AWAY\t\t\t\t\t\t/" + noSound + "\n");
    // The wave that runs far past the end of its image is listed, and told.
    EXPECT_EQ(result.errors, "wavecopy: " + p3 + ": instrument 1 wave 3: " + farPastTheEnd);
    EXPECT_EQ(result.exitStatus, 0);
}

// Exports one wave through the dialogue, answering its prompts through redirected input, into an
// empty destination; returns the one file it wrote.
std::string dialogueExport(const std::string& imageFolder, const std::string& imageName,
                           const std::string& instrument, const std::string& wave, bool unnamed) {
    ScratchDirectory destination;
    // One answer per line, in the order of the prompts. An unnamed wave takes one more answer, and
    // without the X the answers after it would go to the wrong prompts.
    const std::string answers =
        imageName + "\n" + instrument + "\n" + wave + "\n" + (unnamed ? "X\n" : "") + "0\n\n";
    const auto result = testing::runProgram(
        WAVECOPY_BINARY, {"A:", "B:"},
        {{"WAVECOPY_DRIVE_A", imageFolder}, {"WAVECOPY_DRIVE_B", destination.path()}}, answers);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    const std::set<std::string> files = entriesOf(destination.path());
    EXPECT_EQ(files.size(), 1u) << result.output;
    // With no file written the result is empty, so the caller's comparison can still run and show
    // the difference.
    return files.empty() ? "" : destination.readFile(*files.begin());
}

TEST(BatchExport, EveryWaveIsByteForByteWhatTheDialogueWrites) {
    Collection collection;
    collection.add(batchtest::disk1(), "DISK1.GKH");
    collection.add(batchtest::oddNames(), "ODDNAMES.GKH");
    collection.add(batchtest::damaged(), "DAMAGED.GKH");
    collection.addDemo("DEMO.GKH", "");
    collection.addDemo("DEMOT.GKH", "--tddf");
    // Real disks: fragmented files in subdirectories, and a CD-ROM image.
    collection.addDemo("REAL.GKH", "--format gkh --fragment --subdir");
    collection.addDemo("REAL.BIN", "--format cd");
    const std::vector<std::string> names = {"DISK1.GKH", "ODDNAMES.GKH", "DAMAGED.GKH", "DEMO.GKH",
                                            "DEMOT.GKH", "REAL.GKH",     "REAL.BIN"};
    std::vector<std::string> images;
    std::map<std::string, std::string> nameOfPath;
    for (const std::string& name : names) {
        images.push_back(collection.image(name));
        nameOfPath[collection.image(name)] = name;
    }
    std::vector<std::string> exportArguments = {"--export", collection.out};
    exportArguments.insert(exportArguments.end(), images.begin(), images.end());

    const auto exported = runWavecopy(exportArguments);
    ASSERT_EQ(exported.exitStatus, 0) << exported.errors;

    std::string expectedLines;
    std::set<std::string> expectedFiles;
    for (const auto& wave : batchtest::listedWaves(images)) {
        const bool unnamed = wave.waveName() == "UNNAMED WS" || wave.waveName() == escapedNuls(12);
        EXPECT_EQ(collection.root.readFile("out/" + wave.file()),
                  dialogueExport(collection.images, nameOfPath[wave.image()], wave.instrument(),
                                 wave.wave(), unnamed))
            << wave.image() << " instrument " << wave.instrument() << " wave " << wave.wave();
        expectedLines += wave.image() + "\t" + wave.instrument() + "\t" + wave.wave() + "\t" +
                         wave.file() + "\n";
        expectedFiles.insert(wave.file());
    }
    EXPECT_EQ(expectedFiles.size(), 31u);
    EXPECT_EQ(exported.output, expectedLines);
    EXPECT_EQ(entriesOf(collection.out), expectedFiles);
    // Written as the dialogue writes it, zeros past the end of the image, and told.
    EXPECT_EQ(exported.errors, "wavecopy: " + collection.image("DAMAGED.GKH") +
                                   ": instrument 1 wave 3: " + farPastTheEnd +
                                   "wavecopy: 31 files written, 0 already there, 0 failed\n");
}

// A path on standard error is escaped as the fields of --list are: its newline cannot split the
// line, its escape sequence cannot reach the terminal.
TEST(BatchErrors, PathsAreEscapedAsListEscapesThem) {
    Collection collection;
    // Holds a tab, a newline, an escape character and a backslash; the printable [2J after the
    // escape character must come through unchanged.
    const std::string gone = collection.image("gone\tX\n\x1B[2J\\.GKH");
    const std::string goneShown = collection.image("gone\\x09X\\x0A\\x1B[2J\\x5C.GKH");

    const auto listed = runWavecopy({"--list", gone});
    EXPECT_EQ(listed.errors, "wavecopy: " + goneShown + ": No such file or directory\n");
    EXPECT_EQ(listed.exitStatus, 1);

    // An export adds its summary after the failure line, and the missing image counts as one
    // failed. A listing ends without a summary.
    const auto exported = runWavecopy({"--export", collection.out, gone});
    EXPECT_EQ(exported.errors,
              "wavecopy: " + goneShown +
                  ": No such file or directory\nwavecopy: 0 files written, 0 already there, 1 "
                  "failed\n");

    // The image is missing too, yet only the folder is reported, with status 2 and no summary: an
    // unusable destination ends the run before any image is reported.
    const auto noFolder = runWavecopy({"--export", collection.root.pathOf("no\nsuch"), gone});
    EXPECT_EQ(noFolder.errors, "wavecopy: " + collection.root.pathOf("no\\x0Asuch") +
                                   ": No such file or directory\n");
    EXPECT_EQ(noFolder.exitStatus, 2);
}

}  // namespace
}  // namespace wavecopy
