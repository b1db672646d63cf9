// The phonebook workflows through the real device session on the simulated
// card: the card's phonebook loaded and reported to the session, a new, an
// edited and deleted contacts on the card, and a copy to the card whose
// name is cut at 16 bytes; the names the message workflows show follow.
#include "SessionFixture.h"

#include "card/contacts/ContactNames.h"

using namespace carddash;
using namespace carddash::contacts;
using namespace sessiontest;
using Location = PhonebookLocation;

namespace {

// "王" in code page 936 and in UTF-8 (as the card tells it).
const std::string kWang = "\xCD\xF5", kWangUtf8 = "\xE7\x8E\x8B";

std::string Repeat(const std::string &text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

ContactDetail Detail(const std::string &name, const std::string &mobile)
{
    ContactDetail detail;
    detail.name = name;
    detail.mobile = mobile;
    return detail;
}

class CardPhonebook : public SessionFixture {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        auto &me = o.state.phonebook.storages["ME"];
        me.last = 8;
        me.entries[1] = cardsim::PhonebookEntry::FromUtf8("101", "Anna");
        me.entries[2] = cardsim::PhonebookEntry::FromUtf8("102", "Bo");
        me.entries[4] = cardsim::PhonebookEntry::FromUtf8("104", "Dora");
    }
    std::vector<std::string> CardEntries()
    {
        std::vector<std::string> out;
        const cardsim::CardState state = (*card)->State();
        for (const auto &[index, entry] : state.phonebook.storages.at("ME").entries)
            out.push_back(std::to_string(index) + ":" + entry.number + ":" + entry.NameUtf8());
        return out;
    }
    // The row of a name in the data card's store, -1 when none.
    int RowOf(const std::string &name)
    {
        CPhonebookEmbed &store = dashboard->set.Device();
        for (int row = 0; row < store.GetCount(); ++row)
            if (store.GetAt(row)->name == name) return row;
        return -1;
    }
};

TEST_F(CardPhonebook, LoadedThenNewEditAndDeleteReachTheCard)
{
    Dashboard &d = *dashboard;
    EXPECT_FALSE(d.set.HasRuim()) << "the session asks the card, which has none";
    d.set.Device().EnsureLoaded(true);
    ASSERT_TRUE(d.set.Device().IsLoaded());
    EXPECT_TRUE(d.phonebookSession.IsCardPhonebookLoaded(kStorageDevice));
    ASSERT_EQ(d.set.Device().GetCount(), 3);
    EXPECT_EQ(d.smsSession.GetNameByNumber("104"), "Dora") << "messages name numbers from the card's phonebook";

    // New: the first free index.
    d.detail.Answer(Detail("Cai", "103"));
    ASSERT_TRUE(d.flows.NewContact(Location::Device, nullptr));
    // Edit of Anna (row 0): a new number of her own asks nothing.
    d.detail.Answer(Detail("Anna", "1010"));
    ASSERT_TRUE(d.flows.EditContact(Location::Device, 0, nullptr));
    EXPECT_TRUE(d.prompt.Texts().empty());
    EXPECT_EQ(CardEntries(), (std::vector<std::string>{"1:1010:Anna", "2:102:Bo", "3:103:Cai", "4:104:Dora"}));

    // Delete Bo and Dora: confirmed once, gone from the card and the store.
    d.flows.DeleteContacts(Location::Device, {RowOf("Bo"), RowOf("Dora")}, nullptr);
    EXPECT_EQ(d.confirm.Asked(), 1);
    EXPECT_EQ(CardEntries(), (std::vector<std::string>{"1:1010:Anna", "3:103:Cai"}));
    EXPECT_EQ(d.set.Device().GetCount(), 2);
    EXPECT_EQ(d.smsSession.GetNameByNumber("104"), GetText(kTextUnknownName));
    // The main window heard that names changed, through the session's owner.
    EXPECT_GE(window.events.Count<events::NamesChanged>(), 3u);
}

TEST_F(CardPhonebook, ACopyToTheCardCutsTheNameAtSixteenBytes)
{
    Dashboard &d = *dashboard;
    d.set.PC().Add(TPhoneBookItemEx(Repeat(kWang, 9), "13900000009")); // 18 bytes
    d.flows.CopyContacts(Location::PC, {0});
    EXPECT_TRUE(d.destination.asked.empty()) << "without an R-UIM the data card is the only destination";
    EXPECT_EQ(CardEntries(), (std::vector<std::string>{"1:101:Anna", "2:102:Bo",
                                                       "3:13900000009:" + Repeat(kWangUtf8, 8), "4:104:Dora"}));
    EXPECT_EQ(d.prompt.Count(), 0u) << "no \"copy failed\"";
    EXPECT_GE(RowOf(Repeat(kWang, 8)), 0);
    // The PC contact answers first for its number.
    EXPECT_EQ(d.smsSession.GetNameByNumber("13900000009"), Repeat(kWang, 9));
}

} // namespace
