// Test fixture for the phonebook workflows end to end: a simulated card
// (small storages so that loads are quick), the real service library
// loaded from the build's bin folder and opened on the card's interface-1
// port, a session over it, the four stores, and scripted user answers.
#pragma once

#include "DevService.h"
#include "card/contacts/PhonebookWorkflows.h"
#include "card_testing/ScriptedPrompts.h"
#include "cardsim_testing/StartedCard.h"
#include "contacts_testing/TestSession.h"
#include "devservice_testing/LoadedService.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace contacts_testing {

// The phonebook window's list as the workers change it.
class RecordingContactList : public carddash::contacts::IContactListView {
public:
    void UpdateItem(int index) override
    {
        // Workers call this from other threads, so every access to the log takes m_lock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back("update " + std::to_string(index));
    }
    void DeleteRow(int index) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back("delete " + std::to_string(index));
    }
    // Returns a copy, so the caller can inspect it without holding the lock.
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

class CardWorkflowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_STARTED(card);
        // Needs the started card for its interface-1 port path; on failure the loader's last error
        // is shown.
        ASSERT_TRUE(loaded.Open(card.PortPath(cardsim::Port::Interface1))) << loaded.LastError();
        service = loaded.service;
        // The session's api stays null, so it reaches the card through the service's phonebook
        // API.
        session.service = service;
        // Empty match rules replace the defaults for name lookups.
        set.SetMatchRules(&noRules);
        // Keeps the PC store's file inside the temporary environment.
        set.PC().SetAutoSaveFile(env.root + "/Phonebook.txt");
    }
    void TearDown() override
    {
        loaded.Close();
        service = nullptr;
    }

    // The card's entries of a storage as "index:number:name" (name in UTF-8).
    std::vector<std::string> CardEntries(const std::string &storage)
    {
        std::vector<std::string> out;
        // A snapshot of the card; at() throws if the storage does not exist.
        const cardsim::CardState state = card->State();
        for (const auto &[index, entry] : state.phonebook.storages.at(storage).entries)
            out.push_back(std::to_string(index) + ":" + entry.number + ":" + entry.NameUtf8());
        return out;
    }
    void CardEntry(const std::string &storage, int index, const std::string &number, const std::string &utf8Name)
    {
        ASSERT_TRUE(card->SetPhonebookEntry(storage, index, cardsim::PhonebookEntry::FromUtf8(number, utf8Name)));
    }
    // Counts AT+CPBW commands received on interface 1, that is, the phonebook writes that reached
    // the card.
    size_t CardWrites() const { return card.CountReceived(cardsim::Port::Interface1, "AT+CPBW"); }
    carddash::ContactDetail Detail(const std::string &name, const std::string &mobile, const std::string &home = {},
                                   const std::string &office = {}, const std::string &email = {},
                                   const std::string &remark = {})
    {
        carddash::ContactDetail detail;
        detail.name = name;
        detail.mobile = mobile;
        detail.home = home;
        detail.office = office;
        detail.email = email;
        detail.remark = remark;
        return detail;
    }

    platform_testing::TempEnvironment env;
    cardsim_testing::StartedCard card{[](cardsim::Options &options) {
        auto &storages = options.state.phonebook.storages;
        // Ranges end at 12 and 10, so a full load takes few reads.
        storages["ME"].last = 12;
        storages["SM"].last = 10;
    }};
    devservice_testing::LoadedService loaded;
    IDMService *service = nullptr;

    TestSession session;
    card_testing::ScriptedMessagePrompt message;
    card_testing::ScriptedDeleteConfirmation confirm;
    card_testing::ScriptedProgressRunner progress;
    card_testing::ScriptedContactDetailDialog detail;
    card_testing::ScriptedDestinationDialog destination;
    carddash::contacts::CPBMatchRules noRules;
    // Declared after session and progress, which it uses, so both are built before it and
    // destroyed after it; flows in turn follows set.
    carddash::contacts::CPhonebookSet set{session, &progress};
    carddash::contacts::CPhonebookWorkflows flows{set, {message, confirm, progress, detail, destination}};
    RecordingContactList list;
};

} // namespace contacts_testing
