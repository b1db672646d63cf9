// The phonebook service of libDevService.so against the simulated card: the
// cached phonebooks (load over the index range, first free index, modify,
// delete as an empty write, find, sort) and the command interface.
#include "ServiceFixture.h"

using servicetest::EventLog;
using servicetest::ServiceTest;

namespace {

// Runs the phonebook service against the simulated card and checks both the AT lines it sends and
// the card storage that results. Each test fills the card with Control words, opens a service,
// loads a phonebook, and compares the cache (GetItem, GetCount, cardIndex) with the card's entries
// as read back through Storage. Recorder turns observer calls and load progress into strings in
// one EventLog, so a test can check the kinds of events and their order together. Storage copies
// the whole card state on each call, so the reference it returns holds only until the next call.
class Recorder : public IPhonebookObserver, public IPBLoadProgress {
public:
    void OnItemAdded(IPhonebook *, int position) override { log.Add("added:" + std::to_string(position)); }
    void OnItemDeleted(IPhonebook *, int position) override { log.Add("deleted:" + std::to_string(position)); }
    void OnItemChanged(IPhonebook *, int position) override { log.Add("changed:" + std::to_string(position)); }
    void OnLoadProgress(const TPBEntry *, int capacity, int index) override
    {
        log.Add("progress:" + std::to_string(index) + "/" + std::to_string(capacity));
    }
    EventLog log;
};

// Only name and number are set; every other field keeps the value TPBEntry starts with.
TPBEntry Entry(const std::string &name, const std::string &number)
{
    TPBEntry entry;
    entry.name = name;
    entry.number = number;
    return entry;
}

class PhonebookTest : public ServiceTest {
protected:
    IPhonebookService *OpenPhonebooks()
    {
        IDMService *service = Open();
        // Null when Open fails; several tests call through the result unchecked, so they need the
        // open to succeed.
        return service ? service->GetPhonebookService() : nullptr;
    }
    // Loads a phonebook and checks that it worked.
    void Load(IPhonebook *phonebook, IPBLoadProgress *progress = nullptr)
    {
        // res starts at -1 so that the assertion proves Load wrote a result and did not just
        // return one.
        int res = -1;
        ASSERT_EQ(phonebook->Load(progress, &res), kDMResultOk);
        ASSERT_EQ(res, kDMResultOk);
        ASSERT_TRUE(phonebook->IsLoaded());
    }
    std::vector<std::string> Names(IPhonebook *phonebook)
    {
        // Names come in cache order, so a sort or a delete shows up as a changed list.
        std::vector<std::string> names;
        for (int i = 0; i < phonebook->GetCount(); ++i)
            names.push_back(phonebook->GetItem(i)->name);
        return names;
    }
    const cardsim::PhonebookStorage &Storage(const std::string &name) const
    {
        // The copy goes into a member so the returned reference outlives this call; it is replaced
        // by the next call, so compare before calling again.
        m_state = card->State();
        return m_state.phonebook.storages.at(name);
    }

private:
    // Mutable so that the const Storage can refresh it.
    mutable cardsim::CardState m_state;
};

} // namespace

TEST_F(PhonebookTest, RUIMRangeOneTo250IsReadIndexByIndex)
{
    Control("pb add SM 3 13800000003 carol");
    Control("pb add SM 250 13800000250 zed");
    IPhonebookService *service = OpenPhonebooks();
    ASSERT_NE(service, nullptr);
    IPhonebook *ruim = service->GetRUIMPhonebook();
    // Before a load the capacity is unknown and reads as 0.
    EXPECT_EQ(ruim->GetCapacity(), 0);
    card->ClearReceived();
    Recorder recorder;
    ruim->AddObserver(&recorder);
    Load(ruim, &recorder);
    EXPECT_EQ(ruim->GetCapacity(), 250);
    ASSERT_EQ(ruim->GetCount(), 2);
    EXPECT_EQ(ruim->GetItem(0)->name, "carol");
    EXPECT_EQ(ruim->GetItem(0)->number, "13800000003");
    EXPECT_EQ(ruim->GetItem(0)->cardIndex, 3);
    EXPECT_EQ(ruim->GetItem(1)->cardIndex, 250);

    // One switch and one storage select for the whole load, then one read for each index 1 to 250,
    // empty or not.
    EXPECT_EQ(CountReceived("AT+ZAIP=0"), 1u);
    EXPECT_EQ(CountReceived("AT+CPBS=\"SM\""), 1u);
    EXPECT_EQ(CountReceived("AT+CPBR="), 250u);
    std::vector<std::string> lines = Received();
    auto firstRead = std::find(lines.begin(), lines.end(), "AT+CPBR=1");
    ASSERT_NE(firstRead, lines.end());
    EXPECT_EQ(lines.back(), "AT+CPBR=250");

    std::vector<std::string> events = recorder.log.Events();
    // One progress event per visited index, 250 in all, numbered from 0 while card indexes start
    // at 1.
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const std::string &e) { return e.rfind("progress:", 0) == 0; }),
        250);
    // Trace: card index 1 gives progress:0 and index 2 gives progress:1; index 3 holds carol, so
    // added:0 comes at events[2], before progress:2 at events[3], which shows the add is reported
    // ahead of its own progress.
    EXPECT_EQ(events[0], "progress:0/250");
    EXPECT_EQ(events[2], "added:0");
    EXPECT_EQ(events[3], "progress:2/250");
    EXPECT_EQ(events.back(), "progress:249/250");

    int res = -1;
    card->ClearReceived();
    // A loaded phonebook answers a second Load with success and sends nothing.
    EXPECT_EQ(ruim->Load(nullptr, &res), kDMResultOk) << "loaded once";
    EXPECT_EQ(Received().size(), 0u);
}

TEST_F(PhonebookTest, RangeOfOneIndexIsRefused)
{
    // A range with first and last index equal is refused as a phonebook.
    Control("pb range ME 1 1");
    IPhonebookService *service = OpenPhonebooks();
    ASSERT_NE(service, nullptr);
    IPhonebook *device = service->GetMEPhonebook();
    int res = -1;
    // The failed load leaves the phonebook unloaded with capacity 0, and Add then fails without
    // touching the card.
    EXPECT_EQ(device->Load(nullptr, &res), kDMResultFailed);
    EXPECT_EQ(res, kDMResultFailed);
    EXPECT_FALSE(device->IsLoaded());
    EXPECT_EQ(device->GetCapacity(), 0);
    TPBEntry entry = Entry("x", "1");
    bool exists = true;
    EXPECT_FALSE(device->Add(&entry, &exists));

    // Widening the range to 1..5 lets the same object load, giving capacity 5.
    Control("pb range ME 1 5");
    EXPECT_EQ(device->Load(nullptr, &res), kDMResultOk) << "a failed load may be tried again";
    EXPECT_EQ(device->GetCapacity(), 5);
}

TEST_F(PhonebookTest, AddTakesTheFirstFreeIndexAndKnowsEqualEntries)
{
    Control("pb add SM 1 13800000001 alice");
    Control("pb add SM 2 13800000002 bob");
    Control("pb add SM 4 13800000004 dave");
    IPhonebook *ruim = OpenPhonebooks()->GetRUIMPhonebook();
    Load(ruim);
    Recorder recorder;
    ruim->AddObserver(&recorder);

    // Indexes 1, 2 and 4 are taken, so carol goes to index 3, the lowest free one.
    TPBEntry carol = Entry("carol", "13800000003");
    bool exists = true;
    EXPECT_TRUE(ruim->Add(&carol, &exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(Storage("SM").entries.at(3), (cardsim::PhonebookEntry{"13800000003", "carol"}));
    // The new entry is appended at position 3, after dave, not placed by card index.
    ASSERT_EQ(ruim->GetCount(), 4);
    EXPECT_EQ(ruim->GetItem(3)->cardIndex, 3);
    EXPECT_EQ(ruim->GetItem(3)->name, "carol");
    EXPECT_EQ(recorder.log.Events(), std::vector<std::string>{"added:3"});

    const size_t writes = CountReceived("AT+CPBW=");
    // An entry equal in name and number to a cached one counts as added: true, exists set, no
    // write sent.
    TPBEntry bob = Entry("bob", "13800000002");
    EXPECT_TRUE(ruim->Add(&bob, &exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(CountReceived("AT+CPBW="), writes) << "nothing written";
    EXPECT_EQ(ruim->Find(&bob), 1);
    EXPECT_EQ(ruim->GetCount(), 4);

    // With 1 to 4 now taken, erin gets index 5 and lands at position 4.
    TPBEntry erin = Entry("erin", "13800000005");
    EXPECT_TRUE(ruim->Add(&erin, &exists));
    EXPECT_EQ(ruim->GetItem(4)->cardIndex, 5);
}

TEST_F(PhonebookTest, DeleteWritesAnEmptyEntryAndFreesTheIndex)
{
    Control("pb add SM 1 13800000001 alice");
    Control("pb add SM 2 13800000002 bob");
    IPhonebook *ruim = OpenPhonebooks()->GetRUIMPhonebook();
    Load(ruim);
    Recorder recorder;
    ruim->AddObserver(&recorder);
    card->ClearReceived();
    EXPECT_TRUE(ruim->Delete(0));
    // Delete writes an empty name and number with type 145 at the entry's card index, here 1.
    EXPECT_EQ(CountReceived("AT+CPBW=1,\"\",145,"), 1u);
    EXPECT_EQ(Storage("SM").entries.count(1), 0u);
    EXPECT_EQ(Names(ruim), std::vector<std::string>{"bob"});
    EXPECT_EQ(recorder.log.Events(), std::vector<std::string>{"deleted:0"});
    // Only one entry is left, so position 1 is out of range.
    EXPECT_FALSE(ruim->Delete(1));

    TPBEntry carol = Entry("carol", "13800000003");
    bool exists = false;
    // Index 1, freed above, is again the lowest free one; carol is appended at position 1 after
    // bob.
    EXPECT_TRUE(ruim->Add(&carol, &exists));
    EXPECT_EQ(ruim->GetItem(1)->cardIndex, 1) << "the freed index is the first free one";
    // Once removed, the observer hears nothing more: the log keeps just deleted:0 and added:1.
    ruim->RemoveObserver(&recorder);
    EXPECT_TRUE(ruim->Delete(0));
    EXPECT_EQ(recorder.log.Events().size(), 2u);
}

TEST_F(PhonebookTest, ModifyChangesCardAndCacheTogether)
{
    Control("pb add SM 7 13800000007 gina");
    IPhonebook *ruim = OpenPhonebooks()->GetRUIMPhonebook();
    Load(ruim);
    Recorder recorder;
    ruim->AddObserver(&recorder);
    TPBEntry update = Entry("gina2", "13900000007");
    // Modify rewrites the same card index, 7, and changes the cached entry in place.
    EXPECT_TRUE(ruim->Modify(0, &update));
    EXPECT_EQ(Storage("SM").entries.at(7), (cardsim::PhonebookEntry{"13900000007", "gina2"}));
    EXPECT_EQ(ruim->GetItem(0)->name, "gina2");
    EXPECT_EQ(ruim->GetItem(0)->number, "13900000007");
    EXPECT_EQ(ruim->GetItem(0)->cardIndex, 7);
    EXPECT_EQ(recorder.log.Events(), std::vector<std::string>{"changed:0"});
    // Position 1 is beyond the single entry, and a null entry is refused.
    EXPECT_FALSE(ruim->Modify(1, &update));
    EXPECT_FALSE(ruim->Modify(0, nullptr));
}

TEST_F(PhonebookTest, FailedWritesChangeNeitherCardMapNorCache)
{
    IPhonebookService *service = OpenPhonebooks();
    ASSERT_NE(service, nullptr);
    IPhonebook *emergency = service->GetENPhonebook();
    // The emergency phonebook comes loaded with four names in a capacity of 10.
    Load(emergency);
    EXPECT_EQ(emergency->GetCapacity(), 10);
    EXPECT_EQ(Names(emergency), (std::vector<std::string>{"Police", "Fire", "Ambulance", "Emergency"}));
    Recorder recorder;
    emergency->AddObserver(&recorder);

    // The card keeps its emergency numbers read-only.
    TPBEntry entry = Entry("Coast", "118");
    bool exists = true;
    EXPECT_FALSE(emergency->Add(&entry, &exists));
    EXPECT_FALSE(emergency->Modify(0, &entry));
    EXPECT_FALSE(emergency->Delete(1));
    // After the refused writes, the cache and its entries are as loaded and no observer call was
    // made.
    EXPECT_EQ(Names(emergency), (std::vector<std::string>{"Police", "Fire", "Ambulance", "Emergency"}));
    EXPECT_EQ(emergency->GetItem(1)->number, "119");
    EXPECT_TRUE(recorder.log.Events().empty());

    // Texts longer than the card's entry are refused rather than cut.
    IPhonebook *ruim = service->GetRUIMPhonebook();
    Load(ruim);
    card->ClearReceived();
    // The limits are 16 characters of name and 32 of number; one more of either is refused before
    // any write goes out.
    TPBEntry longName = Entry(std::string(17, 'n'), "1");
    TPBEntry longNumber = Entry("n", std::string(33, '1'));
    EXPECT_FALSE(ruim->Add(&longName, &exists));
    EXPECT_FALSE(ruim->Add(&longNumber, &exists));
    EXPECT_EQ(CountReceived("AT+CPBW="), 0u);
    EXPECT_EQ(ruim->GetCount(), 0);
    // Texts exactly at the limits are kept whole, at index 1, the first free one of the empty
    // phonebook.
    TPBEntry longest = Entry(std::string(16, 'n'), std::string(32, '1'));
    EXPECT_TRUE(ruim->Add(&longest, &exists));
    EXPECT_EQ(Storage("SM").entries.at(1), (cardsim::PhonebookEntry{std::string(32, '1'), std::string(16, 'n')}));
}

TEST_F(PhonebookTest, FindAndToggleSortByName)
{
    Control("pb add ME 1 1 alice");
    Control("pb add ME 2 2 al");
    Control("pb add ME 3 3 bob");
    Control("pb add ME 4 4 Carl");
    IPhonebook *device = OpenPhonebooks()->GetMEPhonebook();
    Load(device);
    TPBEntry bob = Entry("bob", "3");
    TPBEntry other = Entry("bob", "4");
    // Find matches on name and number together; bob with number 4 matches nothing and gives the
    // count, 4.
    EXPECT_EQ(device->Find(&bob), 2);
    EXPECT_EQ(device->Find(&other), 4) << "none: the count";
    // The first toggle sorts names descending by byte value, so uppercase "Carl" comes last; the
    // second sorts ascending, putting it first; the third descends again.
    device->ToggleSort();
    EXPECT_EQ(Names(device), (std::vector<std::string>{"bob", "alice", "al", "Carl"}));
    EXPECT_EQ(device->Find(&bob), 0);
    device->ToggleSort();
    EXPECT_EQ(Names(device), (std::vector<std::string>{"Carl", "al", "alice", "bob"}));
    device->ToggleSort();
    EXPECT_EQ(Names(device).front(), "bob");
    device->Reserved12(1, 2);
    // The call with 1 and 2 leaves the count at 4.
    EXPECT_EQ(device->GetCount(), 4);
}

TEST_F(PhonebookTest, CommandInterface)
{
    Control("pb add ME 9 13800000009 ivy");
    IPhonebookService *service = OpenPhonebooks();
    ASSERT_NE(service, nullptr);
    IPhonebookAPI *api = service->GetPhonebookAPI();
    int res = -1;
    EXPECT_EQ(api->EnablePhonebook(true, &res), kDMResultOk);
    EXPECT_EQ(api->SelectPB(kPBStorageDevice, &res), kDMResultOk);
    EXPECT_EQ(CountReceived("AT+CPBS=\"ME\""), 1u);
    // The device storage spans indexes 1 to 100 with 32-character numbers and 16-character names.
    TPBCapacity capacity{};
    EXPECT_EQ(api->GetPBCapacity(&capacity, &res), kDMResultOk);
    EXPECT_EQ(capacity.firstIndex, 1);
    EXPECT_EQ(capacity.lastIndex, 100);
    EXPECT_EQ(capacity.maxNumberLength, 32);
    EXPECT_EQ(capacity.maxNameLength, 16);

    TPBEntry *entry = api->NewPBItem();
    ASSERT_NE(entry, nullptr);
    // A new item carries kNewPBItemIndex, and ReadPBItem fills name and number but leaves that
    // index as it is.
    EXPECT_EQ(entry->cardIndex, kNewPBItemIndex);
    EXPECT_EQ(api->ReadPBItem(9, entry, &res), kDMResultOk);
    EXPECT_EQ(entry->name, "ivy");
    EXPECT_EQ(entry->number, "13800000009");
    EXPECT_EQ(entry->cardIndex, kNewPBItemIndex);
    entry->name = "ivy2";
    // Writes the read entry, with its changed name, to index 10 of the selected device storage.
    EXPECT_EQ(api->WritePBItem(10, entry, &res), kDMResultOk);
    EXPECT_EQ(Storage("ME").entries.at(10), (cardsim::PhonebookEntry{"13800000009", "ivy2"}));
    api->FreePBItem(entry);

    // Storage names by type: 1 "LD", 3 "MC", 5 "MT", 6 "RC", anything else "ME".
    card->ClearReceived();
    // Type 9 is none of the listed ones, so it selects "ME".
    for (int type : {1, 3, 5, 6, 9})
        EXPECT_EQ(api->SelectPB(type, &res), kDMResultOk) << type;
    EXPECT_EQ(Received(), (std::vector<std::string>{"AT+CPBS=\"LD\"", "AT+CPBS=\"MC\"", "AT+CPBS=\"MT\"",
                                                    "AT+CPBS=\"RC\"", "AT+CPBS=\"ME\""}));

    IPhonebook *device = service->GetMEPhonebook();
    Load(device);
    // FreePBItem leaves an entry owned by the phonebook alone; it stays readable afterwards.
    api->FreePBItem(device->GetItem(0)); // the phonebook's entry: not freed
    EXPECT_EQ(device->GetItem(0)->name, "ivy");
}
