// Test fixture: simulated cards in a fresh folder, and a service library
// loaded the way the dashboard loads it (devservice_testing::LoadedLibrary).
#pragma once

#include "DevService.h"
#include "devservice_testing/LoadedService.h"
#include "cardsim/SimCard.h"
#include "platform/LibraryLoader.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace servicetest {

using devservice_testing::LoadedLibrary;

// A card (network time fixed) and a library. The card starts with the first
// service created on it (Open) or with Start, so that its contents can be
// set up before without announcing anything.
class ServiceTest : public ::testing::Test {
protected:
    virtual const char *LibraryName() const { return "DevService.dll"; }

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dsvcXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        card = MakeCard("card");
        ASSERT_TRUE(lib.Load(LibraryName())) << lib.library.LastError();
    }
    void TearDown() override
    {
        for (IDMService *s : services)
            lib.release(s);
        services.clear();
        lib.library.Free();
        cards.clear();
        card = nullptr;
        std::filesystem::remove_all(dir);
    }

    cardsim::SimCard *MakeCard(const std::string &name)
    {
        cardsim::Options options;
        options.runDir = dir + "/" + name;
        options.state.networkTime = "07/05/14,10:20:30";
        cards.push_back({std::make_unique<cardsim::SimCard>(options), false});
        return cards.back().card.get();
    }
    bool Start(cardsim::SimCard *c = nullptr)
    {
        for (auto &entry : cards) {
            if (entry.card.get() != (c ? c : card)) continue;
            if (!entry.started && !entry.card->Start()) {
                ADD_FAILURE() << entry.card->LastError();
                return false;
            }
            entry.started = true;
            return true;
        }
        return false;
    }
    std::string Port(cardsim::SimCard *c = nullptr) const
    {
        return (c ? c : card)->PortPath(cardsim::Port::Interface1);
    }
    // A service on the card's interface-1 port, released at tear-down.
    IDMService *Open(cardsim::SimCard *c = nullptr, int baud = 115200)
    {
        if (!Start(c)) return nullptr;
        IDMService *s = lib.create(Port(c), baud);
        if (s) services.push_back(s);
        return s;
    }
    void Release(IDMService *s)
    {
        std::erase(services, s);
        lib.release(s);
    }
    void Control(const std::string &line, cardsim::SimCard *c = nullptr)
    {
        std::string answer = (c ? c : card)->Control(line);
        ASSERT_EQ(answer.rfind("OK", 0), 0u) << line << " -> " << answer;
    }
    // The command lines the card received on interface 1.
    std::vector<std::string> Received() const { return card->Received(cardsim::Port::Interface1); }
    size_t CountReceived(const std::string &prefix) const
    {
        size_t n = 0;
        for (const std::string &line : Received())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    bool SendLines(const std::string &bytes, cardsim::SimCard *c = nullptr)
    {
        return (c ? c : card)->SendRaw(cardsim::Port::Interface1, bytes);
    }

    std::string dir;
    struct CardEntry {
        std::unique_ptr<cardsim::SimCard> card;
        bool started;
    };
    std::vector<CardEntry> cards;
    cardsim::SimCard *card = nullptr;
    LoadedLibrary lib;
    std::vector<IDMService *> services;
};

// Collects events from the engine's notification thread and lets the test
// wait for them without sleeping.
class EventLog {
public:
    void Add(std::string event)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }
    // Waits until at least count events arrived (5 s at most).
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(5), [&] { return m_events.size() >= count; });
    }
    // Waits until the event has arrived (5 s at most).
    bool WaitForEvent(const std::string &event)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(5),
                                  [&] { return std::find(m_events.begin(), m_events.end(), event) != m_events.end(); });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// Records the call and message events a service hands to its handlers, as
// text ("incoming:<number>:<flag>", "end", "sms:<index>", ...).
class CallEvents : public IVoiceEventHandler, public ISMSEventHandler {
public:
    void OnCallOriginating(const std::string &number) override { log.Add("originating:" + number); }
    void OnCallIncoming(const std::string &number, int flag) override
    {
        log.Add("incoming:" + number + ":" + std::to_string(flag));
    }
    void OnCallWaiting(const std::string &number) override { log.Add("waiting:" + number); }
    void OnCallConnect(int value) override { log.Add("connect:" + std::to_string(value)); }
    void OnCallEnd() override { log.Add("end"); }
    void OnFlash() override { log.Add("flash"); }
    void OnCallText(const std::string &text) override { log.Add("text:" + text); }
    void OnSMSNew(int index) override { log.Add("sms:" + std::to_string(index)); }
    void OnSMSFull() override { log.Add("full"); }
    EventLog log;
};

} // namespace servicetest
