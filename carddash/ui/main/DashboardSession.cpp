// The main window's device session and what it owns.
#include "carddash/ui/DashboardSession.h"

#include "card/DeviceDetection.h"
#include "card/SettingsPaths.h"
#include "card/voice/VoiceNames.h"
#include "carddash/ui/MainNames.h"
#include "platform/Clock.h"
#include "platform/LocalTime.h"
#include "platform/Processes.h"

#include <ctime>

namespace carddash::ui {
namespace {

// The card's time as seconds since 1970 (local time of the card's clock).
bool ReadNetworkTime(IDMCommon &common, int64_t &time)
{
    int result = 1;
    const TCDMATime t = common.QueryCDMATime(&result);
    if (result != 0) return false;
    const int64_t converted = platform::MakeLocalTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
    if (converted == -1) return false;
    time = converted;
    return true;
}

// The acceleration client's programs, ended at exit in this order.
constexpr const char *kAccelerationPrograms[] = {"ventC.exe", "ventcfg.exe", "ventcsquid.exe"};

} // namespace

CDashboardSession::CDashboardSession(IMobileManagerOwner &owner, ISMSWindow &window, IMessagePrompt &prompt,
                                     IProgressRunner &progress, platform::IDeviceEnumerator &devices,
                                     std::unique_ptr<IServiceLibrary> library, std::unique_ptr<ISoundLibrary> sound)
    : devices(devices), manager(owner, devices, std::move(library), std::move(sound)), phonebookSession(manager, owner),
      set(phonebookSession, &progress), smsSession(manager, owner, window, set),
      messages(smsSession, store, prompt, progress), callSession(manager, set, prompt), calls(callSession, book)
{
    callSession.SetClock([] { return CNetworkClock::Instance().Now(); });
    callSession.Attach(&calls);
    smsSession.Attach(&messages);
}

CDashboardSession::~CDashboardSession()
{
    // The card work ends first: its jobs use the stores below.
    manager.Worker().Stop();
    manager.Worker().Join();
    smsSession.Attach(nullptr);
    callSession.Attach(nullptr);
    manager.Shutdown();
}

IDMCommon *CDashboardSession::Common()
{
    IDMService *service = manager.Service();
    if (!service) return nullptr;
    return m_windowCommon ? m_windowCommon : service->GetCommonService();
}

// Identifies the poll among the card thread's jobs: one at a time waits.
constexpr int kPollJob = 1;
constexpr int kNetworkTimeJob = 2;

void CDashboardSession::PollNetwork()
{
    manager.Worker().Post(
        [this] {
            if (!manager.Worker().Ending()) manager.PollNetwork();
        },
        kPollJob);
}

void CDashboardSession::RequestNetworkTime()
{
    manager.Worker().Post(
        [this] {
            int64_t time = 0;
            {
                std::lock_guard<std::recursive_mutex> card(manager.CardLock());
                IDMService *service = manager.Worker().Ending() ? nullptr : manager.Service();
                if (!service || !ReadNetworkTime(*service->GetCommonService(), time)) return;
            }
            CNetworkClock::Instance().Set(time);
            smsSession.Post(events::Clock{CNetworkClock::Instance().Now()});
        },
        kNetworkTimeJob);
}

void CDashboardSession::BeginCloseWork(bool hangUp, bool endCall)
{
    // A load or poll still running stops at its next card command, so
    // that nothing asks the card once it is powered off.
    manager.Worker().EndCardWork();
    const bool queued = manager.Worker().Post([this, hangUp, endCall] {
        if (hangUp) manager.Shutdown();
        if (endCall) {
            calls.Hangup();
            for (uint32_t waited = 0; CallActive() && waited < kCloseCallWaitMs; waited += kCloseCallPollMs)
                platform::Sleep(kCloseCallPollMs);
        }
        if (IsPowerOffModel()) {
            std::lock_guard<std::recursive_mutex> card(manager.CardLock());
            if (IDMService *service = manager.Service()) {
                int result = 0;
                service->GetCommonService()->PowerOff(false, &result);
            }
        }
        EndAccelerationClient();
        platform::Sleep(kClosePauseMs);
        smsSession.Post(events::CloseWorkDone{});
    });
    if (!queued) smsSession.Post(events::CloseWorkDone{});
}

void CDashboardSession::HandleRemoval()
{
    manager.Worker().Post([this] {
        // The dial thread's end stores the record of the connection the
        // removal cut.
        manager.Shutdown();
        calls.DeviceGone();
    });
}

bool CDashboardSession::IsDeviceDetected()
{
    return manager.IsCardDetected();
}

bool CDashboardSession::QueryNetworkMode(int &mode)
{
    IDMCommon *common = Common();
    if (!common) return false;
    int result = 1; // a library that cannot tell leaves it as preset
    mode = common->QueryNetworkMode(&result);
    return result == 0;
}

bool CDashboardSession::IsPowerOffModel()
{
    return carddash::IsPowerOffModel(smsSession.FirmwareVersion());
}

void CDashboardSession::PowerOff(bool flag)
{
    if (IDMCommon *common = Common()) {
        int result = 0;
        common->PowerOff(flag, &result);
    }
}

bool CDashboardSession::CallActive()
{
    return calls.State() != voice::kCallIdle;
}

void CDashboardSession::EndAccelerationClient()
{
    for (const char *program : kAccelerationPrograms)
        platform::TerminateFirstProcessNamed(program);
}

bool CDashboardSession::IsRuimSupported()
{
    IDMCommon *common = Common();
    int result = 1;
    return common && common->IsRUIMSupported(&result) && result == 0;
}

bool CDashboardSession::IsRuimPresent()
{
    IDMCommon *common = Common();
    int result = 1;
    return common && common->IsRUIMPresent(&result) && result == 0;
}

int CDashboardSession::QueryPinCount()
{
    IDMCommon *common = Common();
    int result = 1;
    const int count = common ? common->QueryPinCount(&result) : 0;
    return result == 0 ? count : -1;
}

int CDashboardSession::QueryPukCount()
{
    IDMCommon *common = Common();
    int result = 1;
    const int count = common ? common->QueryPukCount(&result) : 0;
    return result == 0 ? count : -1;
}

bool CDashboardSession::IsRuimLocked()
{
    IDMCommon *common = Common();
    int result = 1;
    return common && common->IsRUIMLocked(&result) && result == 0;
}

void CDashboardSession::DeviceOpened()
{
    set.LoadPC();
    store.LoadPCBoxes(UserDataFolder());
    LoadCardData();
}

void CDashboardSession::LoadCardData()
{
    // Off the window's thread, the emergency list first (calls without an
    // R-UIM or while locked need it), then the card's own phonebooks (the
    // names in the message and call lists): there from the first minute,
    // without the phonebook window opened. (The card's messages are read
    // when the read panel is first shown, behind its progress.)
    manager.Worker().Post([this] {
        set.Emergency().EnsureLoaded(false);
        set.Device().EnsureLoaded(false);
        if (set.HasRuim()) set.Ruim().EnsureLoaded(false);
        phonebookSession.Post(events::CardPhonebooksLoaded{});
    });
}

std::string CDashboardSession::ModelName()
{
    return carddash::ModelName(smsSession.FirmwareVersion());
}

} // namespace carddash::ui
