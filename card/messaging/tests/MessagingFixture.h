// Test fixture of the message workflows: a simulated card whose storages a
// test fills before it starts, the real service library on its interface-1
// port (loaded from build/bin as the dashboard loads it), a device session
// double that records what is posted to the main window, scripted user
// answers, a windowless progress dialog, and a clock that lets every pause
// of the workflows pass at once.
#pragma once

#include "DevService.h"
#include "card/CardMessages.h"
#include "card/SMSSession.h"
#include "card/SMSStore.h"
#include "card/TextTable.h"
#include "card/CardWorker.h"
#include "card_testing/EventRecorder.h"
#include "card_testing/ScriptedPrompts.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/Clock.h"
#include "devservice_testing/LoadedService.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace messagingtest {

// Texts whose formats the tests read back; every other number is "not defined".
constexpr const char *kTexts = "119;;;<unknown>\n120;;;Sending\n208;;;sent %d, not sent %d\n"
                               "663;;;Sending to %s (%d of %d)\n664;;;, part %d of %d\n665;;;kept unsent\n";

// The device session and main window as the workflows see them.
class TestSession : public carddash::ISMSSession {
public:
    ISMSAPI *SMSAPI() override
    {
        if (apiOverride) return apiOverride;
        return service ? service->GetSMSService()->GetSMSAPI() : nullptr;
    }
    bool IsOnlineLocked() override
    {
        if (onOnlineCheck) onOnlineCheck();
        return online;
    }
    std::string FirmwareVersion() override { return firmware; }
    void Post(carddash::DashEvent event) override { events.Record(std::move(event)); }
    std::recursive_mutex &CardLock() override { return m_cardLock; }
    void RunCardWork(std::function<void()> job) override { worker.Post(std::move(job)); }
    bool PauseCardWork(uint32_t milliseconds) override
    {
        ++pauses;
        if (onPause) onPause();
        platform::Sleep(milliseconds);
        return true;
    }
    void SetStatusPolling(bool on) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        polling.push_back(on);
    }
    bool ConfirmSentMessages() override { return confirmSent; }
    std::string GetNameByNumber(const std::string &number) override
    {
        auto it = names.find(number);
        return it == names.end() ? carddash::GetText(119) : it->second;
    }
    bool CardPresent() override { return cardPresent; }

    IDMService *service = nullptr;
    ISMSAPI *apiOverride = nullptr;
    bool online = false;
    std::string firmware = "KT640_V1.0.3";
    bool confirmSent = false;
    std::atomic<bool> cardPresent{true};
    std::map<std::string, std::string> names;
    std::vector<bool> polling;
    // Hooks of a test into the workflows' steps (run on the workflow's thread).
    std::function<void()> onPause, onOnlineCheck;
    std::atomic<int> pauses{0};
    card_testing::EventRecorder events;
    // The card work the session runs off the caller's thread (arrivals).
    carddash::CCardWorker worker;

private:
    std::mutex m_lock;
    std::recursive_mutex m_cardLock;
};

// Wraps the service's message interface and answers "busy" (2) for reads or
// deletes as told, counting every call.
class BusyAPI : public ISMSAPI {
public:
    explicit BusyAPI(ISMSAPI &real) : m_real(real) {}
    int busyReads = 0;   // how many reads answer busy (-1: all)
    int busyDeletes = 0; // how many deletes answer busy (-1: all)
    bool failStorageInfo = false; // every storage query fails
    int reads = 0, deletes = 0;

    int SelectStorage(int type, int *res) override { return m_real.SelectStorage(type, res); }
    int GetStorageInfo(int *total, int *used, int *res) override
    {
        if (failStorageInfo) {
            if (res) *res = kDMResultFailed;
            return kDMResultFailed;
        }
        return m_real.GetStorageInfo(total, used, res);
    }
    int ReadSMS(int index, TSMSItem *item, int unused, int *res) override
    {
        ++reads;
        if (busyReads != 0) {
            if (busyReads > 0) --busyReads;
            if (res) *res = kDMResultNoAnswer;
            return kDMResultNoAnswer;
        }
        return m_real.ReadSMS(index, item, unused, res);
    }
    int DeleteSMS(int index, int *res) override
    {
        ++deletes;
        if (busyDeletes != 0) {
            if (busyDeletes > 0) --busyDeletes;
            if (res) *res = kDMResultNoAnswer;
            return kDMResultNoAnswer;
        }
        return m_real.DeleteSMS(index, res);
    }
    int WriteSMS(TSMSItem *item, int *res) override { return m_real.WriteSMS(item, res); }
    int SendSMS(TSMSItem *item, int validity, int *res) override { return m_real.SendSMS(item, validity, res); }
    void AddEventHandler(ISMSEventHandler *handler) override { m_real.AddEventHandler(handler); }
    void RemoveEventHandler(ISMSEventHandler *handler) override { m_real.RemoveEventHandler(handler); }
    TSMSItem *NewSMSItem() override { return m_real.NewSMSItem(); }
    void FreeSMSItem(TSMSItem *item) override { m_real.FreeSMSItem(item); }

private:
    ISMSAPI &m_real;
};

// A clock on which sleeps pass at once (and are added up) while waits on
// objects, such as the service's commands waiting for the card's answers,
// take their real time: the workflows' pauses cost nothing, the card is
// still talked to as it is.
class FastSleepClock : public platform::IClock {
public:
    uint64_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t milliseconds) override
    {
        m_now += milliseconds;
        m_slept += milliseconds;
    }
    uint32_t WaitAnyMs(platform::Waitable *const *objects, size_t count, uint32_t milliseconds) override
    {
        return platform::WaitForObjects(objects, count, milliseconds);
    }
    uint64_t SleptMs() const { return m_slept.load(); }

private:
    std::atomic<uint64_t> m_now{1000};
    std::atomic<uint64_t> m_slept{0};
};

// A message of the card, for Options::state.
inline cardsim::SmsMessage CardMessage(cardsim::SmsStatus status, const std::string &number, const std::string &time,
                                       const std::string &utf8, int priority = 0)
{
    cardsim::SmsMessage m = cardsim::SmsMessage::FromUtf8(number, utf8);
    m.status = status;
    m.time = time;
    m.priority = priority;
    return m;
}

class MessagingTest : public ::testing::Test {
protected:
    // Fills the card before it starts (storages, capacities, firmware).
    virtual void ConfigureCard(cardsim::Options &) {}

    void SetUp() override
    {
        env = std::make_unique<platform_testing::TempEnvironment>();
        carddash::TextTable().LoadFromText(kTexts);
        card = std::make_unique<cardsim_testing::StartedCard>([this](cardsim::Options &o) {
            o.state.sms.reportDelayMs = 0; // the status report follows each send at once
            ConfigureCard(o);
        });
        ASSERT_STARTED(*card);
        ASSERT_TRUE(loaded.Open(card->PortPath(cardsim::Port::Interface1))) << loaded.LastError();
        session.service = loaded.service;
        session.firmware = card->Card().State().firmwareVersion;
    }
    void TearDown() override
    {
        // The card work ends before what it works on.
        session.worker.Stop();
        session.worker.Join();
        session.service = nullptr;
        loaded.Close();
        card.reset();
        env.reset();
        carddash::TextTable().LoadFromText("");
    }

    ISMSAPI &RealAPI() { return *session.service->GetSMSService()->GetSMSAPI(); }
    // Command lines the card received from the service that start with prefix.
    std::vector<std::string> Commands(const std::string &prefix)
    {
        std::vector<std::string> lines;
        for (const std::string &line : card->Card().Received(cardsim::Port::Interface1))
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> Numbers(carddash::CSMSBox &box)
    {
        std::vector<std::string> numbers;
        for (const carddash::TSMSRecord &r : box.Snapshot())
            numbers.push_back(r.number);
        return numbers;
    }
    bool CardHas(const std::string &storage, int index)
    {
        return card->Card().State().sms.storages.at(storage).messages.count(index) != 0;
    }

    std::unique_ptr<platform_testing::TempEnvironment> env;
    FastSleepClock clock;
    platform::ScopedClock scopedClock{clock};
    std::unique_ptr<cardsim_testing::StartedCard> card;
    devservice_testing::LoadedService loaded;

    TestSession session;
    carddash::CSMSStore store;
    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedProgressRunner progress;
    carddash::CCardMessages messages{session, store, prompt, progress};
};

} // namespace messagingtest
