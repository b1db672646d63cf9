// Test fixture of the dashboard's workflows through its real device session:
// a simulated card that writes its device table into the test's temporary
// environment, the service libraries of the build's bin folder, a
// CMobileManager opened on the card as at start-up, the phonebook stores and
// the message store over the session's two adapters, and scripted user
// answers. The device is opened on the system clock; a test that lets the
// workflows' pauses pass installs a test clock afterwards (RunThrough).
#pragma once

#include "DevService.h"
#include "card/CardMessages.h"
#include "card/MobileManager.h"
#include "card/MobileManagerSMSSession.h"
#include "card/SMSStore.h"
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "card/contacts/MobileManagerSession.h"
#include "card/contacts/PhonebookWorkflows.h"
#include "card_testing/EventRecorder.h"
#include "card_testing/ScriptedPrompts.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/Clock.h"
#include "platform/DeviceEnumerator.h"
#include "platform/DeviceTable.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace sessiontest {

// Texts whose formats the tests read back; every other number is "not defined".
constexpr const char *kTexts = "119;;;<unknown>\n120;;;Sending\n208;;;sent %d, not sent %d\n"
                               "663;;;Sending to %s (%d of %d)\n664;;;, part %d of %d\n665;;;kept unsent\n";

// The main window as the session and the message workflows see it: the
// events posted to it (from any thread), what it shows, its status polling
// and one option.
class RecordingWindow : public carddash::IMobileManagerOwner, public carddash::ISMSWindow {
public:
    void Post(carddash::DashEvent event) override { events.Record(std::move(event)); }
    void *WindowHandle() override { return this; }
    void ShowErrorMessage(int text) override { Show("error " + std::to_string(text)); }
    void ShowHangUpDisplay() override { Show("hang-up"); }
    void ShowReconnectingDisplay() override { Show("reconnecting"); }
    void ShowDialError(const std::string &text) override { Show("dial error " + text); }
    void SetStatusPolling(bool on) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_polling.push_back(on);
    }
    bool ConfirmSentMessages() override { return confirmSent; }

    std::vector<bool> Polling()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_polling;
    }

    card_testing::EventRecorder events;
    bool confirmSent = false;

private:
    void Show(const std::string &what)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back(what);
    }

    std::mutex m_lock;
    std::vector<std::string> m_shown;
    std::vector<bool> m_polling;
};

// What the main window owns beside the session, in the order it builds
// them: the session, the phonebook stores over its contacts adapter, the
// message store over its messaging adapter, and the workflows with the
// scripted answers.
struct Dashboard {
    explicit Dashboard(RecordingWindow &window, platform::IDeviceEnumerator &devices, const std::string &phonebookFile)
        : manager(window, devices, std::make_unique<carddash::CServiceLibrary>(), nullptr),
          phonebookSession(manager, window), set(phonebookSession, &progress), smsSession(manager, window, window, set),
          messages(smsSession, store, prompt, progress), flows(set, {prompt, confirm, progress, detail, destination})
    {
        set.SetMatchRules(&noRules);
        set.PC().SetAutoSaveFile(phonebookFile);
        // As the dashboard does: the card boxes hear of every arrival.
        smsSession.Attach(&messages);
    }
    ~Dashboard()
    {
        manager.Worker().Stop();
        manager.Worker().Join();
        smsSession.Attach(nullptr);
    }

    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedDeleteConfirmation confirm;
    card_testing::ScriptedProgressRunner progress;
    card_testing::ScriptedContactDetailDialog detail;
    card_testing::ScriptedDestinationDialog destination;
    carddash::contacts::CPBMatchRules noRules;

    carddash::CMobileManager manager;
    carddash::contacts::CMobileManagerSession phonebookSession;
    carddash::contacts::CPhonebookSet set;
    carddash::CMobileManagerSMSSession smsSession;
    carddash::CSMSStore store;
    carddash::CCardMessages messages;
    carddash::contacts::CPhonebookWorkflows flows;
};

class SessionFixture : public ::testing::Test {
protected:
    // The card's kind and contents before it starts.
    virtual void ConfigureCard(cardsim::Options &) {}

    void SetUp() override
    {
        carddash::TextTable().LoadFromText(kTexts);
        const std::string table = env.root + "/devices.txt";
        env.Set(platform::kDeviceTableVariable, table);
        card = std::make_unique<cardsim_testing::StartedCard>(
            [&](cardsim::Options &o) {
                o.deviceTablePath = table;
                o.state.ruim = cardsim::RuimState::Absent;
                ConfigureCard(o);
            },
            env.root + "/card");
        ASSERT_STARTED(*card);
        devices = platform::CreateDeviceEnumerator();
        dashboard = std::make_unique<Dashboard>(window, *devices, env.root + "/Phonebook.txt");
        ASSERT_TRUE(Manager().OpenDevice()) << Manager().ErrorText();
    }
    void TearDown() override
    {
        dashboard.reset();
        card.reset();
        carddash::TextTable().LoadFromText("");
    }

    carddash::CMobileManager &Manager() { return dashboard->manager; }
    // The port the session's service talks on.
    cardsim::Port ServicePort() { return Manager().UsesRelayer() ? cardsim::Port::Interface1 : cardsim::Port::Modem; }
    // Command lines the card received from the service that start with prefix.
    std::vector<std::string> Commands(const std::string &prefix)
    {
        std::vector<std::string> lines;
        for (const std::string &line : (*card)->Received(ServicePort()))
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    // Runs a workflow on another thread, as the window's thread would, and
    // lets exactly these pauses of it pass on the test clock, each once it
    // is due (its wait has begun with that time-out): the card is answered
    // as it answers, the workflow's own waits cost no time.
    // atPause(k) runs once pause k has begun, before it passes: what
    // happens to the card meanwhile.
    template <class Call>
    void RunThrough(platform::TestClock &clock, const std::vector<uint32_t> &pauses, Call call,
                    const std::function<void(size_t)> &atPause = {})
    {
        auto done = std::async(std::launch::async, call);
        bool asExpected = true;
        for (size_t k = 0; k < pauses.size() && asExpected; ++k) {
            const uint64_t due = clock.NowMs() + pauses[k];
            asExpected = clock.WaitForDeadline(due);
            if (asExpected && atPause) atPause(k);
            if (asExpected)
                clock.Advance(pauses[k]);
            else
                ADD_FAILURE() << "pause " << k << " of " << pauses[k] << " ms did not come";
        }
        if (asExpected && done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the workflow did not end after its pauses";
            asExpected = false;
        }
        // After a failure whatever the workflow still waits for runs out, so
        // that the test ends.
        while (!asExpected && done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            if (clock.WaitForWaiters(1, 1000)) clock.AdvanceToNextDeadline();
        done.get();
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    std::unique_ptr<cardsim_testing::StartedCard> card;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
    RecordingWindow window;
    std::unique_ptr<Dashboard> dashboard;
};

} // namespace sessiontest
