// The quick-connect window on the offscreen platform against the simulated
// card: a connection hides the window to the tray and opens the
// after-connect address, a close request only hides it, the tray's
// disconnect ends the connection with its record and the program; the
// card's removal and a suspend end it too; the lock code is asked with
// lock type 1; a PCMCIA card gets text 235; Enter and Escape never close
// the window; the address dialog edits the stored address. Screenshots of
// the status window and the address dialog (Chinese and English) go to
// ui-shots/.
#include "QuickDialFakes.h"
#include "quickdial/DlgOptions.h"
#include "quickdial/QuickDialDlg.h"
#include "quickdial/QuickDialNames.h"

#include "card/LockCodeStore.h"
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/WindowMessages.h"
#include "card_pin_testing/ScriptedPinDialogs.h"
#include "card_testing/FakeRas.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/DirectDialup.h"
#include "platform/FileUtil.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

extern char **environ;

using namespace quickdial;
using carddash::ui::IDC_OK;
using carddash::ui::WM_CLOSE;
using carddash::ui::WM_COMMAND;
using carddash_ui_testing::Language;

namespace {

constexpr const char *kCommandLineAddress = "http://portal.example/welcome?from=quickdial";

class QuickDialWindow : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        carddash_ui_testing::App();
        env.Set("LANG", GetParam() == Language::Chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        carddash_ui_testing::LoadShippedTexts(GetParam());
    }
    void TearDown() override
    {
        carddash::ui::SetApplicationMainWindow(nullptr);
        window.reset();
        scopedRas.reset();
        dialup.reset();
        carddash::TextTable().LoadFromText("");
    }

    void StartCard()
    {
        platform::DirectRasOptions options;
        options.guardMs = 50;
        dialup = std::make_unique<cardsim_testing::DirectDialup>(env, options);
        ASSERT_TRUE(dialup->Start(20, 30, 50000)) << dialup->card->LastError();
        card = &dialup->card->Card();
        card->SetRuim(cardsim::RuimState::Unsupported);
        scopedRas = std::make_unique<card_testing::ScopedRas>(*dialup->ras);
    }
    void MakeWindow(const std::string &commandLine = kCommandLineAddress)
    {
        devices = platform::CreateDeviceEnumerator();
        window = std::make_unique<CQuickDialDlg>(*devices, std::make_unique<carddash::CServiceLibrary>(), opener,
                                                 passwords, commandLine, RecordsPath());
        window->SetVenturiEnder([this] { ++venturiEnds; });
        carddash::ui::SetApplicationMainWindow(window.get());
    }
    void Open()
    {
        MakeWindow();
        window->Create();
    }
    std::string RecordsPath() const { return env.root + "/ConnectRecord.txt"; }
    // Runs the window modally; from inside its loop each step runs until it
    // answers true, then the next. Returns how many steps were done. A run
    // that has not ended after 30 s of real time is ended (a failure).
    int RunModal(const std::vector<std::function<bool()>> &steps)
    {
        size_t done = 0;
        QElapsedTimer guard;
        guard.start();
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            while (done < steps.size() && steps[done]())
                ++done;
            if (guard.elapsed() > 30000 && !window->Ended()) window->EndDialog(carddash::ui::IDC_CANCEL);
        });
        timer.start(20);
        window->DoModal();
        return static_cast<int>(done);
    }
    QString StatusLabel() const { return window->Item<QLabel>(kIdcStatus)->text(); }
    bool ShowsTraffic() const
    {
        return StatusLabel().startsWith(carddash::ui::FromAnsi(carddash::GetText(kTextSent) + ":")) &&
               window->Module().Connection().Meter().Block().received > 0;
    }
    QString Shot(const char *name) const
    {
        return QString::fromLatin1(name) + (GetParam() == Language::Chinese ? "-zh" : "-en");
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/QuickDial"};
    quickdial_testing::RecordingBoxes boxes;
    quickdial_testing::RecordingOpener opener;
    card_pin_testing::ScriptedPasswordDialog passwords;
    std::unique_ptr<cardsim_testing::DirectDialup> dialup;
    cardsim::SimCard *card = nullptr;
    std::unique_ptr<card_testing::ScopedRas> scopedRas;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
    std::unique_ptr<CQuickDialDlg> window;
    int venturiEnds = 0;
};

// The process-wide lock code for the scope. The store keeps the file path
// of the test that first used it, whose folder may be gone: what is made
// again for it is removed afterwards.
class ScopedLock {
public:
    ScopedLock(const std::string &code, int lockType)
    {
        carddash::CLockCodeStore &store = carddash::CLockCodeStore::Instance();
        std::filesystem::path missing = std::filesystem::path(store.FilePath()).parent_path();
        while (!missing.parent_path().empty() && !std::filesystem::exists(missing.parent_path()))
            missing = missing.parent_path();
        if (!std::filesystem::exists(missing)) m_made = missing;
        std::filesystem::create_directories(std::filesystem::path(store.FilePath()).parent_path());
        m_set = store.SetCode(code, lockType);
    }
    ~ScopedLock()
    {
        carddash::CLockCodeStore::Instance().SetCode("", 0);
        std::error_code error;
        if (!m_made.empty()) std::filesystem::remove_all(m_made, error);
    }
    bool Set() const { return m_set; }

private:
    bool m_set = false;
    std::filesystem::path m_made;
};

} // namespace

TEST_P(QuickDialWindow, ConnectsToTheTrayOpensTheAddressAndEndsOnTrayDisconnect)
{
    ASSERT_NO_FATAL_FAILURE(StartCard());
    platform::RegistryKey venturi;
    ASSERT_TRUE(venturi.Create(platform::RegHive::LocalMachine, kVenturiKey));
    ASSERT_TRUE(venturi.SetString(kVenturiInstallPath, "/opt/Venturi"));
    MakeWindow();
    // The program's modal run, driven from inside: it must go on while the
    // window is in the tray and end only with the connection thread.
    const int stepsDone = RunModal({
        [&] {
            if (StatusLabel().isEmpty()) return false;
            EXPECT_EQ(window->windowTitle(), "QuickDial");
            EXPECT_EQ(opener.Started(), std::vector<std::string>{"/opt/Venturi/ventcfg.exe"});
            EXPECT_TRUE(passwords.captions.empty()) << "no lock: nothing asked";
            carddash_ui_testing::SaveShot(*window, Shot("quickdial-connecting"));
            return true;
        },
        // Connected: the window goes to the tray, the address is opened and kept.
        [&] {
            if (!ShowsTraffic() || !window->InTray()) return false;
            EXPECT_EQ(opener.Opened(), std::vector<std::string>{kCommandLineAddress});
            EXPECT_EQ(ReadStoredAddress(), kCommandLineAddress);
            // A click on the tray icon brings it back with the traffic.
            window->PostMessage(kMsgTray, kTrayId, carddash::ui::WM_LBUTTONDOWN);
            return true;
        },
        [&] {
            if (!window->isVisible() || window->isMinimized()) return false;
            carddash_ui_testing::SaveShot(*window, Shot("quickdial-connected"));
            // Hidden as with a notification area: the run goes on.
            window->hide();
            return true;
        },
        [&] {
            window->SysCommand(carddash::ui::SC_RESTORE);
            return true;
        },
        [&] {
            if (!window->isVisible()) return false;
            // Closing while connected only puts the window away.
            window->PostMessage(WM_CLOSE);
            return true;
        },
        [&] {
            if (!window->InTray()) return false;
            // The tray's disconnect: hang-up, record, the end of the run.
            window->PostMessage(WM_COMMAND, kCmdDisconnect);
            return true;
        },
    });
    EXPECT_EQ(stepsDone, 6) << StatusLabel().toStdString();
    EXPECT_TRUE(window->Ended());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(carddash::CConnectionRecordList(RecordsPath()).Count(), 1u);
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
    EXPECT_EQ(window->StatusText(), carddash::GetText(kTextDisconnected));
    EXPECT_FALSE(window->Tray().IsAdded());
    EXPECT_EQ(venturiEnds, 0);
    window.reset();
    EXPECT_EQ(venturiEnds, 1) << "the window's end ends the acceleration client";
}

TEST_P(QuickDialWindow, TheCardsRemovalWhileConnectedEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartCard());
    ASSERT_TRUE(WriteStoredAddress("http://stored.example/"));
    Open();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return ShowsTraffic(); }, 20000)) << StatusLabel().toStdString();
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{"http://stored.example/"}) << "the stored address wins";
    EXPECT_EQ(ReadStoredAddress(), "http://stored.example/");

    card->Remove();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }, 20000)) << StatusLabel().toStdString();
    EXPECT_EQ(carddash::CConnectionRecordList(RecordsPath()).Count(), 1u);
    EXPECT_EQ(window->StatusText(), carddash::GetText(kTextDisconnected));
}

TEST_P(QuickDialWindow, ASuspendWhileConnectedHangsUpAndEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartCard());
    Open();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return ShowsTraffic(); }, 20000)) << StatusLabel().toStdString();
    // What the suspend watch posts when logind announces the sleep.
    window->PostMessage(kMsgSuspend);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }, 20000)) << StatusLabel().toStdString();
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
    EXPECT_EQ(carddash::CConnectionRecordList(RecordsPath()).Count(), 1u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_P(QuickDialWindow, LockTypeOneAsksForTheCodeAndOnlyTheRightOneConnects)
{
    struct Case {
        const char *name;
        std::optional<std::string> answer; // nullopt: Cancel
        bool starts;
    } cases[] = {{"right code", "2468", true}, {"wrong code", "8642", false}, {"cancelled", std::nullopt, false}};
    ASSERT_NO_FATAL_FAILURE(StartCard());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLock lock("2468", 1);
        ASSERT_TRUE(lock.Set());
        passwords = card_pin_testing::ScriptedPasswordDialog();
        if (c.answer)
            passwords.AnswerOk(*c.answer);
        else
            passwords.AnswerCancel();
        const size_t dialledBefore = card->State().dataCall.dialled.size();
        Open();
        EXPECT_EQ(passwords.Asked(), 1u);
        if (c.starts) {
            ASSERT_TRUE(carddash_ui_testing::WaitUntil(
                [&] { return card->State().dataCall.dialled.size() == dialledBefore + 1; }, 20000));
            window->PostMessage(WM_COMMAND, kCmdDisconnect);
        }
        ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }, 20000));
        EXPECT_EQ(window->Module().HasHandle(), c.starts) << "the connection thread ran";
        if (!c.starts) {
            EXPECT_EQ(card->State().dataCall.dialled.size(), dialledBefore);
        }
        window.reset();
    }
}

TEST_P(QuickDialWindow, APcmciaCardIsReportedWithText235)
{
    ASSERT_NO_FATAL_FAILURE(StartCard());
    card->SetKind(cardsim::CardKind::Pcmcia);
    Open();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return window->Ended(); }, 20000));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, carddash::GetText(kTextNoCard));
    EXPECT_EQ(boxes.Boxes()[0].caption, "QuickDial");
    EXPECT_TRUE(card->State().dataCall.dialled.empty());
}

TEST_P(QuickDialWindow, StatusWindowShowsTheTrafficAndKeysNeverCloseIt)
{
    // The window without its connection thread: what it shows and how keys
    // and commands reach it.
    MakeWindow();
    window->show();
    carddash::TTrafficBlock block;
    block.sent = 52736;
    block.sendRate = 1536;
    block.received = 1193574;
    block.receiveRate = 24371;
    window->ShowStatus(TrafficText(block));
    ASSERT_TRUE(
        carddash_ui_testing::WaitUntil([&] { return StatusLabel() == carddash::ui::FromAnsi(TrafficText(block)); }));
    const QRect label = window->GetDlgItem(kIdcStatus)->geometry();
    EXPECT_TRUE(window->rect().contains(label));
    carddash_ui_testing::SaveShot(*window, Shot("quickdial-status"));

    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(window.get(), key);
        EXPECT_FALSE(window->Ended()) << key;
        EXPECT_TRUE(window->isVisible()) << key;
    }
    // Minimise goes to the tray; restore brings the window back.
    window->SysCommand(carddash::ui::SC_MINIMIZE);
    EXPECT_TRUE(window->InTray());
    EXPECT_FALSE(window->Ended());
    window->SysCommand(carddash::ui::SC_RESTORE);
    EXPECT_TRUE(window->isVisible());
}

TEST_P(QuickDialWindow, TheAddressDialogEditsTheStoredAddress)
{
    ASSERT_TRUE(WriteStoredAddress("http://old.example/"));
    MakeWindow();
    std::string shownAddress;
    carddash_ui_testing::WhenModal<CDlgOptions>([&](CDlgOptions &dialog) {
        shownAddress = dialog.GetDlgItemText(kIdcAddressEdit);
        EXPECT_EQ(dialog.windowTitle(), carddash::ui::FromAnsi(carddash::GetText(kTextAddressSettings)));
        EXPECT_EQ(dialog.GetDlgItemText(kIdcAddressLabel), carddash::GetText(kTextAddressLabel));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_OK), carddash::GetText(kTextOk));
        carddash_ui_testing::SaveShot(dialog, Shot("quickdial-options"));
        dialog.Item<QLineEdit>(kIdcAddressEdit)->setText("http://new.example/start");
        QTest::mouseClick(dialog.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    window->PostMessage(WM_COMMAND, kCmdAddressSettings);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return ReadStoredAddress() == "http://new.example/start"; }));
    EXPECT_EQ(shownAddress, "http://old.example/");
}

INSTANTIATE_TEST_SUITE_P(Languages, QuickDialWindow, ::testing::Values(Language::Chinese, Language::English),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return info.param == Language::Chinese ? std::string("Chinese") : std::string("English");
                         });

// The program itself: started while the dashboard (or another quick-connect
// program) holds the one-instance lock, it ends at once without a window
// or a word.
TEST(QuickDialProgram, StartedWhileTheDashboardRunsEndsAtOnceWithOneLineNamingIt)
{
    platform_testing::TempEnvironment env;
    platform::CSingleInstanceLock dashboard("VelmaritEVDOCard", "CardDash");
    ASSERT_TRUE(dashboard.Held());
    const std::string output = env.root + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string program = std::string(SUITE_BIN_DIR) + "/QuickDial";
    char address[] = "http://portal.example/";
    char *argv[] = {const_cast<char *>(program.c_str()), address, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string printed;
    ASSERT_TRUE(platform::ReadWholeFile(output, printed));
    EXPECT_EQ(printed, "QuickDial: not started, CardDash (process " + std::to_string(getpid()) +
                           ") is running already; only one of them runs at a time.\n");
}
