// Message boxes and the store: what observers hear, ordering, the rules for
// card messages and voice mail, and the PC boxes' files, saved after every
// change.
#include "card/SMSBox.h"
#include "card/SMSFile.h"
#include "card/SMSNames.h"
#include "card/SMSStore.h"

#include "platform/FileUtil.h"
#include "platform/UserFiles.h"
#include "platform_testing/ChildRun.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace carddash;

namespace {

// Builds a box record from the fields the tests vary. State and ID default to 0 and text to
// "text", so two calls with the same number and time are found equal by FindEqual unless the text
// differs.
TSMSRecord Msg(std::string number, int64_t time, int state = 0, int id = 0, std::string text = "text")
{
    TSMSRecord r;
    r.number = std::move(number);
    r.time = time;
    r.state = state;
    r.id = id;
    r.text = std::move(text);
    return r;
}

// Turns each observer call into one string, index then number, so a whole sequence of calls is
// checked with one vector comparison. A reset carries neither.
struct Recorder : ISMSObserver {
    std::vector<std::string> calls;
    void OnInserted(int index, const TSMSRecord &r) override
    {
        calls.push_back("inserted " + std::to_string(index) + " " + r.number);
    }
    void OnReset() override { calls.push_back("reset"); }
    void OnUpdated(int index, const TSMSRecord &r) override
    {
        calls.push_back("updated " + std::to_string(index) + " " + r.number);
    }
};

// Numbers in the box's current order, which is how the tests read back ordering after inserts and
// sorts.
std::vector<std::string> Numbers(const CSMSBox &box)
{
    std::vector<std::string> numbers;
    for (const TSMSRecord &r : box.Snapshot())
        numbers.push_back(r.number);
    return numbers;
}

// The file's whole contents as bytes, for parsing with ParseSMSFile or for a byte-for-byte
// comparison.
std::string FileOf(const std::string &path)
{
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

TEST(SMSBox, ObserversHearInsertsUpdatesAndResetsOnly)
{
    CSMSBox box;
    Recorder rec;
    box.AddObserver(&rec);
    box.InsertFront(Msg("a", 10, 0, 1));
    box.Append(Msg("b", 30, 0, 2));        // no observer call
    // Heard as "inserted 2 " with an empty number. The box then holds a, b and the new record, and
    // the observer runs before the caller sets the number.
    box.NewBack()->number = "late";        // told before it is filled
    // Heard as one update at index 0, not as a removal and an insert. The box becomes b2, a, late.
    box.ReplaceFront(Msg("b2", 20, 0, 2)); // removes ID 2, inserts at 0
    box.NewFront()->number = "silent";     // no observer call
    // Heard only as one reset. The new order is b2 (20), a (10), then silent and late in the order
    // they already had.
    box.Sort(false);
    // Heard as "updated 0 b2". The front insert after RemoveObserver is not heard at all.
    box.SetState(0, kSMSUnread);
    box.RemoveObserver(&rec);
    box.InsertFront(Msg("unheard", 0));
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"inserted 0 a", "inserted 2 ", "updated 0 b2", "reset", "updated 0 b2"}));
    EXPECT_EQ(Numbers(box), (std::vector<std::string>{"unheard", "b2", "a", "silent", "late"}));
}

TEST(SMSBox, SortIsStableInBothDirectionsAndEqualityIgnoresStateAndId)
{
    CSMSBox box;
    for (auto [n, t] : std::vector<std::pair<const char *, int>>{{"x1", 5}, {"y", 1}, {"x2", 5}, {"z", 9}})
        box.Append(Msg(n, t));
    // Ascending puts y (1) first and z (9) last. x1 and x2 share time 5 and keep their appended
    // order.
    box.Sort(true);
    EXPECT_EQ(Numbers(box), (std::vector<std::string>{"y", "x1", "x2", "z"}));
    // Descending does not reverse the ties: x1 still precedes x2, so equal times keep insertion
    // order either way.
    box.Sort(false);
    EXPECT_EQ(Numbers(box), (std::vector<std::string>{"z", "x1", "x2", "y"}));
    // Matches on number, time and text: state 3 and ID 77 differ from the stored x2 and it is
    // still found. A different time or text is not found.
    EXPECT_TRUE(box.FindEqual(Msg("x2", 5, 3, 77)));
    EXPECT_FALSE(box.FindEqual(Msg("x2", 6)));
    EXPECT_FALSE(box.FindEqual(Msg("x2", 5, 0, 0, "other text")));
    box.RemoveId(99); // absent: nothing happens
    // Removes z, the front after the descending sort, leaving 3 of the 4.
    box.RemoveAt(0);
    EXPECT_EQ(box.Count(), 3);
    EXPECT_EQ(box.Capacity(), kDefaultBoxCapacity);
}

TEST(SMSStore, CardMessagesGoByStateAndIdOnce)
{
    CSMSStore store;
    // Read and unread states go to the card inbox, sent and unsent to the card outbox. Each ID is
    // taken once across both boxes, whichever box holds it.
    store.AddCardMessage(Msg("in", 1, kSMSUnread, 3));
    store.AddCardMessage(Msg("out", 2, kSMSSent, 4));
    store.AddCardMessage(Msg("dup of 3", 3, kSMSSent, 3)); // ID 3 held by the inbox
    store.AddCardMessage(Msg("dup of 4", 3, kSMSRead, 4)); // ID 4 held by the outbox
    // State 7 is neither received nor stored, so the record lands in no box.
    store.AddCardMessage(Msg("odd state", 3, 7, 5));
    store.AddCardMessage(Msg("unsent", 4, kSMSUnsent, 6));
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"in"}));
    EXPECT_EQ(Numbers(store.CardOutbox()), (std::vector<std::string>{"unsent", "out"}));
    // With shared indexes the storage name does not narrow the lookup. ID 6 lies in the outbox yet
    // is found under MT, and ID 3 lies in the inbox yet is found under MO. Only VM misses.
    EXPECT_TRUE(store.Contains(6, "MT"));
    EXPECT_TRUE(store.Contains(3, "MO"));
    EXPECT_FALSE(store.Contains(3, "VM"));

    Recorder rec;
    store.VoiceMail().AddObserver(&rec);
    store.AddVoiceMail(Msg("vm", 1, kSMSUnread, 0));
    // A voice-mail record whose ID is already held replaces it at the front, heard as an update
    // rather than an insert.
    store.AddVoiceMail(Msg("vm again", 2, kSMSRead, 0)); // same ID: replaces at the front
    // Sent state with a new ID is not received mail, so it is dropped and nothing is heard.
    store.AddVoiceMail(Msg("stored", 2, kSMSSent, 1));   // new and not received: dropped
    EXPECT_EQ(Numbers(store.VoiceMail()), (std::vector<std::string>{"vm again"}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"inserted 0 vm", "updated 0 vm again"}));
    store.VoiceMail().RemoveObserver(&rec);

    // The card capacity sizes the two card boxes only; voice mail keeps the default.
    store.SetCardCapacity(50);
    EXPECT_EQ(store.CardInbox().Capacity(), 50);
    EXPECT_EQ(store.CardOutbox().Capacity(), 50);
    EXPECT_EQ(store.VoiceMail().Capacity(), kDefaultBoxCapacity);
}

// Cards with three storages number their received and stored messages
// each from 0: an index of the outbox says nothing about the inbox.
TEST(SMSStore, CardsWithSeparateStoragesKeepTheirIndexesApart)
{
    CSMSStore store;
    // Turns off shared numbering, so each card box checks IDs against itself alone.
    store.SetSharedCardIndexes(false);
    store.AddCardMessage(Msg("in 0", 1, kSMSRead, 0));
    store.AddCardMessage(Msg("in 1", 2, kSMSUnread, 1));
    // Inbox IDs 0 and 1 are not found under MO, unlike the shared case where either card box
    // answered.
    EXPECT_FALSE(store.Contains(0, "MO"));
    EXPECT_FALSE(store.Contains(1, "MO"));
    store.AddCardMessage(Msg("out 0", 3, kSMSSent, 0));
    store.AddCardMessage(Msg("out 1", 4, kSMSUnsent, 1));
    // Dropped because the outbox already holds ID 1. The earlier out 1 was taken although the
    // inbox also held an ID 1.
    store.AddCardMessage(Msg("out 1 again", 5, kSMSSent, 1)); // held by the outbox
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"in 1", "in 0"}));
    EXPECT_EQ(Numbers(store.CardOutbox()), (std::vector<std::string>{"out 1", "out 0"}));
    EXPECT_TRUE(store.Contains(1, "MO"));
    EXPECT_TRUE(store.Contains(0, "MT"));
    EXPECT_FALSE(store.Contains(2, "MT"));

    // A message arriving at inbox index 0 replaces the inbox's message
    // there, never the outbox's.
    store.FileArrivedMessage(Msg("new 0", 6, kSMSUnread, 0), false);
    // The arrival took the place of "in 0" and is listed first, ahead of "in 1".
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"new 0", "in 1"}));
    EXPECT_EQ(Numbers(store.CardOutbox()), (std::vector<std::string>{"out 1", "out 0"}));
}

TEST(SMSStore, PCBoxesLoadTheirFilesAndSaveEveryChangeAtOnce)
{
    platform_testing::TempEnvironment env;
    const std::string folder = env.root + "/data/";
    std::filesystem::create_directories(folder);
    // The inbox file exists before loading, holding old then new in file order. No outbox file is
    // written.
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "SMSRecv.txt",
                                              FormatSMSFile({Msg("old", 100, 0, 0), Msg("new", 200, 1, 0)})));
    CSMSStore store;
    Recorder rec;
    store.PCInbox().AddObserver(&rec);
    // Loading fires one insert per record in file order, then a reset once the box is sorted
    // newest first.
    store.LoadPCBoxes(folder);
    // Each record as it is read, then the newest-first order.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"inserted 0 old", "inserted 1 new", "reset"}));
    EXPECT_EQ(Numbers(store.PCInbox()), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(store.PCOutbox().Count(), 0);
    // Loading wrote nothing: the missing outbox file is still missing.
    EXPECT_FALSE(std::filesystem::exists(folder + "SMSSend.txt"));
    store.PCInbox().RemoveObserver(&rec);

    // Each change below rewrites that box's file at once, so the outbox file comes into being
    // here.
    store.PCOutbox().InsertFront(Msg("sent", 300, kSMSSent));
    ASSERT_EQ(ParseSMSFile(FileOf(folder + "SMSSend.txt")).records.size(), 1u);
    store.PCInbox().RemoveAt(0);
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records.size(), 1u);
    store.PCInbox().SetState(0, kSMSUnread);
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records[0].state, kSMSUnread);

    // Inside a batch the file changes once, at its end.
    {
        // The batch holds back saves until it is destroyed at the end of this block, so the five
        // appends reach the file only then.
        CSMSBox::Batch batch(store.PCInbox());
        for (int i = 0; i < 5; ++i)
            store.PCInbox().Append(Msg("batch" + std::to_string(i), 400 + i));
        EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records.size(), 1u);
    }
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records.size(), 6u);

    // A record filled in place is saved when the box is told.
    TSMSRecord *filled = store.PCOutbox().NewFront();
    filled->number = "filled";
    // The number is set after NewFront returns; Changed is what writes the filled record to the
    // file.
    store.PCOutbox().Changed();
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSSend.txt")).records[0].number, "filled");

    // Card boxes have no file.
    store.CardInbox().InsertFront(Msg("card", 1));
    EXPECT_TRUE(store.SavePCBoxes());
    CSMSStore again;
    again.LoadPCBoxes(folder);
    // Reloading reorders the outbox: sent comes before filled, which was at the front in memory.
    EXPECT_EQ(Numbers(again.PCOutbox()), (std::vector<std::string>{"sent", "filled"}));
    // Six records: the one left after the removal plus the five batch appends. The card message is
    // in no file.
    EXPECT_EQ(again.PCInbox().Count(), 6);
}

TEST(SMSStore, AMissingFolderLeavesBoxesEmptyAndSavingFails)
{
    platform_testing::TempEnvironment env;
    CSMSStore store;
    // A folder that does not exist leaves both PC boxes empty without failing the load.
    store.LoadPCBoxes(env.root + "/missing/folder");
    EXPECT_EQ(store.PCInbox().Count(), 0);
    store.PCInbox().InsertFront(Msg("kept in memory", 1));
    EXPECT_EQ(store.PCInbox().Count(), 1);
    // Changes still apply in memory, but saving into the missing folder reports failure.
    EXPECT_FALSE(store.SavePCBoxes());
}

// The files beside path whose names start with its name and the mark.
std::vector<std::string> Aside(const std::string &path)
{
    std::vector<std::string> found;
    // Set-aside files carry the original name, the mark and a varying suffix, so only the prefix
    // is matched. For SMSRecv.txt the prefix is "SMSRecv.txt.unreadable-".
    const std::string prefix = std::filesystem::path(path).filename().string() + ".unreadable-";
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    return found;
}

TEST(SMSStore, FilesReadOnlyInPartAreKeptAsideTheirRecordsLoadedAndTheUserToldOnce)
{
    platform_testing::TempEnvironment env;
    // Drains notices left by earlier tests, so the count below sees only this load's.
    platform::TakeUserFileNotices();
    const std::string folder = env.root + "/data/";
    std::filesystem::create_directories(folder);
    // A byte-order mark, a count of 1 for two records, and a damaged middle.
    const std::string two = FormatSMSFile({Msg("first", 100), Msg("second", 200)});
    // After a byte-order mark, the first byte of the formatted text is swapped for "1", and a junk
    // line goes between the two records.
    const std::string damaged = "\xEF\xBB\xBF"
                                "1" +
                                two.substr(1, two.find("Number:second") - 1) + "#### damaged line ####\r\n" +
                                two.substr(two.find("Number:second"));
    std::ofstream(folder + "SMSRecv.txt", std::ios::binary) << damaged;
    // And a folder where the outbox file should be: it cannot be read.
    std::filesystem::create_directories(folder + "SMSSend.txt/inside");

    CSMSStore store;
    store.LoadPCBoxes(folder);
    // Both records load despite the wrong count and the junk line, sorted newest first.
    EXPECT_EQ(Numbers(store.PCInbox()), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(store.PCOutbox().Count(), 0);
    const std::vector<std::string> inboxAside = Aside(folder + "SMSRecv.txt");
    ASSERT_EQ(inboxAside.size(), 1u);
    // The damaged file is kept aside byte for byte, mark and junk included.
    EXPECT_EQ(FileOf(inboxAside[0]), damaged);
    const std::vector<std::string> outboxAside = Aside(folder + "SMSSend.txt");
    ASSERT_EQ(outboxAside.size(), 1u);
    // The blocking folder is moved aside whole, with its contents.
    EXPECT_TRUE(std::filesystem::is_directory(outboxAside[0] + "/inside"));
    const std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    // One notice per file, outbox first, then inbox.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].path, folder + "SMSSend.txt");
    EXPECT_EQ(told[1].path, folder + "SMSRecv.txt");

    // The next change writes whole files; a restart reads them quietly.
    store.PCInbox().InsertFront(Msg("third", 300));
    store.PCOutbox().InsertFront(Msg("sent", 400, kSMSSent));
    CSMSStore again;
    again.LoadPCBoxes(folder);
    EXPECT_EQ(Numbers(again.PCInbox()), (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(Numbers(again.PCOutbox()), (std::vector<std::string>{"sent"}));
    EXPECT_TRUE(platform::TakeUserFileNotices().empty());
    EXPECT_TRUE(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).complete);
}

TEST(SMSStore, AFailedSaveIsToldOnceAndTriedAgainAtTheNextChangeAndAtTheEnd)
{
    platform_testing::TempEnvironment env;
    platform::TakeUserFileNotices();
    const std::string folder = env.root + "/data/";
    const std::string inbox = folder + "SMSRecv.txt";
    std::filesystem::create_directories(folder);
    CSMSStore store;
    store.LoadPCBoxes(folder);
    // With this mask a plain new file would get 0644, so the 0600 checked below comes from the
    // save itself. The old mask is restored near the end.
    const mode_t mask = umask(022);
    // Something the save cannot replace stands where the file goes.
    std::filesystem::create_directories(inbox + "/blocked");
    store.PCInbox().InsertFront(Msg("one", 100));
    store.PCInbox().InsertFront(Msg("two", 200));
    // Two failed saves leave the box marked unsaved but give only one notice.
    EXPECT_TRUE(store.PCInbox().Unsaved());
    std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, platform::UserFileNotice::Kind::SaveFailed);

    // Room again: the end of the program saves what is unsaved.
    std::filesystem::remove_all(inbox);
    // The program-end save retries the unsaved box. The path is free now, so it writes both
    // records.
    platform::SaveAllUserFiles();
    EXPECT_FALSE(store.PCInbox().Unsaved());
    EXPECT_EQ(ParseSMSFile(FileOf(inbox)).records.size(), 2u);
    // Zeroed so that a failed stat yields mode 0 and the check fails instead of reading garbage.
    struct stat info {};
    stat(inbox.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Blocked and freed again: the next change saves everything.
    std::filesystem::remove(inbox);
    std::filesystem::create_directories(inbox + "/blocked");
    // This save fails again. The next change, made with the path free, writes all four records,
    // "three" included.
    store.PCInbox().InsertFront(Msg("three", 300));
    std::filesystem::remove_all(inbox);
    store.PCInbox().InsertFront(Msg("four", 400));
    umask(mask);
    CSMSStore restarted;
    restarted.LoadPCBoxes(folder);
    EXPECT_EQ(Numbers(restarted.PCInbox()), (std::vector<std::string>{"four", "three", "two", "one"}));
    // Drains the notice from the second blocked save so later tests start empty.
    platform::TakeUserFileNotices();
}

TEST(SMSStore, AChangeMadeOnAFullDiskIsSavedOnceThereIsRoomAndSurvivesARestart)
{
    // Runs in a child process with a 64 KiB disk. The text names the case of a host that forbids a
    // private mount.
    EXPECT_CHILD_RUN(
        platform_testing::RunWithSmallDisk(
            64 * 1024,
            [](const std::string &disk) {
                const std::string folder = disk + "/";
                CSMSStore store;
                store.LoadPCBoxes(folder);
                store.PCInbox().InsertFront(Msg("before", 100));
                // 64 KiB of filler takes the disk's room, so the 4000-byte message below cannot be
                // saved.
                std::ofstream(folder + "filler", std::ios::binary) << std::string(64 * 1024, 'f');
                store.PCInbox().InsertFront(Msg("while full", 200, 0, 0, std::string(4000, 'x')));
                EXPECT_TRUE(store.PCInbox().Unsaved());
                EXPECT_EQ(platform::TakeUserFileNotices().size(), 1u);
                std::filesystem::remove(folder + "filler");
                // With room again, this change saves the whole box, the unsaved message included,
                // and clears Unsaved.
                store.PCInbox().InsertFront(Msg("after", 300));
                EXPECT_FALSE(store.PCInbox().Unsaved());
                CSMSStore restarted;
                restarted.LoadPCBoxes(folder);
                EXPECT_EQ(Numbers(restarted.PCInbox()), (std::vector<std::string>{"after", "while full", "before"}));
            }),
        "no private mount namespace (unshare -m is not permitted here)");
}

} // namespace
