// The connection thread against the simulated card: the card opened through
// the Relayer library on its interface-1 port, dial-up through the direct
// back end. A card whose network has no dial tone is redialled every 3 s
// for 30 s of clock time and then reported; a PCMCIA card is refused with
// text 235, a card that reports an R-UIM with text 560, a card left off by
// the last program (its port opens, it answers nothing) after 30 s with
// text 718, which says to plug it in again; a connection shows
// its traffic, leaves its record and is hung up when stopped. Through the
// pppd back end, the real chat's report of no dial tone is redialled too.
#include "quickdial/ConnectModule.h"
#include "QuickDialFakes.h"
#include "quickdial/QuickDialNames.h"
#include "quickdial/QuickDialRules.h"

#include "card/DialUpErrors.h"
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "card_testing/FakeRas.h"
#include "cardsim_testing/DirectDialup.h"
#include "platform/Clock.h"
#include "platform/FileUtil.h"
#include "platform/MessageBox.h"
#include "platform/PppdSetup.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unistd.h>

using namespace quickdial;

namespace {

// What the thread tells the window, with a wait for a condition it brings about.
class RecordingListener : public IConnectMsgListener {
public:
    void ShowStatus(const std::string &text) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_statuses.push_back(text);
        m_changed.notify_all();
    }
    void OnConnected() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_connected.fetch_add(1);
        m_changed.notify_all();
    }
    bool WaitFor(const std::function<bool()> &condition, int seconds = 20)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(seconds), condition);
    }
    void Notify()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_changed.notify_all();
    }
    std::vector<std::string> Statuses()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_statuses;
    }
    int Connected() const { return m_connected.load(); }
    // Called with the lock held (inside WaitFor's condition).
    bool SawStatusStartingLocked(const std::string &prefix) const
    {
        for (const std::string &s : m_statuses)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }
    bool SawStatusStarting(const std::string &prefix)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return SawStatusStartingLocked(prefix);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_statuses;
    std::atomic<int> m_connected{0};
};

using quickdial_testing::RecordingBoxes;

class ModuleOnCard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(carddash::TextTable().LoadFile(CARDDASH_LOCALIZE_DIR "/en/resource.txt")); }
    void TearDown() override
    {
        module.reset();
        scopedRas.reset();
        dialup.reset();
        carddash::TextTable().LoadFromText("");
    }

    // Starts the card with its device table and puts its direct dial-up in.
    void StartCard(const platform::DirectRasOptions &options, int answerDelayMs = 20)
    {
        dialup = std::make_unique<cardsim_testing::DirectDialup>(env, options);
        ASSERT_TRUE(dialup->Start(answerDelayMs, 30, 50000)) << dialup->card->LastError();
        card = &dialup->card->Card();
        // The card family of the Relayer library works without an R-UIM.
        card->SetRuim(cardsim::RuimState::Unsupported);
        scopedRas = std::make_unique<card_testing::ScopedRas>(*dialup->ras);
        devices = platform::CreateDeviceEnumerator();
    }
    void MakeModule()
    {
        module =
            std::make_unique<CModule>(listener, *devices, std::make_unique<carddash::CServiceLibrary>(), RecordsPath());
        module->SetCloseRequest([this] {
            closeRequests.fetch_add(1);
            listener.Notify();
        });
    }
    std::string RecordsPath() const { return env.root + "/ConnectRecord.txt"; }
    bool WaitClosed()
    {
        return listener.WaitFor([&] { return closeRequests.load() > 0; });
    }
    // What the thread showed, for failure messages.
    std::string Shown()
    {
        std::string text = "statuses:";
        for (const std::string &s : listener.Statuses())
            text += " [" + s + "]";
        text += " boxes:";
        for (const auto &b : boxes.Boxes())
            text += " [" + b.text + "]";
        return text;
    }
    std::string Pending(platform::TestClock &clock) const
    {
        std::string text;
        for (uint64_t deadline : clock.Deadlines())
            text += std::to_string(deadline - clock.NowMs()) + " ";
        return text;
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/QuickDial"};
    RecordingBoxes boxes;
    RecordingListener listener;
    std::unique_ptr<cardsim_testing::DirectDialup> dialup;
    cardsim::SimCard *card = nullptr;
    std::unique_ptr<card_testing::ScopedRas> scopedRas;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
    std::unique_ptr<CModule> module;
    std::atomic<int> closeRequests{0};
};

} // namespace

TEST_F(ModuleOnCard, NoDialToneOnEveryAttemptGivesUpAfterThirtySecondsOfClockTime)
{
    platform::TestClock clock;
    platform::ScopedClock useClock(clock);
    // The back end's own answer time-outs lie far beyond the thread's waits,
    // so that only the thread's 300 ms and 3000 ms deadlines are ever due.
    platform::DirectRasOptions options;
    options.commandTimeoutMs = 600000;
    options.dialTimeoutMs = 600000;
    options.guardMs = 50;
    options.idleFillMs = 0;
    ASSERT_NO_FATAL_FAILURE(StartCard(options, 0));
    ASSERT_TRUE(card->SetDialAnswer(cardsim::DialAnswer::NoDialtone));
    MakeModule();
    ASSERT_TRUE(module->Start());

    uint64_t firstDial = 0;
    int attempts = 0;
    for (;;) {
        // Dialled: the thread waits for its first status poll.
        ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kStatusPollMs)) << "pending: " << Pending(clock) << Shown();
        if (attempts++ == 0) firstDial = clock.NowMs();
        ASSERT_TRUE(listener.WaitFor([&] { return module->LastDialError() == platform::kRasErrorNoDialtone; }));
        clock.Advance(kStatusPollMs);
        // The poll sees the error; the redial waits 3000 ms.
        ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kRedialPauseMs)) << "pending: " << Pending(clock) << Shown();
        clock.Advance(kRedialPauseMs);
        if (clock.NowMs() - firstDial >= kRedialWindowMs) break;
        ASSERT_LT(attempts, 20) << "the thread never gives up";
    }
    ASSERT_TRUE(WaitClosed());
    module->Wait(platform::kInfinite);

    // Attempts 3.3 s apart (one poll and the pause): ten within the 30 s.
    EXPECT_EQ(attempts, 10);
    EXPECT_EQ(card->State().dataCall.dialled.size(), 10u);
    EXPECT_EQ(clock.NowMs() - firstDial, 33000u);
    const std::string expected = "680 :" + carddash::DialUpErrorText(platform::kRasErrorNoDialtone);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, expected);
    EXPECT_EQ(boxes.Boxes()[0].caption, "QuickDial");
    EXPECT_EQ(boxes.Boxes()[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_FALSE(module->WasConnected());
    EXPECT_EQ(module->Records().Count(), 0u);
    const std::vector<std::string> statuses = listener.Statuses();
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), carddash::GetText(kTextStarting));
    EXPECT_EQ(statuses[statuses.size() - 2], carddash::GetText(kTextDisconnecting));
    EXPECT_EQ(statuses.back(), carddash::GetText(kTextDisconnected));
    EXPECT_EQ(closeRequests.load(), 1);
}

TEST_F(ModuleOnCard, APcmciaCardIsReportedWithText235AndNothingIsDialled)
{
    ASSERT_NO_FATAL_FAILURE(StartCard({}));
    card->SetKind(cardsim::CardKind::Pcmcia);
    MakeModule();
    ASSERT_TRUE(module->Start());
    ASSERT_TRUE(WaitClosed());
    module->Wait(platform::kInfinite);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, carddash::GetText(kTextNoCard));
    EXPECT_EQ(boxes.Boxes()[0].caption, "QuickDial");
    EXPECT_FALSE(module->HasService());
    EXPECT_TRUE(listener.Statuses().empty());
    EXPECT_TRUE(card->State().dataCall.dialled.empty());
}

TEST_F(ModuleOnCard, ACardLeftOffIsToldAsSuchWithWhatToDoAfterThirtySeconds)
{
    // The last program switched the card off as it ended: its port opens,
    // it answers nothing.
    platform::TestClock clock;
    platform::ScopedClock useClock(clock);
    ASSERT_NO_FATAL_FAILURE(StartCard({}));
    dialup->card->Control("power off");
    MakeModule();
    const uint64_t start = clock.NowMs();
    ASSERT_TRUE(module->Start());
    // Only time ends the waits of a card that does not answer.
    for (int step = 0; closeRequests.load() == 0; ++step) {
        ASSERT_LT(step, 10000) << "pending: " << Pending(clock) << Shown();
        if (clock.WaitForWaiters(1, 200)) clock.AdvanceToNextDeadline();
    }
    module->Wait(platform::kInfinite);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << Shown();
    EXPECT_EQ(boxes.Boxes()[0].text, carddash::GetText(kTextCardNotAnswering));
    EXPECT_NE(boxes.Boxes()[0].text.find("plug it in again"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_GE(clock.NowMs() - start, kCardWaitMs);
    EXPECT_LT(clock.NowMs() - start, kCardWaitMs + 10000);
    EXPECT_TRUE(card->State().dataCall.dialled.empty());
}

TEST_F(ModuleOnCard, ACardReportingAnRuimIsRefusedWithText560)
{
    ASSERT_NO_FATAL_FAILURE(StartCard({}));
    card->SetRuim(cardsim::RuimState::Ready);
    MakeModule();
    ASSERT_TRUE(module->Start());
    ASSERT_TRUE(WaitClosed());
    module->Wait(platform::kInfinite);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << Shown();
    EXPECT_EQ(boxes.Boxes()[0].text, carddash::GetText(kTextRemoveRuim));
    EXPECT_TRUE(module->HasService()) << "the card answered through Relayer";
    EXPECT_GT(dialup->card->CountReceived(cardsim::Interface1, "AT"), 0u);
    EXPECT_TRUE(listener.Statuses().empty());
    EXPECT_TRUE(card->State().dataCall.dialled.empty());
}

TEST_F(ModuleOnCard, AConnectionShowsItsTrafficIsRecordedAndHungUpOnStop)
{
    platform::DirectRasOptions options;
    options.guardMs = 50;
    ASSERT_NO_FATAL_FAILURE(StartCard(options));
    MakeModule();
    ASSERT_TRUE(module->Start());
    ASSERT_TRUE(listener.WaitFor([&] { return listener.Connected() == 1; })) << Shown();
    EXPECT_TRUE(module->WasConnected());
    // The traffic text comes every 500 ms while connected, until the
    // card's data has been counted.
    const std::string sent = carddash::GetText(kTextSent) + ":\r\n";
    ASSERT_TRUE(listener.WaitFor([&] {
        return listener.SawStatusStartingLocked(sent) && module->Connection().Meter().Block().received > 0;
    })) << Shown();

    module->Stop(); // returns once the hang-up is done
    EXPECT_TRUE(card->WaitDataCall(cardsim::DataCallState::Idle, 5000));
    ASSERT_TRUE(WaitClosed());
    module->Wait(platform::kInfinite);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(module->ErrorText(), "");
    ASSERT_EQ(module->Records().Count(), 1u);
    carddash::TConnectionRecord record;
    ASSERT_TRUE(module->Records().At(0, record));
    EXPECT_GT(record.received, 0u);
    EXPECT_GT(record.startTime, 0);
    // The record is in the file already.
    carddash::CConnectionRecordList reread(RecordsPath());
    EXPECT_EQ(reread.Count(), 1u);
    EXPECT_EQ(listener.Statuses().back(), carddash::GetText(kTextDisconnected));
    // On leaving, the card is powered off through the service.
    EXPECT_TRUE(module->HasService());
    EXPECT_FALSE(card->State().poweredOn);
}

namespace {

// Stands in for pppd (this kernel has no PPP): runs the root peer file's
// connect command on the modem line as pppd does (the line raw, chat's
// reports on pppd's output), then tells of the link as pppd would, until
// it is asked to end.
constexpr const char *kPppdRunningChat = R"SH(#!/bin/sh
peer="$FAKE_PEERS/$2"
device=$(sed -n 's|^\(/[^ ]*\)$|\1|p' "$peer" | head -n 1)
connect=$(sed -n 's/^connect "\(.*\)"$/\1/p' "$peer" | sed 's/\\"/"/g')
stty -F "$device" raw -echo
if ! /bin/sh -c "$connect" <>"$device" >&0; then
  echo "Connect script failed"
  exit 8
fi
trap 'echo "Terminating on signal 15"; exit 5' TERM
echo "Serial connection established."
echo "Using interface ppp9"
echo "Connect: ppp9 <--> $device"
echo "local  IP address 10.1.2.3"
echo "remote IP address 10.64.64.64"
while :; do sleep 0.05; done
)SH";

// The pppd back end with the real chat and the stand-in pppd, dialling
// through the root peer file of the entry (the installer's set-up) on the
// card's modem port.
struct PppdOnCard {
    std::unique_ptr<platform::IRas> ras;

    void Start(platform_testing::TempEnvironment &env, cardsim::SimCard &card, const std::string &entry,
               std::unique_ptr<card_testing::ScopedRas> &scopedRas)
    {
        const std::string peers = env.root + "/peers", chatScript = env.root + "/chatscript";
        std::filesystem::create_directories(peers);
        ASSERT_TRUE(platform::WriteFileAtomically(chatScript, platform::pppd::ChatScriptText({3, 3}), 0644));
        ASSERT_TRUE(platform::WriteFileAtomically(
            peers + "/" + entry,
            card.PortPath(cardsim::Modem) + "\nconnect " +
                platform::pppd::Quote(platform::pppd::ConnectCommand("/usr/sbin/chat", chatScript, "#777")) + "\n",
            0644));
        ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/pppd", kPppdRunningChat, 0755));
        ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/dev-ppp", "", 0600));
        env.Set("FAKE_PEERS", peers);
        platform::PppdRasOptions pppd;
        pppd.pppdPath = env.root + "/pppd";
        pppd.folder = env.root + "/ppp";
        pppd.devPpp = env.root + "/dev-ppp";
        pppd.systemPeers = peers;
        ras = platform::CreatePppdRas(pppd);
        scopedRas.reset();
        scopedRas = std::make_unique<card_testing::ScopedRas>(*ras);
    }
};

} // namespace

TEST_F(ModuleOnCard, NoDialToneReportedByChatThroughPppdIsRedialled)
{
    // The pppd back end with the real chat: the card's "NO DIALTONE" reaches
    // the thread as error 680 through chat's report, and the thread redials.
    if (access("/usr/sbin/chat", X_OK) != 0) GTEST_SKIP() << "no chat program (package ppp)";
    platform::TestClock clock;
    platform::ScopedClock useClock(clock);
    platform::DirectRasOptions unused;
    ASSERT_NO_FATAL_FAILURE(StartCard(unused, 0));
    ASSERT_TRUE(card->SetDialAnswer(cardsim::DialAnswer::NoDialtone));
    PppdOnCard pppd;
    ASSERT_NO_FATAL_FAILURE(pppd.Start(env, *card, "High Speed Data", scopedRas));

    MakeModule();
    ASSERT_TRUE(module->Start());
    ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kStatusPollMs)) << "pending: " << Pending(clock) << Shown();
    ASSERT_TRUE(listener.WaitFor([&] { return module->LastDialError() == platform::kRasErrorNoDialtone; }))
        << Shown();
    clock.Advance(kStatusPollMs);
    // The redial's pause; the network has a dial tone again by its end.
    ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kRedialPauseMs)) << "pending: " << Pending(clock) << Shown();
    ASSERT_TRUE(card->SetDialAnswer(cardsim::DialAnswer::Connect));
    clock.Advance(kRedialPauseMs);
    ASSERT_TRUE(listener.WaitFor([&] { return listener.Connected() == 1; })) << Shown();
    EXPECT_EQ(card->State().dataCall.dialled, (std::vector<std::string>{"#777", "#777"}));

    module->Stop();
    ASSERT_TRUE(WaitClosed());
    module->Wait(platform::kInfinite);
    EXPECT_TRUE(boxes.Boxes().empty()) << Shown();
    EXPECT_TRUE(module->WasConnected());
    scopedRas.reset();
}

TEST_F(ModuleOnCard, DialsTheEntryCardConfNames)
{
    // The administrator renamed the entry in card.conf; the set-up generated
    // the peer file of that name only, and that is the one pppd is asked for.
    if (access("/usr/sbin/chat", X_OK) != 0) GTEST_SKIP() << "no chat program (package ppp)";
    platform::TestClock clock;
    platform::ScopedClock useClock(clock);
    std::filesystem::create_directories(env.root + "/rootfs/etc/velmarit");
    ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/rootfs/etc/velmarit/card.conf",
                                              "ENTRY=Office Link\nNUMBER=#777\n", 0644));
    platform::DirectRasOptions unused;
    ASSERT_NO_FATAL_FAILURE(StartCard(unused, 0));
    PppdOnCard pppd;
    ASSERT_NO_FATAL_FAILURE(pppd.Start(env, *card, "Office Link", scopedRas));

    MakeModule();
    ASSERT_TRUE(module->Start());
    ASSERT_TRUE(listener.WaitFor([&] { return listener.Connected() == 1; })) << Shown();
    EXPECT_EQ(card->State().dataCall.dialled, (std::vector<std::string>{"#777"}));

    module->Stop();
    ASSERT_TRUE(WaitClosed());
    module->Wait(platform::kInfinite);
    EXPECT_TRUE(boxes.Boxes().empty()) << Shown();
    scopedRas.reset();
}
