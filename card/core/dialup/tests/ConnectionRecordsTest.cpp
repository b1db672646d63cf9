// The connection records: the file's exact form, tolerant loading, the
// file written at every added record, observers, the monthly totals and
// storing the record of a connection.
#include "card/ConnectionRecords.h"
#include "card/DateTimeText.h"
#include "card_testing/UtcTime.h"
#include "platform/FileUtil.h"
#include "platform/UserFiles.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

using card_testing::Utc;

// Local time is UTC and the locale Chinese, so that the texts are fixed.
struct RecordsFixture : ::testing::Test {
    // Gives each test its own temporary root for the records file and for the environment
    // variables it sets.
    TempEnvironment env;
    std::string path = env.root + "/ConnectRecord.txt";

    void SetUp() override
    {
        env.Set("TZ", "UTC");
        env.Set("LANG", "zh_CN.GBK");
        // tzset makes the C library re-read TZ before any time is formatted or parsed.
        tzset();
    }
    void TearDown() override
    {
        env.Unset("TZ");
        // TZ is removed and re-read so that later tests use the default zone; LANG is left as set.
        tzset();
    }
    std::string FileText() const
    {
        // The text starts empty, so an unreadable file compares as empty.
        std::string text;
        platform::ReadWholeFile(path, text);
        return text;
    }
};

struct Recorder : IConnectionRecordObserver {
    // Keeps the index and the record of each notification, in the order they arrive.
    void OnRecordAdded(int index, const TConnectionRecord &record) override { added.emplace_back(index, record); }
    std::vector<std::pair<int, TConnectionRecord>> added;
};

// The largest 64-bit receive count checks that the full range survives the trip through text. The
// April record checks zero duration and zero sent bytes.
const TConnectionRecord kMay{Utc(2008, 5, 6, 9, 5, 3), 3600, 1536, 18446744073709551615ull};
const TConnectionRecord kApril{Utc(2008, 4, 30, 23, 59, 59), 0, 0, 7};

// A count line, then four CRLF field lines and a blank line per record. The record added later
// comes first.
const char *kMayAndAprilFile = "2\r\n"
                               "Time:2008-05-06 09:05:03\r\n"
                               "Duration:3600\r\n"
                               "Send:1536\r\n"
                               "Receive:18446744073709551615\r\n"
                               "\r\n"
                               "Time:2008-04-30 23:59:59\r\n"
                               "Duration:0\r\n"
                               "Send:0\r\n"
                               "Receive:7\r\n"
                               "\r\n";

} // namespace

TEST_F(RecordsFixture, FileFormat)
{
    EXPECT_EQ(FormatConnectionRecords({kMay, kApril}), kMayAndAprilFile);
    // An empty list is written as the count line alone.
    EXPECT_EQ(FormatConnectionRecords({}), "0\r\n");
    EXPECT_EQ(ParseConnectionRecords(kMayAndAprilFile), (std::vector<TConnectionRecord>{kMay, kApril}));
}

TEST_F(RecordsFixture, LoadingKeepsWhatItCanRead)
{
    const int64_t may = kMay.startTime;
    struct Case {
        const char *name;
        std::string content;
        std::vector<TConnectionRecord> records;
    } cases[] = {
        {"count 3, two records",
         "3\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n\n"
         "Time:2008-05-06 09:05:03\nDuration:4\nSend:5\nReceive:6\n",
         {{may, 1, 2, 3}, {may, 4, 5, 6}}},
        {"empty lines before the count and between records",
         "\n\r\n1\n\n\n\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n",
         {{may, 1, 2, 3}}},
        {"month first, trimmed values",
         "1\nTime:  05/06/2008 09:05:03 \nDuration: 9 \nSend:  10\nReceive:11  \n",
         {{may, 9, 10, 11}}},
        {"malformed field stays 0",
         "1\nTime:2008-05-06 09:05:03\nDuraton:9\nSend:10\nReceive:11\n",
         {{may, 0, 10, 11}}},
        // A missing line shifts the fields; the reader does not look for them.
        {"missing line is not re-synchronised",
         "2\nTime:2008-05-06 09:05:03\nSend:10\nReceive:11\n\nTime:2008-05-06 "
         "09:05:03\nDuration:1\nSend:2\nReceive:3\n",
         {{may, 0, 0, 0}, {may, 1, 2, 3}}},
        {"file ending inside a record",
         "2\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n"
         "Time:2008-05-06 09:05:03\nDuration:4\n",
         {{may, 1, 2, 3}}},
        {"carriage returns anywhere are dropped",
         "1\r\nTi\rme:2008-05-06 09:05:03\r\nDuration:1\r\r\nSend:2\nReceive:3",
         {{may, 1, 2, 3}}},
        {"label later in the line",
         "1\nxxTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n",
         {{ParseDateTime("e:2008-05-06 09:05:03"), 1, 2, 3}}},
        // A wrong count line does not hide the records that are there.
        {"count not a number", "many\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n", {{may, 1, 2, 3}}},
        {"negative count", "-1\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n", {{may, 1, 2, 3}}},
        {"count 0", "0\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n", {{may, 1, 2, 3}}},
        {"no count line", "Time:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n", {{may, 1, 2, 3}}},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "1\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n",
         {{may, 1, 2, 3}}},
        {"a damaged middle is skipped",
         "2\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n\ngarbage\n\n"
         "Time:2008-05-06 09:05:03\nDuration:4\nSend:5\nReceive:6\n",
         {{may, 1, 2, 3}, {may, 4, 5, 6}}},
        {"nothing", "", {}},
        {"only empty lines", "\n\r\n\n", {}},
    };
    // The case name is printed on a failure, so the failing input can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(ParseConnectionRecords(c.content), c.records) << c.name;

    // Only a file of exactly the records its count announces is whole.
    const struct {
        std::string content;
        bool complete;
    } whole[] = {
        {kMayAndAprilFile, true},
        {"0\r\n", true},
        {"\xEF\xBB\xBF" + std::string(kMayAndAprilFile), true},
        {"3" + std::string(kMayAndAprilFile).substr(1), false},
        {"1" + std::string(kMayAndAprilFile).substr(1), false},
        {"many\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\n", false},
        {"1\nTime:2008-05-06 09:05:03\nDuraton:9\nSend:10\nReceive:11\n", false},
        {"1\nTime:2008-05-06 09:05:03\nDuration:1\nSend:2\nReceive:3\ngarbage\n", false},
        {"", false},
    };
    for (const auto &c : whole) {
        // The flag starts opposite to the expected value, which proves that the parser writes it.
        bool complete = !c.complete;
        ParseConnectionRecords(c.content, &complete);
        EXPECT_EQ(complete, c.complete) << c.content;
    }

    // Overlong lines are cut to their first 1023 characters.
    std::string overlong = "1\nTime:2008-05-06 09:05:03\nDuration:" + std::string(1100, '7') + "\nSend:2\nReceive:3\n";
    // The line of 1100 sevens is cut, and the test checks that its remainder does not spill into
    // the next field: Send must still read 2.
    auto records = ParseConnectionRecords(overlong);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sent, 2u);
}

TEST_F(RecordsFixture, EveryAddedRecordIsOnDiskAtOnce)
{
    {
        CConnectionRecordList list(path);
        // A missing file gives an empty list, not an error.
        EXPECT_EQ(list.Count(), 0u); // no file yet
        Recorder recorder;
        list.AddObserver(&recorder);
        EXPECT_TRUE(list.Add(kApril));
        // Written now, not when the list goes away: a crash keeps the record.
        EXPECT_EQ(FileText(), "1\r\nTime:2008-04-30 23:59:59\r\nDuration:0\r\nSend:0\r\nReceive:7\r\n\r\n");
        EXPECT_TRUE(list.Add(kMay));
        EXPECT_EQ(FileText(), kMayAndAprilFile);
        EXPECT_EQ(list.Count(), 2u);
        TConnectionRecord first;
        // Index 0 is the most recently added record. Index 2 is past the end of two records, so At
        // returns false.
        ASSERT_TRUE(list.At(0, first));
        EXPECT_EQ(first, kMay);
        EXPECT_FALSE(list.At(2, first));
        ASSERT_EQ(recorder.added.size(), 2u);
        // The newly added record is reported at index 0, where it now sits.
        EXPECT_EQ(recorder.added[1], std::make_pair(0, kMay));
        list.RemoveObserver(&recorder);
        // After the observer is removed, this third record is added without any notification.
        list.Add(kApril);
        EXPECT_EQ(recorder.added.size(), 2u);
    }
    // Replacing the file leaves no temporary file behind.
    int files = 0;
    // Counts every file whose name begins with the records file's name, so a leftover temporary
    // copy would raise the count above 1.
    for (const auto &entry : std::filesystem::directory_iterator(env.root))
        files += entry.path().filename().string().rfind("ConnectRecord.txt", 0) == 0;
    EXPECT_EQ(files, 1);
    CConnectionRecordList again(path);
    // A fresh list reads all three records from disk, including the one added after the observer
    // was gone.
    EXPECT_EQ(again.Count(), 3u);
}

TEST_F(RecordsFixture, UnwritableFileIsWrittenWhenTheListGoes)
{
    const std::string folder = env.root + "/later";
    path = folder + "/ConnectRecord.txt";
    {
        CConnectionRecordList list(path);
        // The write fails, but the record is kept in memory. The folder is created before the list
        // goes away, so the destructor can write it.
        EXPECT_FALSE(list.Add(kMay)); // the folder does not exist yet
        EXPECT_EQ(list.Count(), 1u);
        std::filesystem::create_directories(folder);
    }
    EXPECT_EQ(FileText(), "1\r\nTime:2008-05-06 09:05:03\r\nDuration:3600\r\nSend:1536\r\n"
                          "Receive:18446744073709551615\r\n\r\n");
}

TEST_F(RecordsFixture, ADamagedFileIsKeptAsideAndAFailedWriteIsToldAndSavedAtTheEnd)
{
    // Drains notices left by earlier tests, so only this test's notices are counted.
    platform::TakeUserFileNotices();
    const std::string damaged = "1" + std::string(kMayAndAprilFile).substr(1);
    ASSERT_TRUE(platform::WriteFileAtomically(path, damaged));
    CConnectionRecordList list(path);
    // The count line says 1, but both records are loaded. The file is set aside, and one notice
    // gives the place where its exact content was kept.
    EXPECT_EQ(list.Count(), 2u);
    std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    std::string kept;
    platform::ReadWholeFile(told[0].aside, kept);
    EXPECT_EQ(kept, damaged);

    std::filesystem::remove(path);
    // A directory standing at the file's path makes every write fail. The two failed adds produce
    // a single notice.
    std::filesystem::create_directories(path + "/blocked");
    EXPECT_FALSE(list.Add(kMay));
    EXPECT_FALSE(list.Add(kApril));
    EXPECT_EQ(platform::TakeUserFileNotices().size(), 1u);
    std::filesystem::remove_all(path);
    platform::SaveAllUserFiles();
    CConnectionRecordList again(path);
    // The two loaded records plus the two added while writing failed.
    EXPECT_EQ(again.Count(), 4u);
    struct stat info {};
    stat(path.c_str(), &info);
    // The saved file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RecordsFixture, DefaultFileIsInTheUserDataFolder)
{
    // The default file sits in the user's Documents folder, beneath the temporary root.
    EXPECT_EQ(ConnectRecordFilePath(), env.root + "/home/Documents/Velmarit/ConnectRecord.txt");
}

TEST_F(RecordsFixture, MonthlyTotals)
{
    CConnectionRecordList list(path);
    EXPECT_EQ(list.MonthCount(), 0);
    std::string month, duration, traffic;
    // With no records, even index 0 has no summary.
    EXPECT_FALSE(list.MonthSummary(0, month, duration, traffic));

    list.Add({Utc(2008, 4, 10, 12, 0, 0), 100, 10, 20});
    // Starts on the last day of April, ends in May: counts for May.
    list.Add({Utc(2008, 4, 30, 23, 0, 0), 7200, 1, 2});
    // 90000 s plus the 7200 s that counts for May make 97200 s, shown as 27:00:00. The bytes add
    // up to 5000000000 + 5000000000 + 1 + 2 = 10000000003.
    list.Add({Utc(2008, 5, 2, 8, 0, 0), 90000, 5000000000ull, 5000000000ull});
    list.Add({Utc(2008, 12, 31, 22, 0, 0), 60, 0, 1});
    EXPECT_EQ(list.MonthCount(), 3);

    // Index 0 is the newest run, December. Its 60 s is shown as 00:01:00 and its traffic as 0 + 1.
    ASSERT_TRUE(list.MonthSummary(0, month, duration, traffic));
    EXPECT_EQ(month, "2008-12");
    EXPECT_EQ(duration, "00:01:00");
    EXPECT_EQ(traffic, "1");
    ASSERT_TRUE(list.MonthSummary(1, month, duration, traffic));
    EXPECT_EQ(month, "2008-05");
    EXPECT_EQ(duration, "27:00:00"); // hours are not limited to a day
    EXPECT_EQ(traffic, "10000000003");
    // The April total is 100 s, shown as 00:01:40, and 10 + 20 = 30 bytes.
    ASSERT_TRUE(list.MonthSummary(2, month, duration, traffic));
    EXPECT_EQ(month, "2008-04");
    EXPECT_EQ(duration, "00:01:40");
    EXPECT_EQ(traffic, "30");
    // Indexes past the last run and negative indexes both give false.
    EXPECT_FALSE(list.MonthSummary(3, month, duration, traffic));
    EXPECT_FALSE(list.MonthSummary(-1, month, duration, traffic));

    // Runs, not months: a month that comes back later is a run of its own.
    list.Add({Utc(2008, 5, 20, 0, 0, 0), 1, 0, 0});
    EXPECT_EQ(list.MonthCount(), 4);
    // The month key is year times 12 plus month: 2008 * 12 + 12 = 24108.
    EXPECT_EQ(RecordMonthKey({Utc(2008, 12, 1, 0, 0, 0), 0, 0, 0}), 2008 * 12 + 12);
}

TEST_F(RecordsFixture, DeleteClearAndPeriodTotals)
{
    CConnectionRecordList list(path);
    list.Add({Utc(2008, 4, 1, 0, 0, 0), 3725, 1000, 536}); // the first second of the period
    list.Add({Utc(2008, 4, 2, 23, 59, 59), 100000, 1, 1}); // its last second
    list.Add({Utc(2008, 4, 3, 0, 0, 0), 60, 5, 5});        // the day after
    std::string duration;
    uint64_t bytes = 0;
    // Both bounds are inclusive on the start time. 3725 + 100000 = 103725 s, which is 28 h, 48 min
    // and 45 s. The bytes are 1000 + 536 + 1 + 1 = 1538, and the April 3 record is left out.
    list.PeriodTotals(Utc(2008, 4, 1, 0, 0, 0), Utc(2008, 4, 2, 23, 59, 59), duration, bytes);
    EXPECT_EQ(duration, "28:48:45");
    EXPECT_EQ(bytes, 1538u);
    list.PeriodTotals(Utc(2009, 1, 1, 0, 0, 0), Utc(2009, 1, 1, 23, 59, 59), duration, bytes);
    // A period with no records gives zero time and zero bytes.
    EXPECT_EQ(duration, "00:00:00");
    EXPECT_EQ(bytes, 0u);

    // Deleting the middle record (the second of April) reaches the file at once.
    EXPECT_FALSE(list.Delete(3));
    // Newest first, index 1 is the April 2 record. Once it is deleted, index 1 holds the April 1
    // record, with 3725 s.
    ASSERT_TRUE(list.Delete(1));
    // A new list read from the same path already sees the deletion on disk.
    EXPECT_EQ(CConnectionRecordList(path).Count(), 2u);
    TConnectionRecord record;
    ASSERT_TRUE(list.At(1, record));
    EXPECT_EQ(record.duration, 3725u);
    ASSERT_TRUE(list.Clear());
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(FileText(), "0\r\n");
    // 3725 s is 1 h, 2 min and 5 s. 100000 s is 27 h, 46 min and 40 s, because hours do not wrap
    // at a day.
    EXPECT_EQ(FormatDurationHours(3725), "01:02:05");
    EXPECT_EQ(FormatDurationHours(100000), "27:46:40");
}

TEST_F(RecordsFixture, StoringTheRecordOfAConnection)
{
    CConnectionRecordList list(path);
    TTrafficBlock block;
    block.startTime = kMay.startTime;
    block.sent = 6000000000ull;
    block.received = 42;
    bool wasConnected = false;
    block.elapsed = 30;
    // Nothing is stored for a connection that never came up.
    EXPECT_FALSE(StoreConnectionRecord(block, wasConnected, list)); // never came up

    wasConnected = true;
    block.elapsed = 0; // ended before the first update
    // A connection that lasted zero seconds is not stored, and its flag stays set.
    EXPECT_FALSE(StoreConnectionRecord(block, wasConnected, list));
    EXPECT_TRUE(wasConnected);
    EXPECT_EQ(list.Count(), 0u);

    block.elapsed = 30;
    // Storing clears the flag. A sent count above 32 bits is kept whole.
    EXPECT_TRUE(StoreConnectionRecord(block, wasConnected, list));
    EXPECT_FALSE(wasConnected);
    TConnectionRecord stored;
    ASSERT_TRUE(list.At(0, stored));
    EXPECT_EQ(stored, (TConnectionRecord{kMay.startTime, 30, 6000000000ull, 42}));
    // The flag is already cleared, so a second call stores nothing.
    EXPECT_FALSE(StoreConnectionRecord(block, wasConnected, list)); // once per connection
    EXPECT_EQ(list.Count(), 1u);
}
