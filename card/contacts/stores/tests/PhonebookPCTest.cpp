// The PC phonebook: duplicate rules, finding, sorting, and its file kept
// up to date after every change.
#include "card/contacts/Phonebook.h"

#include "platform/FileUtil.h"
#include "platform/UserFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace carddash::contacts;

namespace {

// All six fields non-empty; only the name varies.
TPhoneBookItemEx Full(const std::string &name)
{
    return TPhoneBookItemEx(name, "13900000001", "0101", "0202", "a@b.c", "note");
}

TEST(PhonebookPC, CheckDuplicateComparesNonEmptyFieldsOnly)
{
    // Identical needs all six fields equal and non-empty, so two empty emails lower the result to
    // partly. Any one equal non-empty field, the name included, gives partly, and names compare
    // case-sensitively.
    struct Case {
        const char *label;
        TPhoneBookItemEx existing, probe;
        int expected;
    } cases[] = {
        {"all six equal and non-empty", Full("Wang"), Full("Wang"), kDuplicateIdentical},
        {"all equal but both emails empty", TPhoneBookItemEx("Wang", "1", "2", "3", "", "r"),
         TPhoneBookItemEx("Wang", "1", "2", "3", "", "r"), kDuplicatePartly},
        {"same name only", TPhoneBookItemEx("Wang", "1"), TPhoneBookItemEx("Wang", "9"), kDuplicatePartly},
        {"same office under another name", TPhoneBookItemEx("Li", "1", "", "555"),
         TPhoneBookItemEx("Wang", "2", "", "555"), kDuplicatePartly},
        {"empty fields on both sides do not count", TPhoneBookItemEx("Li", "1"), TPhoneBookItemEx("Wang", "2"),
         kDuplicateNone},
        {"name case counts", TPhoneBookItemEx("wang", "1"), TPhoneBookItemEx("Wang", "2"), kDuplicateNone},
    };
    for (const Case &c : cases) {
        // A fresh store per case holds only the existing contact.
        CPhonebookPC store;
        store.Add(c.existing);
        EXPECT_EQ(store.CheckDuplicate(c.probe), c.expected) << c.label;
    }
    // An identical contact further down wins over a partial one before it.
    CPhonebookPC store;
    store.Add(TPhoneBookItemEx("Wang", "1"));
    store.Add(Full("Wang"));
    EXPECT_EQ(store.CheckDuplicate(Full("Wang")), kDuplicateIdentical);
}

TEST(PhonebookPC, FindExactTakesNameAndMobileOtherwiseEitherWithTheExtraFields)
{
    CPhonebookPC store;
    store.Add(TPhoneBookItemEx("A", "1", "h", "o", "e", "r"));
    store.Add(TPhoneBookItemEx("B", "2"));
    struct Case {
        const char *label;
        TPhoneBookItemEx probe;
        bool exact;
        int expected;
    } cases[] = {
        {"exact match", TPhoneBookItemEx("B", "2", "x"), true, 1},
        {"exact needs both", TPhoneBookItemEx("B", "1"), true, -1},
        {"loose by name with equal extras", TPhoneBookItemEx("A", "9", "h", "o", "e", "r"), false, 0},
        {"loose by mobile, extras differ", TPhoneBookItemEx("Z", "1", "h", "o", "e", "other"), false, -1},
        {"loose by mobile of the empty-extras contact", TPhoneBookItemEx("Z", "2"), false, 1},
    };
    for (const Case &c : cases) {
        // Preset to 99 so that a miss is seen to set it to -1.
        int index = 99;
        EXPECT_EQ(store.Find(c.probe, &index, c.exact), c.expected >= 0) << c.label;
        EXPECT_EQ(index, c.expected) << c.label;
    }
    // A plain record leaves the extra fields out of a loose search.
    int index = -1;
    EXPECT_TRUE(store.Find(TPhoneBookItem("A", "9"), &index, false));
    EXPECT_EQ(index, 0);
}

TEST(PhonebookPC, SortsByNameInByteOrder)
{
    CPhonebookPC store;
    for (const char *name : {"b", "\xCD\xF5", "B", "ba", "a"})
        store.Add(TPhoneBookItem(name, "1"));
    auto names = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < store.GetCount(); ++i)
            out.push_back(store.GetAt(i)->name);
        return out;
    };
    store.Sort(true);
    // Byte order puts capitals before lower case, a prefix before its longer form ("b" before
    // "ba"), and the name starting with a high byte last.
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "a", "b", "ba", "\xCD\xF5"}));
    store.Sort(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"\xCD\xF5", "ba", "b", "a", "B"}));
    // Reports capacity 9999 while holding five contacts.
    EXPECT_EQ(store.GetCapacity(), 9999);
}

struct PhonebookFileFixture : ::testing::Test {
    std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pbXXXXXX").string();
        // mkdtemp replaces the XXXXXX in the pattern's buffer and returns that buffer.
        return std::string(mkdtemp(pattern.data()));
    }();
    std::string path = dir + "/Phonebook.txt";
    // Removes the whole folder, including any side files a test leaves behind.
    ~PhonebookFileFixture() override { std::filesystem::remove_all(dir); }
    // Parses the file on its own, apart from the store that wrote it.
    ContactList FileContacts() const
    {
        std::string content;
        platform::ReadWholeFile(path, content);
        return ParsePhonebookFile(content);
    }
};

TEST_F(PhonebookFileFixture, EveryChangeReachesTheFileAtOnce)
{
    CPhonebookPC store;
    // A failed Load still leaves this path as the autosave target; the adds below write to it.
    EXPECT_FALSE(store.Load(path)); // no file yet: empty store
    EXPECT_EQ(store.GetCount(), 0);
    store.Add(TPhoneBookItemEx("A", "1"));
    // A remark with CR LF survives the round trip through the file.
    store.Add(TPhoneBookItemEx("B", "2", "", "", "", "two\r\nlines"));
    ASSERT_EQ(FileContacts().size(), 2u);
    EXPECT_EQ(FileContacts()[1]->remark, "two\r\nlines");
    store.Edit(TPhoneBookItemEx("A2", "11"), 0);
    EXPECT_EQ(FileContacts()[0]->name, "A2");
    store.Delete(1);
    EXPECT_EQ(FileContacts().size(), 1u);
    store.Add(TPhoneBookItemEx("0", "3"));
    // A sort is also a change, so the file takes the new order.
    store.Sort(true);
    EXPECT_EQ(FileContacts()[0]->name, "0");

    CPhonebookPC reloaded;
    EXPECT_TRUE(reloaded.Load(path));
    ASSERT_EQ(reloaded.GetCount(), 2);
    // After sorting, "0" comes before "A2", so the edited contact is at position 1.
    EXPECT_EQ(*reloaded.Contact(1), TPhoneBookItemEx("A2", "11"));
    // Only the phonebook file is left in the folder (no temporary files).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(PhonebookFileFixture, ABatchWritesOnceAtItsEnd)
{
    CPhonebookPC store;
    store.Load(path);
    store.Add(TPhoneBookItemEx("A", "1"));
    {
        // Nested batches hold back every write until the outermost batch ends.
        CPhonebookBatch batch(store);
        store.Add(TPhoneBookItemEx("B", "2"));
        {
            CPhonebookBatch inner(store);
            // Removes A, leaving B in the store.
            store.Delete(0);
        }
        EXPECT_EQ(FileContacts().size(), 1u); // still the state before the batch
        EXPECT_EQ(FileContacts()[0]->name, "A");
    }
    ASSERT_EQ(FileContacts().size(), 1u);
    EXPECT_EQ(FileContacts()[0]->name, "B");
}

TEST_F(PhonebookFileFixture, AFailedWriteIsReportedAndRetriedAtTheNextChange)
{
    CPhonebookPC store;
    store.SetAutoSaveFile(dir + "/missing/Phonebook.txt");
    store.Add(TPhoneBookItemEx("A", "1"));
    // The folder does not exist, so the write fails, and LastAutoSaveOk reports it.
    EXPECT_FALSE(store.LastAutoSaveOk());
    std::filesystem::create_directory(dir + "/missing");
    // The next change writes both contacts, not just the new one.
    store.Add(TPhoneBookItemEx("B", "2"));
    EXPECT_TRUE(store.LastAutoSaveOk());
    std::string content;
    EXPECT_TRUE(platform::ReadWholeFile(dir + "/missing/Phonebook.txt", content));
    EXPECT_EQ(ParsePhonebookFile(content).size(), 2u);
}

TEST_F(PhonebookFileFixture, AFailedWriteIsToldOnceAndSavedWhenTheProgramEnds)
{
    // Drains older notices so that only this test's notices are counted.
    platform::TakeUserFileNotices();
    CPhonebookPC store;
    store.SetAutoSaveFile(dir + "/missing/Phonebook.txt");
    store.Add(TPhoneBookItemEx("A", "1"));
    store.Add(TPhoneBookItemEx("B", "2"));
    // Two failed writes raise a single notice.
    EXPECT_EQ(platform::TakeUserFileNotices().size(), 1u);
    std::filesystem::create_directory(dir + "/missing");
    // Writes the pending content; the file is readable and writable by its owner only.
    platform::SaveAllUserFiles();
    EXPECT_TRUE(store.LastAutoSaveOk());
    std::string content;
    EXPECT_TRUE(platform::ReadWholeFile(dir + "/missing/Phonebook.txt", content));
    EXPECT_EQ(ParsePhonebookFile(content).size(), 2u);
    struct stat info {};
    stat((dir + "/missing/Phonebook.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PhonebookFileFixture, ADamagedOrUnreadableFileIsKeptAsideBeforeItIsReplaced)
{
    platform::TakeUserFileNotices();
    const std::string damaged = "\xEF\xBB\xBF"
                                "1\r\nName:A\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n"
                                "Name:B\r\nMobile:2\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n";
    std::ofstream(path, std::ios::binary) << damaged;
    CPhonebookPC store;
    EXPECT_TRUE(store.Load(path));
    // The count line says 1 but two records follow, and both are loaded.
    EXPECT_EQ(store.GetCount(), 2); // the count line hides nothing
    std::vector<std::filesystem::path> aside;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("Phonebook.txt.unreadable-", 0) == 0) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    platform::ReadWholeFile(aside[0].string(), kept);
    // The side file keeps the original bytes unchanged.
    EXPECT_EQ(kept, damaged);
    EXPECT_EQ(platform::TakeUserFileNotices().size(), 1u);

    // A folder where the file should be cannot be read: it is moved aside,
    // not taken for a missing file and written over.
    std::filesystem::remove(path);
    // With a folder at the path, Load fails. The one-contact file afterwards shows the path was
    // cleared and written, with one notice raised.
    std::filesystem::create_directories(path + "/inside");
    CPhonebookPC other;
    EXPECT_FALSE(other.Load(path));
    other.Add(TPhoneBookItemEx("C", "3"));
    EXPECT_EQ(FileContacts().size(), 1u);
    EXPECT_EQ(platform::TakeUserFileNotices().size(), 1u);
}

} // namespace
