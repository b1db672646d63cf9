// A phonebook session for tests: the phonebook commands of a service the
// test opened or of a fake (or none), an online lock and an R-UIM the test switches, and
// a record of the messages posted to the main window.
#pragma once

#include "DevService.h"
#include "card/contacts/PhonebookSession.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace contacts_testing {

class TestSession : public carddash::contacts::IPhonebookSession {
public:
    IPhonebookAPI *PhonebookAPI() override
    {
        if (api) return api;
        if (!service) return nullptr;
        IPhonebookService *phonebooks = service->GetPhonebookService();
        return phonebooks ? phonebooks->GetPhonebookAPI() : nullptr;
    }
    bool IsOnlineLocked() override { return online; }
    bool HasRuim() override { return ruim; }
    void Post(carddash::DashEvent event) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_posted.push_back(carddash::EventNumber(event));
    }
    std::recursive_mutex &CardLock() override { return m_cardLock; }
    void OnCardPhonebookLoaded(const std::string &storage, bool loaded) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_loaded[storage] = loaded;
    }

    size_t PostedCount(uint32_t message) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::count(m_posted.begin(), m_posted.end(), message);
    }
    bool LoadedReported(const std::string &storage, bool &loaded) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_loaded.find(storage);
        if (it == m_loaded.end()) return false;
        loaded = it->second;
        return true;
    }

    IDMService *service = nullptr; // its phonebook commands, unless api is set
    IPhonebookAPI *api = nullptr;
    std::atomic<bool> online{false};
    std::atomic<bool> ruim{true};

private:
    mutable std::mutex m_lock;
    std::recursive_mutex m_cardLock;
    std::vector<uint32_t> m_posted;
    std::map<std::string, bool> m_loaded;
};

} // namespace contacts_testing
