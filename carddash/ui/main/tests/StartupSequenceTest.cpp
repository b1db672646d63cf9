// The start-up sequence: its progress steps, every failure path with its
// text and outcome, the PIN flow, and the lock warnings.
#include "carddash/ui/StartupSequence.h"
#include "card/TextTable.h"
#include "carddash/ui/MainNames.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace carddash;
using namespace carddash::ui;

namespace {

// The window and the session as scripted answers; every call is logged.
struct ScriptedStartup : IStartupHost {
    // Each call is logged as a short word or text, so a test can compare the whole order of
    // windows, steps, boxes and shutdown.
    void ShowSplash() override { log.push_back("splash"); }
    void OpenProgress() override { log.push_back("open"); }
    void StepProgress(int percent, const std::string &text) override
    {
        log.push_back(std::to_string(percent) + " " + text);
    }
    void CloseProgress() override { log.push_back("close"); }
    // Whether the card opens is set by opens; its failure box uses text 235, "no card".
    bool OpenDevice() override
    {
        log.push_back("OpenDevice");
        return opens;
    }
    std::string DeviceErrorText() override { return GetText(235); }
    bool IsRuimSupported() override { return supported; }
    bool IsRuimPresent() override { return present; }
    int QueryPinCount() override { return pins; }
    int QueryPukCount() override { return puks; }
    bool IsRuimLocked() override { return locked; }
    bool EnterPinOrPuk() override
    {
        log.push_back("PIN");
        return pinAccepted;
    }
    // Records the text and box type, and always answers IDOK, so no path waits on a choice.
    int ShowMessage(const std::string &text, unsigned type) override
    {
        log.push_back("box " + text);
        types.push_back(type);
        return platform::IDOK;
    }
    void Shutdown() override { log.push_back("Shutdown"); }
    void PostClose() override { log.push_back("WM_CLOSE"); }

    // The defaults are a card that opens with no R-UIM slot, the path that reaches Running with no
    // box.
    bool opens = true, supported = false, present = false, locked = false, pinAccepted = true;
    int pins = 3, puks = 10;
    std::vector<std::string> log;
    std::vector<unsigned> types;
};

// Loads the texts by number: 229, 233 and 239 are the progress steps at 0, 30 and 85 %, and the
// others are the failure and lock texts.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        TextTable().LoadFromText("229;;;looking\n233;;;loading\n239;;;signal\n235;;;no card\n568;;;no UIM\n"
                                 "573;;;UIM unusable\n287;;;locked\n311;;;voice locked\n");
    }
    void TearDown() override { TextTable().LoadFromText(""); }
    // Every run begins with the splash, the progress window, the 0 % and 30 % steps and the device
    // open; each test adds only what follows.
    std::vector<std::string> Prefix(const std::vector<std::string> &rest)
    {
        std::vector<std::string> all = {"splash", "open", "0 looking", "30 loading", "OpenDevice"};
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }

    platform::ManualClock clock;
    // The manual clock is installed for the fixture's life, so sleeps are counted by SleptMs
    // instead of taking real time.
    platform::ScopedClock useClock{clock};
    ScriptedStartup host;
};

TEST_F(Startup, ACardWithoutRuimSlotReachesTheMainWindow)
{
    // The second argument is the lock type, which picks the warning after the PIN step; 0 gives
    // none.
    StartupResult result = RunStartup(host, 0);
    EXPECT_EQ(result.outcome, StartupOutcome::Running);
    EXPECT_FALSE(result.ruimSupported);
    EXPECT_FALSE(result.ruimPresent);
    EXPECT_FALSE(result.noRuimMode);
    // Success adds the 85 % step and closes the progress window, with no box and no sleep.
    EXPECT_EQ(host.log, Prefix({"85 signal", "close"}));
    EXPECT_EQ(clock.SleptMs(), 0u);
}

TEST_F(Startup, FailuresShowTheirTextShutDownAndClose)
{
    // No card: the detection text after the 0 % and 30 % steps.
    host.opens = false;
    // A card that does not open skips the 85 % step: the progress window closes before the warning
    // box, then Shutdown and WM_CLOSE follow, after a 500 ms sleep. Lock type 1 has no effect
    // because the run stops first.
    StartupResult result = RunStartup(host, 1);
    EXPECT_EQ(result.outcome, StartupOutcome::Failed);
    EXPECT_EQ(host.log, Prefix({"close", "box no card", "Shutdown", "WM_CLOSE"}));
    EXPECT_EQ(host.types, std::vector<unsigned>{platform::MB_OK | platform::MB_ICONWARNING});
    EXPECT_EQ(clock.SleptMs(), 500u);

    // A slot without an R-UIM: text 568, and the close asks nothing.
    ScriptedStartup slot;
    slot.supported = true;
    // Supported but not present: the 85 % step is reached, then text 568 is shown, with noRuimMode
    // and quietClose set.
    result = RunStartup(slot, 0);
    EXPECT_EQ(result.outcome, StartupOutcome::Failed);
    EXPECT_TRUE(result.noRuimMode);
    EXPECT_TRUE(result.quietClose);
    EXPECT_FALSE(result.ruimPresent);
    EXPECT_EQ(slot.log, Prefix({"85 signal", "close", "box no UIM", "Shutdown", "WM_CLOSE"}));
}

TEST_F(Startup, RuimChecksAndThePinFlow)
{
    struct Case {
        const char *name;
        int pins, puks;
        bool locked, accepted;
        StartupOutcome outcome;
        std::vector<std::string> after; // the log after the progress window closed
    } cases[] = {
        {"no tries left", 0, 0, false, true, StartupOutcome::RuimUnusable, {"box UIM unusable"}},
        {"PUK tries left", 0, 1, false, true, StartupOutcome::Running, {}},
        {"unlocked", 3, 10, false, true, StartupOutcome::Running, {}},
        {"locked, PIN entered", 3, 10, true, true, StartupOutcome::Running, {"PIN"}},
        {"locked, PIN cancelled", 3, 10, true, false, StartupOutcome::PinNotEntered, {"PIN"}},
    };
    // The trace names the case in any failure message; the PIN is asked only when locked is set,
    // so "PUK tries left" reaches Running with nothing after the close.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each case, so logs and settings from one case do not carry into the
        // next.
        ScriptedStartup ruim;
        ruim.supported = ruim.present = true;
        ruim.pins = c.pins;
        ruim.puks = c.puks;
        ruim.locked = c.locked;
        ruim.pinAccepted = c.accepted;
        StartupResult result = RunStartup(ruim, 0);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.ruimPresent);
        EXPECT_FALSE(result.noRuimMode);
        // Every R-UIM case passes the 85 % step and closes the progress window before its own
        // checks.
        std::vector<std::string> expected = {"85 signal", "close"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(ruim.log, Prefix(expected));
    }
}

TEST_F(Startup, LockWarningsAfterThePinStep)
{
    // Lock type 0 gives no box, type 1 shows text 287 and type 2 shows text 311.
    for (auto [lockType, text] : {std::pair{0, ""}, std::pair{1, "box locked"}, std::pair{2, "box voice locked"}}) {
        ScriptedStartup warned;
        // Locked, so the PIN step runs with the default 3 PIN and 10 PUK tries before any warning.
        warned.supported = warned.present = warned.locked = true;
        EXPECT_EQ(RunStartup(warned, lockType).outcome, StartupOutcome::Running);
        std::vector<std::string> expected = {"85 signal", "close", "PIN"};
        if (*text) expected.push_back(text);
        EXPECT_EQ(warned.log, Prefix(expected)) << lockType;
    }
}

} // namespace
