// The three lists and their file, the call time totals, and the last call
// and redial values in "Config.ini".
#include "card/voice/CallManager.h"
#include "card/voice/CallRecordList.h"
#include "voice_testing/FakeVoice.h"

#include "platform/FileUtil.h"
#include "platform/ProfileFile.h"
#include "platform/UserFiles.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace carddash::voice;

namespace {

// Builds a record with an empty name; the fields follow TCallRecord's order of type, number, name,
// start and duration.
TCallRecord Call(int type, const std::string &number, uint32_t duration, int64_t start)
{
    return TCallRecord{type, number, "", start, duration};
}

// Numbers in list order, which is newest first for lists filled by Store or Load.
std::vector<std::string> Numbers(const CCallRecordList &list)
{
    std::vector<std::string> numbers;
    for (const TCallRecord &r : list.Records())
        numbers.push_back(r.number);
    return numbers;
}

// Each test gets a fresh temporary root from env, so the files start absent.
class CallRecordBookTest : public ::testing::Test {
protected:
    std::string Path() const { return env.root + "/callrecord.txt"; }
    // An unreadable or missing file gives an empty string, since ReadWholeFile's result is
    // ignored.
    std::string Content() const
    {
        std::string content;
        platform::ReadWholeFile(Path(), content);
        return content;
    }
    platform_testing::TempEnvironment env;
};

TEST_F(CallRecordBookTest, StoresEachCallInItsListAndWritesAfterEveryChange)
{
    CCallRecordBook book(Path());
    // The first Store already triggers a save through the list's change hook.
    book.Store(Call(kCallOutgoing, "o1", 0, 1210000000));
    EXPECT_NE(Content().find("out:\"o1\""), std::string::npos) << "written at once";
    // Incoming with zero duration goes to Missed, not Received.
    book.Store(Call(kCallIncoming, "m1", 0, 1210000001));
    book.Store(Call(kCallIncoming, "r1", 30, 1210000002));
    // Type 7 is neither incoming nor outgoing and is dropped.
    book.Store(Call(7, "x", 30, 1210000003));
    EXPECT_EQ(Numbers(book.Dialled()), std::vector<std::string>{"o1"});
    EXPECT_EQ(Numbers(book.Missed()), std::vector<std::string>{"m1"});
    EXPECT_EQ(Numbers(book.Received()), std::vector<std::string>{"r1"});
    // RemoveAt and Clear both run the hook, so the file follows.
    book.Received().RemoveAt(0);
    EXPECT_EQ(Content().find("r1"), std::string::npos) << "a deletion is written too";
    book.Missed().Clear();
    EXPECT_EQ(Content().find("m1"), std::string::npos);
}

TEST_F(CallRecordBookTest, FileOrderAndTwoRoundTripsKeepEachListsOrder)
{
    {
        CCallRecordBook book(Path());
        int64_t t = 1210000000;
        for (const char *n : {"r1", "r2", "r3"})
            book.Store(Call(kCallIncoming, n, 10, t++));
        for (const char *n : {"d1", "d2"})
            book.Store(Call(kCallOutgoing, n, 3001, t++));
        for (const char *n : {"m1", "m2"})
            book.Store(Call(kCallIncoming, n, 0, t++));
    }
    std::vector<std::string> fileOrder;
    for (const TCallRecord &r : ParseCallRecordFile(Content()))
        fileOrder.push_back(r.number);
    // On disk the groups are missed, dialled, received, each oldest first, the reverse of the
    // lists.
    EXPECT_EQ(fileOrder, (std::vector<std::string>{"m1", "m2", "d1", "d2", "r1", "r2", "r3"}));
    // Two rounds check that Load followed by Save reproduces a file that loads the same way again.
    for (int round = 0; round < 2; ++round) {
        CCallRecordBook book(Path());
        book.Load();
        EXPECT_EQ(Numbers(book.Received()), (std::vector<std::string>{"r3", "r2", "r1"}));
        EXPECT_EQ(Numbers(book.Dialled()), (std::vector<std::string>{"d2", "d1"}));
        EXPECT_EQ(Numbers(book.Missed()), (std::vector<std::string>{"m2", "m1"}));
        // 3001 exceeds 3000, which the parser accepts only in the form FormatCallRecordLine
        // writes.
        EXPECT_EQ(book.Dialled().Records()[0].duration, 3001u) << "own long calls are kept";
        ASSERT_TRUE(book.Save());
    }
}

TEST_F(CallRecordBookTest, MissingFileLoadsNothing)
{
    CCallRecordBook book(Path());
    // Load clears the lists under m_loading, so no empty file is created.
    book.Load();
    EXPECT_EQ(book.Dialled().Count() + book.Received().Count() + book.Missed().Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path())) << "loading writes nothing";
}

TEST_F(CallRecordBookTest, TotalsCountInsertedCalls)
{
    const std::string totalsPath = env.root + "/totalcalltime.txt";
    int changes = 0;
    CCallRecordBook book(Path());
    {
        // The callback counts every notification from the totals.
        CCallTimeTotals totals(totalsPath, [&] { ++changes; });
        // With no file, Load saves the zero totals at once.
        totals.Load();
        std::string content;
        ASSERT_TRUE(platform::ReadWholeFile(totalsPath, content)) << "created when missing";
        EXPECT_EQ(content, "allintime:0\r\r\nallouttime:0\r\r\n");
        totals.Observe(book);
        // A missed call adds 0 seconds but still counts as a change, so three Stores give changes
        // == 3.
        book.Store(Call(kCallIncoming, "m", 0, 1));
        book.Store(Call(kCallIncoming, "r", 65, 2));
        book.Store(Call(kCallOutgoing, "o", 20, 3));
        EXPECT_EQ(totals.Incoming(), 65);
        EXPECT_EQ(totals.Outgoing(), 20);
        EXPECT_EQ(changes, 3);
        ASSERT_TRUE(totals.Save());
        // Clear resets memory only; the file keeps 65 and 20 until the next Save.
        totals.Clear();
        EXPECT_EQ(totals.Incoming() + totals.Outgoing(), 0);
        ASSERT_TRUE(platform::ReadWholeFile(totalsPath, content));
        EXPECT_EQ(content, "allintime:65\r\r\nallouttime:20\r\r\n") << "the file keeps the old values until saved";
        // The lists hold raw pointers to totals, which is destroyed at the end of this scope.
        book.Received().RemoveObserver(&totals);
        book.Dialled().RemoveObserver(&totals);
        book.Missed().RemoveObserver(&totals);
    }
    // The second line has no colon, so the whole line "whole 9" is parsed; strtol finds no digits
    // at its start and outgoing stays 0.
    ASSERT_TRUE(platform::WriteFileAtomically(totalsPath, "allintime:7\nwhole 9\n"));
    CCallTimeTotals reread(totalsPath);
    reread.Load();
    EXPECT_EQ(reread.Incoming(), 7);
    EXPECT_EQ(reread.Outgoing(), 0) << "a line without a colon reads as a whole";
}

TEST_F(CallRecordBookTest, LastCallAndRedialInConfigIni)
{
    const std::string ini = env.root + "/Config.ini";
    voice_testing::FakeCallSession session;
    voice_testing::FakeVoiceService service;
    {
        CCallRecordBook book(Path());
        CCallManager manager(session, book, ini);
        manager.SetVoiceService(&service);
        // Dial and OnCallEnd produce a last call and a redial party to save.
        ASSERT_TRUE(manager.Dial("10086", "Svc"));
        service.Handler()->OnCallEnd();
    }
    // SaveSettings returns early when Config.ini does not exist, so it is never created for these
    // values.
    EXPECT_FALSE(std::filesystem::exists(ini)) << "not created for these values";

    // Creating the file with an unrelated key is enough for the next manager to write its values.
    ASSERT_TRUE(platform::WriteProfileString(ini, "Setting", "phone", "#777"));
    {
        CCallRecordBook book(Path());
        CCallManager manager(session, book, ini);
        manager.SetVoiceService(&service);
        ASSERT_TRUE(manager.Dial("10010", "Li"));
        service.Handler()->OnCallEnd();
    }
    // The key names here are the ones written to the "Setting" section.
    EXPECT_EQ(platform::GetProfileString(ini, "Setting", "RecentOrgCall", ""), "10010");
    // The begin time is written as the plain number of seconds from FormatLastCallBegin.
    EXPECT_EQ(platform::GetProfileString(ini, "Setting", "LastcallBegin", ""), std::to_string(session.now));
    {
        CCallRecordBook book(Path());
        CCallManager manager(session, book, ini);
        // The manager reads Config.ini when it is created, so the values saved by the previous
        // manager come back.
        LastCall last = manager.GetLastCall();
        EXPECT_EQ(last, (LastCall{kCallOutgoing, "10010", "Li", session.now, 0}));
        EXPECT_EQ(manager.RedialName(), "Li");
    }
    // Any non-zero LastcallType reads as outgoing; zero reads as incoming.
    ASSERT_TRUE(platform::WriteProfileString(ini, "Setting", "LastcallType", "5"));
    CCallRecordBook book(Path());
    CCallManager manager(session, book, ini);
    EXPECT_EQ(manager.GetLastCall().type, kCallOutgoing) << "any non-zero type is outgoing";
}

TEST_F(CallRecordBookTest, ADamagedFileIsKeptAsideAndAFailedSaveIsToldOnceAndSavedAtTheEnd)
{
    // Drains notices left by earlier work so the counts below start from zero.
    platform::TakeUserFileNotices();
    // The middle line is not a call, so the file is incomplete, yet the two good lines still load.
    const std::string damaged = "in :\"1\",\"2008-05-14 09:03:07\",5\r\r\n"
                                "this line is not a call\r\r\n"
                                "out:\"2\",\"2008-05-14 09:03:00\",7\r\r\n";
    ASSERT_TRUE(platform::WriteFileAtomically(Path(), damaged));
    CCallRecordBook book(Path());
    book.Load();
    EXPECT_EQ(Numbers(book.Received()), std::vector<std::string>{"1"});
    EXPECT_EQ(Numbers(book.Dialled()), std::vector<std::string>{"2"});
    std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    // One notice for the file moved aside; its aside path holds the original bytes unchanged.
    ASSERT_EQ(told.size(), 1u);
    std::string kept;
    platform::ReadWholeFile(told[0].aside, kept);
    EXPECT_EQ(kept, damaged);

    // The file cannot be replaced for a while: told once, kept in memory.
    std::filesystem::remove(Path());
    // A directory at the file's path makes each save fail.
    std::filesystem::create_directories(Path() + "/blocked");
    // Two Stores mean two failed saves, yet only one notice is expected.
    book.Store(Call(kCallIncoming, "m1", 0, 1210000001));
    book.Store(Call(kCallOutgoing, "o1", 9, 1210000002));
    EXPECT_TRUE(book.Unsaved());
    EXPECT_EQ(platform::TakeUserFileNotices().size(), 1u);
    std::filesystem::remove_all(Path());
    // Saving all user files retries the pending save now that the path is free.
    platform::SaveAllUserFiles();
    EXPECT_FALSE(book.Unsaved());
    CCallRecordBook reread(Path());
    reread.Load();
    EXPECT_EQ(Numbers(reread.Missed()), std::vector<std::string>{"m1"});
    // o1 was stored after loading "2", so it comes first.
    EXPECT_EQ(Numbers(reread.Dialled()), (std::vector<std::string>{"o1", "2"}));
    EXPECT_EQ(Numbers(reread.Received()), std::vector<std::string>{"1"});
    struct stat info {};
    stat(Path().c_str(), &info);
    // The rewritten call-record file is owner read-write only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(platform::TakeUserFileNotices().empty());
}

TEST_F(CallRecordBookTest, TheEndOfTheProgramSavesTheTotalsAndTheLastCall)
{
    const std::string ini = env.root + "/Config.ini";
    const std::string totalsPath = env.root + "/totalcalltime.txt";
    // Created world-readable (0644) to check that the final save narrows it.
    ASSERT_TRUE(platform::WriteProfileString(ini, "Setting", "phone", "#777", 0644));
    voice_testing::FakeCallSession session;
    voice_testing::FakeVoiceService service;
    CCallRecordBook book(Path());
    CCallManager manager(session, book, ini);
    manager.SetVoiceService(&service);
    // Constructed without a change callback, so inserts change only memory.
    CCallTimeTotals totals(totalsPath);
    totals.Load();
    totals.Observe(book);
    ASSERT_TRUE(manager.Dial("10010", "Li"));
    service.Handler()->OnCallEnd();
    book.Store(Call(kCallIncoming, "r", 65, 2));
    // Nothing of it is in the files yet; a signal's save writes both.
    EXPECT_EQ(platform::GetProfileString(ini, "Setting", "LastcallNum", ""), "");
    platform::SaveAllUserFiles();
    EXPECT_EQ(platform::GetProfileString(ini, "Setting", "LastcallNum", ""), "10010");
    // Writing the call values keeps the other keys in the section.
    EXPECT_EQ(platform::GetProfileString(ini, "Setting", "phone", ""), "#777");
    std::string content;
    ASSERT_TRUE(platform::ReadWholeFile(totalsPath, content));
    EXPECT_EQ(content, "allintime:65\r\r\nallouttime:0\r\r\n");
    struct stat info {};
    stat(ini.c_str(), &info);
    // SaveSettings writes with the private mode, so 0644 becomes 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the settings file holds the password";
    for (CCallRecordList *list : {&book.Dialled(), &book.Received(), &book.Missed()})
        list->RemoveObserver(&totals);
}

TEST(LastCallBegin, OldTimeOfDayValuesReadAsThatTimeOfTheDay)
{
    const int64_t today = 1210000000; // 2008-05-05 local
    // The old time-of-day form gives that time on the day of today.
    const int64_t read = ParseLastCallBegin("10:20:30", today);
    const std::time_t t = static_cast<std::time_t>(read);
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(local.tm_min, 20);
    EXPECT_EQ(local.tm_sec, 30);
    // The result lies within one day of today.
    EXPECT_LT(std::llabs(read - today), 86400);
    // The numeric form written by FormatLastCallBegin reads back unchanged.
    EXPECT_EQ(ParseLastCallBegin(FormatLastCallBegin(1234567890), today), 1234567890);
    // Empty text matches neither form and gives 0.
    EXPECT_EQ(ParseLastCallBegin("", today), 0);
    // Hour 25 is out of range, so the time-of-day form gives 0.
    EXPECT_EQ(ParseLastCallBegin("25:00:00", today), 0);
}

} // namespace
