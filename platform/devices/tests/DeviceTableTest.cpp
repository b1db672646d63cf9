/*
 * Tests the device table's text round trip, how it handles missing files and malformed lines, and
 * the atomic file writer.
 */
#include "platform/DeviceTable.h"
#include "platform/FileUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {
fs::path TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer, which data() makes
    // writable.
    std::string pattern = (fs::temp_directory_path() / "devtableXXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
}
} // namespace

TEST(DeviceTable, WriteThenReadGivesTheSameEntries)
{
    fs::path dir = TempDir();
    std::vector<DeviceTableEntry> entries = {
        {"Modem", "USB\\VID_3A9C&PID_FFFE&MI_00", "USB\\VID_3A9C&PID_FFFE&MI_00\\6&1", "/tmp/x/modem",
         "Velmar USB Modem FFFE", true, 0},
        {"Ports", "USB\\VID_3A9C&PID_FFFE&MI_01", "USB\\VID_3A9C&PID_FFFE&MI_01\\6&2", "/tmp/x/if1",
         "Velmar Port\twith tab", false, 22},
    };
    ASSERT_TRUE(WriteDeviceTable((dir / "t").string(), entries));
    auto back = ReadDeviceTable((dir / "t").string());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], entries[0]);
    // A tab would split the field, so it comes back as a space.
    EXPECT_EQ(back[1].friendlyName, "Velmar Port with tab");
    EXPECT_FALSE(back[1].present);
    // The absent flag and a non-zero problem both survive the round trip.
    EXPECT_EQ(back[1].problem, 22);
    fs::remove_all(dir);
}

TEST(DeviceTable, MissingFileAndMalformedLinesAreTolerated)
{
    fs::path dir = TempDir();
    EXPECT_TRUE(ReadDeviceTable((dir / "none").string()).empty());
    // Only the middle line has all seven fields, and its CRLF ending is accepted; the blank,
    // one-field and three-field lines are dropped.
    ASSERT_TRUE(WriteFileAtomically((dir / "t").string(),
                                    "garbage\n\nModem\ta\tb\tc\td\t1\t0\r\nPorts\tonly\tthree\n"));
    auto back = ReadDeviceTable((dir / "t").string());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].portName, "c");
    fs::remove_all(dir);
}

TEST(FileUtil, AtomicWriteReplacesAndKeepsMode)
{
    fs::path dir = TempDir();
    std::string path = (dir / "f").string();
    ASSERT_TRUE(WriteFileAtomically(path, "one", 0600));
    ASSERT_TRUE(WriteFileAtomically(path, "two", 0600));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(path, content));
    EXPECT_EQ(content, "two");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only one entry is left in the directory, so no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A missing parent directory makes the write fail instead of being created.
    EXPECT_FALSE(WriteFileAtomically((dir / "no" / "such" / "dir").string(), "x"));
    fs::remove_all(dir);
}
