// Message boxes and the store: what observers hear, ordering, the rules for
// card messages and voice mail, and the PC boxes' files, saved after every
// change.
#include "carddash/SMSBox.h"
#include "carddash/SMSFile.h"
#include "carddash/SMSNames.h"
#include "carddash/SMSStore.h"

#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace carddash;

namespace {

// State and id default to 0 and text to "text". FindEqual compares number, time and text, so these
// defaults matter.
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

// Logs each callback as one string with its index and number, so a test can compare the whole
// sequence at once.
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

// Numbers in box order, read from a snapshot.
std::vector<std::string> Numbers(const CSMSBox &box)
{
    std::vector<std::string> numbers;
    for (const TSMSRecord &r : box.Snapshot())
        numbers.push_back(r.number);
    return numbers;
}

// Bytes for ParseSMSFile to read back, so the tests check what actually reached the disk.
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
    box.NewBack()->number = "late";        // told before it is filled
    // Before this the box is a, b, late. Afterwards it is b2, a, late, and observers hear an
    // update at 0 rather than a removal and an insert.
    box.ReplaceFront(Msg("b2", 20, 0, 2)); // removes ID 2, inserts at 0
    box.NewFront()->number = "silent";     // no observer call
    // Newest first, heard as one reset rather than as moves of single records.
    box.Sort(false);
    box.SetState(0, kSMSUnread);
    box.RemoveObserver(&rec);
    box.InsertFront(Msg("unheard", 0));
    // After the sort the box reads b2 (20), a (10), silent, late. SetState on index 0 is heard as
    // an update of b2, and the insert after RemoveObserver is not heard.
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"inserted 0 a", "inserted 2 ", "updated 0 b2", "reset", "updated 0 b2"}));
    EXPECT_EQ(Numbers(box), (std::vector<std::string>{"unheard", "b2", "a", "silent", "late"}));
}

TEST(SMSBox, SortIsStableInBothDirectionsAndEqualityIgnoresStateAndId)
{
    CSMSBox box;
    for (auto [n, t] : std::vector<std::pair<const char *, int>>{{"x1", 5}, {"y", 1}, {"x2", 5}, {"z", 9}})
        box.Append(Msg(n, t));
    // x1 and x2 share time 5 and keep their append order in both directions.
    box.Sort(true);
    EXPECT_EQ(Numbers(box), (std::vector<std::string>{"y", "x1", "x2", "z"}));
    box.Sort(false);
    EXPECT_EQ(Numbers(box), (std::vector<std::string>{"z", "x1", "x2", "y"}));
    EXPECT_TRUE(box.FindEqual(Msg("x2", 5, 3, 77)));
    EXPECT_FALSE(box.FindEqual(Msg("x2", 6)));
    EXPECT_FALSE(box.FindEqual(Msg("x2", 5, 0, 0, "other text")));
    box.RemoveId(99); // absent: nothing happens
    // Removes z, the newest after the descending sort, leaving three records. A capacity never set
    // stays at the default.
    box.RemoveAt(0);
    EXPECT_EQ(box.Count(), 3);
    EXPECT_EQ(box.Capacity(), kDefaultBoxCapacity);
}

TEST(SMSStore, CardMessagesGoByStateAndIdOnce)
{
    CSMSStore store;
    store.AddCardMessage(Msg("in", 1, kSMSUnread, 3));
    store.AddCardMessage(Msg("out", 2, kSMSSent, 4));
    // Trace: the inbox holds ID 3 (unread) and the outbox holds ID 4 (sent). So both duplicates
    // are dropped, even though their states point at the other box.
    store.AddCardMessage(Msg("dup of 3", 3, kSMSSent, 3)); // ID 3 held by the inbox
    store.AddCardMessage(Msg("dup of 4", 3, kSMSRead, 4)); // ID 4 held by the outbox
    // State 7 matches neither box, so the record is dropped.
    store.AddCardMessage(Msg("odd state", 3, 7, 5));
    store.AddCardMessage(Msg("unsent", 4, kSMSUnsent, 6));
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"in"}));
    // InsertFront puts the latest addition first, so unsent comes before out.
    EXPECT_EQ(Numbers(store.CardOutbox()), (std::vector<std::string>{"unsent", "out"}));
    EXPECT_TRUE(store.Contains(6, "MT"));
    EXPECT_TRUE(store.Contains(3, "MO"));
    EXPECT_FALSE(store.Contains(3, "VM"));

    Recorder rec;
    store.VoiceMail().AddObserver(&rec);
    store.AddVoiceMail(Msg("vm", 1, kSMSUnread, 0));
    store.AddVoiceMail(Msg("vm again", 2, kSMSRead, 0)); // same ID: replaces at the front
    // ID 1 is new and its state is sent, so it is dropped and the observer hears nothing.
    store.AddVoiceMail(Msg("stored", 2, kSMSSent, 1));   // new and not received: dropped
    EXPECT_EQ(Numbers(store.VoiceMail()), (std::vector<std::string>{"vm again"}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"inserted 0 vm", "updated 0 vm again"}));
    store.VoiceMail().RemoveObserver(&rec);

    store.SetCardCapacity(50);
    EXPECT_EQ(store.CardInbox().Capacity(), 50);
    EXPECT_EQ(store.CardOutbox().Capacity(), 50);
    EXPECT_EQ(store.VoiceMail().Capacity(), kDefaultBoxCapacity);
}

TEST(SMSStore, PCBoxesLoadTheirFilesAndSaveEveryChangeAtOnce)
{
    platform_testing::TempEnvironment env;
    // The folder already ends in a slash, so LoadPCBoxes adds no second one.
    const std::string folder = env.root + "/data/";
    std::filesystem::create_directories(folder);
    // Only the inbox file is written, oldest record first. The outbox file does not exist.
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "SMSRecv.txt",
                                              FormatSMSFile({Msg("old", 100, 0, 0), Msg("new", 200, 1, 0)})));
    CSMSStore store;
    Recorder rec;
    store.PCInbox().AddObserver(&rec);
    // Each record is inserted at the index it is read to, 0 then 1. A single sort then puts time
    // 200 before 100, heard as a reset.
    store.LoadPCBoxes(folder);
    // Each record as it is read, then the newest-first order.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"inserted 0 old", "inserted 1 new", "reset"}));
    EXPECT_EQ(Numbers(store.PCInbox()), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(store.PCOutbox().Count(), 0);
    // Loading wrote nothing: the missing outbox file is still missing.
    EXPECT_FALSE(std::filesystem::exists(folder + "SMSSend.txt"));
    store.PCInbox().RemoveObserver(&rec);

    // Each change to a PC box rewrites its file straight away, which the three checks below read
    // back.
    store.PCOutbox().InsertFront(Msg("sent", 300, kSMSSent));
    ASSERT_EQ(ParseSMSFile(FileOf(folder + "SMSSend.txt")).records.size(), 1u);
    // Removes "new", the front after the newest-first sort, so "old" is the one whose state
    // changes next.
    store.PCInbox().RemoveAt(0);
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records.size(), 1u);
    store.PCInbox().SetState(0, kSMSUnread);
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records[0].state, kSMSUnread);

    // Inside a batch the file changes once, at its end.
    {
        // The batch holds back saving until it is destroyed at the closing brace.
        CSMSBox::Batch batch(store.PCInbox());
        for (int i = 0; i < 5; ++i)
            store.PCInbox().Append(Msg("batch" + std::to_string(i), 400 + i));
        EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records.size(), 1u);
    }
    // One record left earlier plus five from the batch gives 6.
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSRecv.txt")).records.size(), 6u);

    // A record filled in place is saved when the box is told.
    TSMSRecord *filled = store.PCOutbox().NewFront();
    filled->number = "filled";
    store.PCOutbox().Changed();
    EXPECT_EQ(ParseSMSFile(FileOf(folder + "SMSSend.txt")).records[0].number, "filled");

    // Card boxes have no file.
    store.CardInbox().InsertFront(Msg("card", 1));
    // The card box change touches no file, and both PC files can be written, so saving succeeds.
    EXPECT_TRUE(store.SavePCBoxes());
    CSMSStore again;
    again.LoadPCBoxes(folder);
    // Reloading sorts newest first, so "sent" (time 300) comes before "filled", although the saved
    // file held "filled" first.
    EXPECT_EQ(Numbers(again.PCOutbox()), (std::vector<std::string>{"sent", "filled"}));
    EXPECT_EQ(again.PCInbox().Count(), 6);
}

TEST(SMSStore, AMissingFolderLeavesBoxesEmptyAndSavingFails)
{
    platform_testing::TempEnvironment env;
    CSMSStore store;
    // The folder does not exist, so both boxes load empty. Records can still be added in memory,
    // but their files cannot be written, so SavePCBoxes returns false.
    store.LoadPCBoxes(env.root + "/missing/folder");
    EXPECT_EQ(store.PCInbox().Count(), 0);
    store.PCInbox().InsertFront(Msg("kept in memory", 1));
    EXPECT_EQ(store.PCInbox().Count(), 1);
    EXPECT_FALSE(store.SavePCBoxes());
}

} // namespace
