#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "console/RuntimeError.h"
#include "files/HostCalls.h"
#include "files/PosixFileSystem.h"
#include "image/ImageReader.h"
#include "support/HostScratch.h"
#include "support/RaisedCode.h"

namespace wavecopy {
namespace {

class ImageReaderTest : public ::testing::Test {
  protected:
    // The armed failure is held by the host layer, outside the fixture, so one that a test left
    // unused would otherwise hit the next test.
    void TearDown() override { host::clearInjectedFailure(); }

    // The file is made in upper case and opened in lower case, so each use also relies on names
    // being matched without regard to case. The reader must be closed beforehand, as a second open
    // is refused.
    ImageReader& openImage(const std::string& bytes) {
        drive.writeFile("DISK1.GKH", bytes);
        reader.open("A:disk1.gkh");
        return reader;
    }

    // The order of these three members matters: the file system takes its path from the drive and
    // the reader refers to the file system, so each must be built before, and destroyed after, the
    // one that follows it.
    scratch::ScratchDirectory drive;
    host::PosixFileSystem fileSystem{{{'A', drive.path()}}};
    ImageReader reader{fileSystem};
};

TEST_F(ImageReaderTest, RecordsAreTwoBytesWithZerosBeyondTheEnd) {
    openImage("ABCDE");
    EXPECT_EQ(reader.currentRecord(), 0);
    EXPECT_EQ(reader.recordBuffer(), Text(2, '\0'));
    // Record 3 starts at byte 4 and finds just the "E", so its second byte is zero. The cases go
    // backwards as well as forwards, to show that a read does not depend on the one before.
    const std::vector<std::pair<std::int32_t, Text>> cases{
        {1, "AB"}, {3, Text("E\0", 2)}, {2, "CD"}, {4, Text(2, '\0')}, {1000000, Text(2, '\0')}};
    for (const auto& [record, bytes] : cases) {
        reader.readRecord(record);
        EXPECT_EQ(reader.recordBuffer(), bytes) << record;
        EXPECT_EQ(reader.currentRecord(), record);
    }
}

// A run of records reads what the records one by one would, the last of them becoming the record
// read last.
TEST_F(ImageReaderTest, ARunOfRecordsReadsAsTheRecordsInTurn) {
    openImage("ABCDEFG");
    unsigned char bytes[8];
    // Records 2 to 5 cover bytes 2 to 9 of a seven-byte file: five bytes of content, then three
    // zeros. Record 5 lies wholly past the end and still becomes the current record.
    reader.readRecords(2, 4, bytes);
    EXPECT_EQ(std::string(bytes, bytes + 8), std::string("CDEFG\0\0\0", 8));
    EXPECT_EQ(reader.currentRecord(), 5);
    EXPECT_EQ(reader.recordBuffer(), Text(2, '\0'));
    reader.readNext();
    EXPECT_EQ(reader.currentRecord(), 6);

    // Past the last record number nothing is read, as the next record after it is refused.
    EXPECT_EQ(testing::raisedCode([&] {
                  reader.readRecords(std::numeric_limits<std::int32_t>::max() - 1, 3, bytes);
              }),
              ErrorCode::badRecordNumber);
    EXPECT_EQ(reader.currentRecord(), 6);
}

TEST_F(ImageReaderTest, HeaderRuleLooksAtTheFirstFourBytes) {
    // The base is 58 for an exact, upper-case "TDDF" at byte 0 and 0 otherwise, also when the file
    // is shorter than the mark. Four bytes are two records, hence the current record of 2 in each
    // case.
    const std::vector<std::pair<std::string, double>> cases{{"TDDF\x01\x02", 58},
                                                            {"TDDF", 58},
                                                            {"tddf\x01\x02", 0},
                                                            {"TDDX\x01\x02", 0},
                                                            {" TDDF\x01", 0},
                                                            {"TDD", 0},
                                                            {"", 0}};
    for (const auto& [bytes, base] : cases) {
        openImage(bytes);
        EXPECT_EQ(reader.readHeaderBase(), base) << bytes;
        EXPECT_EQ(reader.currentRecord(), 2);
        // Without this the next openImage would be refused, as the reader would still be open.
        reader.close();
    }
    openImage("TDDF\x01\x02");
    reader.readHeaderBase();
    reader.readNext();
    EXPECT_EQ(reader.recordBuffer(), "\x01\x02");
    EXPECT_EQ(reader.currentRecord(), 3);
}

TEST_F(ImageReaderTest, NextRecordFollowsTheOneReadLast) {
    std::string bytes(1200, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The step of 7 is odd, so the byte values repeat only after 256 bytes and a read from a
        // neighbouring record would show.
        bytes[i] = static_cast<char>(i * 7 + 3);
    }
    openImage(bytes);
    // Record 569 starts at byte 2 * 568 = 1136.
    reader.readRecord(569);
    EXPECT_EQ(reader.recordBuffer(), bytes.substr(1136, 2));
    reader.readNext();
    EXPECT_EQ(reader.recordBuffer(), bytes.substr(1138, 2));
    EXPECT_EQ(reader.currentRecord(), 570);
}

TEST_F(ImageReaderTest, RecordNumbersBelowOneAreRefusedAndChangeNothing) {
    openImage("ABCDEF");
    reader.readRecord(2);
    for (std::int32_t record : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(testing::raisedCode([&] { reader.readRecord(record); }), 63) << record;
        EXPECT_EQ(reader.currentRecord(), 2);
        EXPECT_EQ(reader.recordBuffer(), "CD");
    }
    reader.readNext();
    EXPECT_EQ(reader.recordBuffer(), "EF");
}

TEST_F(ImageReaderTest, LastRecordNumberReadsAtItsUnsignedPositionAndHasNoNext) {
    drive.writeFile("BIG.GKH", "");
    const int fd = ::open(drive.pathOf("BIG.GKH").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The position fits in 32 unsigned bits but not in 32 signed ones, so an offset computed as a
    // signed 32-bit number would go wrong here.
    const off_t lastRecordPosition = 4294967292;  // 2 * (2147483647 - 1)
    const bool sparse = ::pwrite(fd, "XY", 2, lastRecordPosition) == 2;
    ::close(fd);
    if (!sparse) {
        GTEST_SKIP() << "the temporary directory holds no 4 GiB sparse file";
    }
    reader.open("A:BIG.GKH");
    reader.readRecord(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(reader.recordBuffer(), "XY");
    EXPECT_EQ(testing::raisedCode([&] { reader.readNext(); }), 63);
    EXPECT_EQ(reader.currentRecord(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(ImageReaderTest, FailedReadLeavesTheRecordWhereItWas) {
    openImage("ABCDEF");
    reader.readRecord(1);
    // The failure strikes a single call: the readNext after it succeeds and gives record 2, which
    // shows that the failed attempt did not count.
    host::injectFailure(host::HostCall::read, EIO);
    EXPECT_EQ(testing::raisedCode([&] { reader.readNext(); }), 57);
    EXPECT_EQ(reader.currentRecord(), 1);
    EXPECT_EQ(reader.recordBuffer(), "AB");
    reader.readNext();
    EXPECT_EQ(reader.recordBuffer(), "CD");
}

TEST_F(ImageReaderTest, EachRecordIsOneReadOfTheFileAsItIsNow) {
    openImage("ABCD");
    reader.readRecord(2);
    drive.writeFile("DISK1.GKH", "WXYZ");
    reader.readRecord(2);
    EXPECT_EQ(reader.recordBuffer(), "YZ");
    // The second read of a record would be the one to fail: a record is a single read.
    host::injectFailure(host::HostCall::read, EIO, 1);
    reader.readRecord(1);
    EXPECT_EQ(testing::raisedCode([&] { reader.readRecord(1); }), 57);
}

TEST_F(ImageReaderTest, ReadOnlyImageOpensAndReads) {
    // Mode 0444 makes an open for writing fail for an ordinary user, so this passes there only if
    // the image is opened for reading alone.
    drive.writeFile("RO.GKH", "TDDF", 0444);
    reader.open("A:RO.GKH");
    EXPECT_EQ(reader.readHeaderBase(), 58);
}

TEST_F(ImageReaderTest, OpenRefusalsLeaveTheReaderClosed) {
    drive.makeDirectory("DIR.GKH");
    // Wildcards and a twelve-letter base name share code 64, while an unmapped drive, a missing
    // directory and a directory in place of a file each have their own.
    const std::vector<std::pair<Text, int>> cases{{"", 52},
                                                  {"A:*.GKH", 64},
                                                  {"A:DISK?.GKH", 64},
                                                  {"A:VERYLONGNAME.gkh", 64},
                                                  {"Q:DISK1.GKH", 68},
                                                  {"A:\\NOSUCH\\X.GKH", 76},
                                                  {"A:DIR.GKH", 75}};
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(testing::raisedCode([&] { reader.open(name); }), code) << name;
        EXPECT_FALSE(reader.isOpen()) << name;
    }
}

TEST_F(ImageReaderTest, OpeningWhileOpenIsRefusedAndCloseAllowsANewOpen) {
    openImage("ABCD");
    reader.readRecord(2);
    // The refused open must leave the first image open and its position at record 2.
    EXPECT_EQ(testing::raisedCode([&] { reader.open("A:DISK1.GKH"); }), 55);
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.currentRecord(), 2);
    reader.close();
    EXPECT_FALSE(reader.isOpen());
    drive.writeFile("OTHER.GKH", "WXYZ");
    reader.open("A:other.gkh");
    EXPECT_EQ(reader.currentRecord(), 0);
    EXPECT_EQ(reader.recordBuffer(), Text(2, '\0'));
    reader.readNext();
    EXPECT_EQ(reader.recordBuffer(), "WX");
}

TEST_F(ImageReaderTest, MissingImageIsNotFoundAndNotMade) {
    EXPECT_EQ(testing::raisedCode([&] { reader.open("A:new.gkh"); }), 53);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(drive.exists("NEW.GKH"));
}

}  // namespace
}  // namespace wavecopy
