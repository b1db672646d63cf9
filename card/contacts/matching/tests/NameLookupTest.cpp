// The name of a number over the four stores: store order first, then the
// three passes, then contact order; the index against a literal walk.
#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"
#include "card/contacts/PhonebookSet.h"
#include "card/contacts/PhonebookWorkers.h"
#include "card_testing/ScriptedPrompts.h"
#include "contacts_testing/TestSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace carddash::contacts;

namespace {

// SetUp installs an empty rule set, so until a test sets rules, lookups rely on equal numbers, the
// last-ten check and the tail test.
struct LookupFixture : ::testing::Test {
    contacts_testing::TestSession session;
    CPhonebookSet set{session};
    CPBMatchRules noRules;

    void SetUp() override { set.SetMatchRules(&noRules); }
    // Reloads a card store with the given name and number pairs, indexed from 1 in list order.
    void Card(CPhonebookEmbed &store, std::initializer_list<std::pair<const char *, const char *>> entries)
    {
        store.BeginLoad(1, 250);
        int index = 1;
        for (auto [name, number] : entries)
            store.AppendLoaded(name, number, index++);
    }
};

TEST_F(LookupFixture, StoresAnswerInOrderAndEachStoreTriesItsPassesFirst)
{
    const std::string n = "13912345678";
    // n has eleven characters and ends "0086"+n, so the PC store answers by the tail test ahead of
    // the data card's equal number.
    set.PC().Add(TPhoneBookItemEx("pc-tail", "0086" + n));
    set.PC().Add(TPhoneBookItemEx("pc-home", "", "01055501234"));
    set.PC().Add(TPhoneBookItemEx("pc-office", "", "", "2223334444"));
    // Both the data card and the emergency store hold "110", and the data card comes first.
    Card(set.Device(), {{"me-exact", n.c_str()}, {"me-short", "110"}});
    Card(set.Emergency(), {{"Police", "110"}});
    Card(set.Ruim(), {{"ruim", "555"}, {"", "777"}});
    struct Case {
        const char *label;
        std::string number, name;
    } cases[] = {
        // A tail match in the PC store beats an equal number on the card.
        {"PC before the data card", n, "pc-tail"},
        {"home numbers of PC contacts count", "01055501234", "pc-home"},
        {"office numbers of PC contacts count", "2223334444", "pc-office"},
        {"the data card before its emergency numbers", "110", "me-short"},
        {"the R-UIM last", "555", "ruim"},
        {"an empty name is an answer", "777", ""},
        {"unknown", "999", carddash::GetText(kTextUnknownName)},
        {"empty number", "", carddash::GetText(kTextUnknownName)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(set.GetNameByNumber(c.number), c.name) << c.label;
}

TEST_F(LookupFixture, WithinAStoreAnEqualNumberBeatsRulesAndRulesBeatTheTail)
{
    const std::string n = "13912345678";
    set.PC().Add(TPhoneBookItemEx("tail", "+86" + n));
    set.PC().Add(TPhoneBookItemEx("rule", "0" + n));
    // The equal number wins pass 1 although it is the last entry in the store.
    set.PC().Add(TPhoneBookItemEx("exact", n));
    EXPECT_EQ(set.GetNameByNumber(n), "exact");
    // Without rules, "tail" and "rule" both pass the tail test, and "tail" is earlier in the
    // store.
    set.PC().Delete(2);
    // Without rules only the tail brings the others together, in store order.
    EXPECT_EQ(set.GetNameByNumber(n), "tail");
    // Prefix "0" with an eleven-x body turns "0"+n into n, so pass 2 beats "tail"'s pass 3 despite
    // the later position.
    CPBMatchRules rules({"0xxxxxxxxxxx"});
    set.SetMatchRules(&rules);
    EXPECT_EQ(set.GetNameByNumber(n), "rule");
    // The last 10 characters of pass 2 also match where the tail test
    // does not (the number occurs earlier in the contact's too).
    set.SetMatchRules(&noRules);
    // The last ten of "121212121212" equal the probe, while the tail test fails on its first
    // occurrence at 0.
    set.PC().Add(TPhoneBookItemEx("last ten", "121212121212"));
    EXPECT_EQ(set.GetNameByNumber("1212121212"), "last ten");
    EXPECT_FALSE(IsTailMatch("1212121212", "121212121212"));
}

TEST_F(LookupFixture, AnswersFollowChangesOfTheStores)
{
    set.PC().Add(TPhoneBookItemEx("b", "100"));
    set.PC().Add(TPhoneBookItemEx("a", "100"));
    EXPECT_EQ(set.GetNameByNumber("100"), "b");
    // Each change gives the store a new revision, so the next lookup rebuilds the index and sees
    // the new order.
    set.PC().Sort(true);
    EXPECT_EQ(set.GetNameByNumber("100"), "a");
    set.PC().Edit(TPhoneBookItemEx("a", "200"), 0);
    EXPECT_EQ(set.GetNameByNumber("100"), "b");
    Card(set.Device(), {{"card", "300"}});
    EXPECT_EQ(set.GetNameByNumber("300"), "card");
    // Reloading the data card empties it, so "300" becomes unknown.
    set.Device().BeginLoad(1, 10);
    EXPECT_EQ(set.GetNameByNumber("300"), carddash::GetText(kTextUnknownName));
}

TEST_F(LookupFixture, LookupsOnAnotherThreadSeeEachChangeWholeWhileAWorkerDeletes)
{
    // The window thread's lookups go on while a worker changes the store
    // (the progress dialog pumps messages); each answer is a whole one.
    for (int i = 0; i < 400; ++i)
        set.PC().Add(TPhoneBookItemEx("n" + std::to_string(i % 7), "1000" + std::to_string(i)));
    std::vector<int> rows(400);
    for (int i = 0; i < 400; ++i)
        rows[i] = i;
    card_testing::ScriptedMessagePrompt prompt;
    carddash::CProgressRunner runner;
    CThreadDelPB worker(rows, nullptr, set.PC(), prompt, session);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread lookups([&] {
        while (!done.load()) {
            for (int i = 0; i < 400; i += 37) {
                std::string name = set.GetNameByNumber("1000" + std::to_string(i));
                // Any answer other than the right name or unknown counts as bad.
                if (name != "n" + std::to_string(i % 7) && name != carddash::GetText(kTextUnknownName)) ++bad;
            }
        }
    });
    // RunModal returns once the worker has deleted every row, and only then is the lookup thread
    // stopped.
    runner.RunModal(worker, true);
    done = true;
    lookups.join();
    EXPECT_EQ(worker.Deleted(), 400);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(set.GetNameByNumber("10000"), carddash::GetText(kTextUnknownName));
}

// The lookup as a walk over every contact, three times per store.
bool WalkLookup(CPhonebookSet &set, const CPBMatchRules &rules, const std::string &number, std::string &name)
{
    if (number.empty()) return false;
    for (CPhonebook *store : set.Stores()) {
        for (int pass = 1; pass <= 3; ++pass) {
            for (int i = 0; i < store->GetCount(); ++i) {
                const TPhoneBookItem *record = store->GetAt(i);
                const TPhoneBookItemEx *contact = AsContact(record);
                const std::string *numbers[] = {&record->mobile, contact ? &contact->home : nullptr,
                                                contact ? &contact->office : nullptr};
                for (const std::string *value : numbers) {
                    // Empty numbers are not skipped here, yet no pass can match them against a
                    // non-empty probe.
                    if (!value) continue;
                    bool match = pass == 1   ? number == *value
                                 : pass == 2 ? rules.MatchByRules(number, *value)
                                             : IsTailMatch(number, *value);
                    if (match) {
                        name = record->name;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

TEST_F(LookupFixture, TheIndexAnswersAsTheWalkOverEveryContact)
{
    // The fixed seed makes every run draw the same numbers.
    std::mt19937 random(20240601);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Several prefixes belong to the rules, so rule keys get built and probed. The empty string
    // appears twice to make unprefixed numbers more common.
    const char *prefixes[] = {"", "", "+86", "0", "86", "1"};
    auto number = [&] {
        std::string text = prefixes[pick(6)];
        int length = 1 + pick(14);
        for (int i = 0; i < length; ++i)
            text += "12aA"[pick(10) == 0 ? 2 + pick(2) : pick(2)];
        // About one number in twelve is empty.
        return pick(12) == 0 ? std::string() : text;
    };
    // "xxxx" has no prefix, so Build adds no rule keys for it and its matches come through exact
    // keys. "86xx1x" adds a fixed body character.
    CPBMatchRules rules({"+86xxxxxxxxxx", "0xxxxxx", "86xx1x", "1x2xxxxxxxxx", "xxxx"});
    for (const CPBMatchRules *ruleSet : {&noRules, &rules}) {
        set.SetMatchRules(ruleSet);
        for (int round = 0; round < 20; ++round) {
            // Each round reloads the PC store from a path that does not exist before adding 60 new
            // contacts.
            set.PC().Load("/nonexistent/Phonebook.txt");
            set.PC().SetAutoSaveFile("");
            for (int i = 0; i < 60; ++i)
                set.PC().Add(TPhoneBookItemEx("pc" + std::to_string(i), number(), number(), number()));
            for (CPhonebookEmbed *card : {&set.Device(), &set.Emergency(), &set.Ruim()}) {
                card->BeginLoad(1, 100);
                for (int i = 0; i < 20; ++i)
                    card->AppendLoaded(card->Storage() + std::to_string(i), number(), i + 1);
            }
            for (int q = 0; q < 200; ++q) {
                std::string probe = number();
                // Every third non-empty probe becomes a suffix of a PC contact's mobile, from the
                // whole number down to the empty string, to reach tail and rule matches.
                if (q % 3 == 0 && !probe.empty()) {
                    // Parts of stored numbers find the tails and the rules.
                    const TPhoneBookItem *record = set.PC().GetAt(pick(60));
                    probe = record->mobile.substr(pick(static_cast<int>(record->mobile.size()) + 1));
                }
                std::string expected, actual;
                bool walkFound = WalkLookup(set, *ruleSet, probe, expected);
                bool indexFound = set.FindNameByNumber(probe, actual);
                // ASSERT stops at the first probe where the index and the walk disagree and prints
                // it.
                ASSERT_EQ(indexFound, walkFound) << "number " << probe << " round " << round;
                if (walkFound) {
                    ASSERT_EQ(actual, expected) << "number " << probe << " round " << round;
                }
            }
        }
    }
}

} // namespace
