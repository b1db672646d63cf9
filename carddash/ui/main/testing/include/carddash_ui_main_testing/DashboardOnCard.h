// The dashboard's main window against the simulated card, as the program
// runs it, for the window tests of every panel: a fixture that prepares the
// environment (device table, direct dial-up, language, shipped texts and
// skin), starts the card, opens the window and takes it all down again, and
// a message-box host that records the boxes and answers them from a script.
#pragma once

#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/MainController.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/SkinStore.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/DeviceTable.h"
#include "platform/MessageBox.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace carddash_ui_main_testing {

// Message boxes recorded and answered from a script (the default button
// once the script is used up).
class ScriptedBoxes : public platform::IMessageBoxHost {
public:
    ScriptedBoxes() { platform::SetMessageBoxHost(this); }
    ~ScriptedBoxes() override { platform::SetMessageBoxHost(nullptr); }
    ScriptedBoxes(const ScriptedBoxes &) = delete;
    ScriptedBoxes &operator=(const ScriptedBoxes &) = delete;
    int ShowMessageBox(const std::string &text, const std::string &, unsigned type) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_texts.push_back(text);
        if (m_answers.empty()) return platform::DefaultButton(type);
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void Answer(int button)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_answers.push_back(button);
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_texts;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_texts.clear();
    }

private:
    std::mutex m_lock;
    std::deque<int> m_answers;
    std::vector<std::string> m_texts;
};

class DashboardOnCard : public ::testing::TestWithParam<carddash_ui_testing::Language> {
protected:
    void SetUp() override
    {
        carddash_ui_testing::App();
        env.Set(platform::kDeviceTableVariable, env.root + "/devices.txt");
        env.Set(platform::kRasBackendVariable, "direct");
        env.Set("LANG", InChinese() ? "zh_CN.UTF-8" : "en_US.UTF-8");
        carddash_ui_testing::LoadShippedTexts(GetParam());
        carddash::ui::CSkinStore::Reset();
        carddash::ui::CNetworkClock::Instance().Reset();
    }
    void TearDown() override
    {
        CloseWindow();
        card.reset();
        carddash::TextTable().LoadFromText("");
        carddash::ui::CSkinStore::Reset();
        carddash::ui::CNetworkClock::Instance().Reset();
    }

    bool InChinese() const { return GetParam() == carddash_ui_testing::Language::Chinese; }
    // Starts the card of the device table, a card without an R-UIM unless
    // the configuration says otherwise.
    void StartCard(const std::function<void(cardsim::Options &)> &configure = {})
    {
        card = std::make_unique<cardsim_testing::StartedCard>([&](cardsim::Options &options) {
            options.deviceTablePath = env.root + "/devices.txt";
            options.state.ruim = cardsim::RuimState::Unsupported;
            if (configure) configure(options);
        });
        ASSERT_STARTED(*card);
    }
    // Creates the main window and runs its start-up (without a modal run);
    // beforeStart sees the window between its construction and its start-up.
    void Open(const std::function<void(carddash::ui::CCardDashDlg &)> &beforeStart = {})
    {
        devices = platform::CreateDeviceEnumerator();
        window = std::make_unique<carddash::ui::CCardDashDlg>(
            *devices, std::make_unique<carddash::CServiceLibrary>(), nullptr);
        carddash::ui::SetApplicationMainWindow(window.get());
        if (beforeStart) beforeStart(*window);
        window->Create();
    }
    // Opens the window and expects it running.
    void OpenRunning()
    {
        Open();
        ASSERT_EQ(window->Startup().outcome, carddash::ui::StartupOutcome::Running)
            << ::testing::PrintToString(boxes.Texts());
    }
    void CloseWindow()
    {
        carddash::ui::SetApplicationMainWindow(nullptr);
        window.reset();
    }
    QString Shot(const char *name) const { return QString::fromLatin1(name) + (InChinese() ? "-zh" : "-en"); }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    ScriptedBoxes boxes;
    std::unique_ptr<cardsim_testing::StartedCard> card;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
    std::unique_ptr<carddash::ui::CCardDashDlg> window;
};

} // namespace carddash_ui_main_testing
