// Releasing a service while another thread is inside one of its operations,
// waiting on a card that has stopped answering: the operation ends at once
// with "failed" or "no answer", nothing more goes to the card, and the
// release completes. The engine's time-outs run on a test clock that the
// test never moves, so that only the release can end the wait.
#include "ServiceFixture.h"
#include "platform/Clock.h"

#include <future>
#include <thread>

using servicetest::EventLog;
using servicetest::ServiceTest;

namespace {

struct Operation {
    const char *name;
    const char *command; // the line the operation waits on: the first it sends
    int (*run)(IDMService *service); // returns the service result
};

int QuerySignal(IDMService *s)
{
    int res = -1;
    s->GetCommonService()->QuerySignalLevel(&res);
    return res;
}

int ReadMessage(IDMService *s)
{
    ISMSAPI *api = s->GetSMSService()->GetSMSAPI();
    TSMSItem item;
    int res = -1;
    api->ReadSMS(0, &item, 0, &res);
    return res;
}

int LoadInbox(IDMService *s)
{
    int res = -1;
    s->GetSMSService()->LoadInbox(nullptr, &res);
    return res;
}

int SendMessage(IDMService *s)
{
    TSMSItem item;
    item.number = "13900000000";
    item.text = "hello";
    int res = -1;
    s->GetSMSService()->SendSMS(&item, 2, &res);
    return res;
}

int LoadPhonebook(IDMService *s)
{
    int res = -1;
    s->GetPhonebookService()->GetRUIMPhonebook()->Load(nullptr, &res);
    return res;
}

int Dial(IDMService *s)
{
    int res = -1;
    s->GetVoiceService()->Call("10086", &res);
    return res;
}

// A fresh engine module asks for the firmware version (the card's model
// family) before it reads a message; the inbox switches the indications on
// before it selects its storage; a message is sent in a text encoding chosen first.
const Operation kOperations[] = {
    {"signal query", "AT+CSQ?", QuerySignal},
    {"message read", "ATI3", ReadMessage},
    {"inbox load", "AT+CNMI=2,1,1,1,0", LoadInbox},
    {"message send", "AT+ZMSGL=1,2", SendMessage},
    {"phonebook load", "AT+ZAIP=0", LoadPhonebook},
    {"voice call", "ATD10086;", Dial},
};

class ReleaseTest : public ServiceTest {};

} // namespace

TEST_F(ReleaseTest, ReleaseEndsAnOperationWaitingOnASilentCard)
{
    for (const Operation &op : kOperations) {
        SCOPED_TRACE(op.name);
        IDMService *service = Open();
        ASSERT_NE(service, nullptr);
        Control("fault silent");
        const size_t before = card->ReceivedCount(cardsim::Port::Interface1);
        std::future<int> result;
        {
            platform::TestClock clock;
            platform::ScopedClock scoped(clock);
            result = std::async(std::launch::async, op.run, service);
            // The command is on the card and the operation waits for its answer.
            ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, before + 1, 10000));
            ASSERT_TRUE(clock.WaitForWaiters(1));
            EXPECT_EQ(Received().back(), op.command);
            const uint64_t start = clock.NowMs();

            Release(service);
            ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << "the release did not end the operation";
            EXPECT_EQ(clock.NowMs(), start) << "no time-out had to pass";
        }
        const int res = result.get();
        EXPECT_TRUE(res == kDMResultFailed || res == kDMResultNoAnswer) << res;
        EXPECT_EQ(card->ReceivedCount(cardsim::Port::Interface1), before + 1) << "nothing more went to the card";
        Control("fault none");
    }
}

namespace {

// A program's message handler that releases its own service when a message
// arrives, as a program closing its session from an event would.
class ReleasingHandler : public ISMSEventHandler {
public:
    ReleasingHandler(ReleaseDMServiceFunction release, IDMService *service) : m_release(release), m_service(service) {}
    void OnSMSNew(int index) override
    {
        log.Add("new:" + std::to_string(index));
        m_release(m_service);
    }
    void OnSMSFull() override {}
    EventLog log;

private:
    ReleaseDMServiceFunction m_release;
    IDMService *m_service;
};

} // namespace

TEST_F(ReleaseTest, AHandlerMayReleaseTheServiceThatCallsIt)
{
    IDMService *service = Open();
    ASSERT_NE(service, nullptr);
    ISMS *sms = service->GetSMSService();
    int res = -1;
    ASSERT_EQ(sms->LoadInbox(nullptr, &res), kDMResultOk);
    ReleasingHandler handler(lib.release, service);
    sms->GetSMSAPI()->AddEventHandler(&handler);
    std::erase(services, service); // the handler releases it
    card->ClearReceived();

    Control("sms inject MT 100 time=07/05/14,10:00:00 hello");
    ASSERT_TRUE(handler.log.WaitFor(1));
    EXPECT_EQ(handler.log.Events(), std::vector<std::string>{"new:0"});
    // The inbox, next in line for the event, belongs to a released service:
    // it reads nothing. A new service on the card works as before.
    IDMService *next = Open();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(CountReceived("AT+CMGR"), 0u);
    EXPECT_EQ(next->GetCommonService()->QueryBaud(&res), 115200);
}
