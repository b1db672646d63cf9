// Test helper: a dial-up through the direct back end to a started simulated
// card. The card writes its device table into the test's temporary
// environment (CARDDASH_DEVICE_TABLE points at it), so that the modem is
// found by its friendly name exactly as on a user's machine; the phone-book
// entry "High Speed Data" dials "#777" with the user "card".
#pragma once

#include "cardsim_testing/StartedCard.h"
#include "platform/Ras.h"
#include "platform_testing/TempEnvironment.h"

#include <memory>
#include <string>

namespace cardsim_testing {

constexpr const char *kDialEntry = "High Speed Data";
constexpr const char *kDialModemName = "Velmar USB Modem FFFE";

class DirectDialup {
public:
    // Call Start() in SetUp and assert on its result.
    DirectDialup(platform_testing::TempEnvironment &env, const platform::DirectRasOptions &options)
        : m_env(env), m_options(options)
    {
    }

    // Starts the card (dial answers `answerDelayMs` late, "+++" guard time
    // `guardMs`, data at `bytesPerSecond`) and prepares the entry.
    bool Start(int answerDelayMs = 20, int guardMs = 30, int bytesPerSecond = 50000)
    {
        const std::string table = m_env.root + "/devices.txt";
        m_env.Set("CARDDASH_DEVICE_TABLE", table);
        card = std::make_unique<StartedCard>(
            [&](cardsim::Options &options) { options.deviceTablePath = table; }, m_env.root + "/card");
        if (!card->Started()) return false;
        (*card)->SetDialTiming(answerDelayMs, guardMs);
        (*card)->SetDataRate(bytesPerSecond);
        ras = platform::CreateDirectRas(m_options);
        platform::RasEntry entry;
        entry.options = 0x05200010;
        entry.localPhoneNumber = "#777";
        entry.deviceName = kDialModemName;
        return ras->SetEntryProperties(kDialEntry, entry) == platform::kRasOk &&
               ras->SetEntryDialParams({kDialEntry, "#777", "", "card", "secret", ""}, false) == platform::kRasOk;
    }
    ~DirectDialup()
    {
        ras.reset();
        card.reset();
    }

    std::unique_ptr<StartedCard> card;
    std::unique_ptr<platform::IRas> ras;

private:
    platform_testing::TempEnvironment &m_env;
    platform::DirectRasOptions m_options;
};

} // namespace cardsim_testing
