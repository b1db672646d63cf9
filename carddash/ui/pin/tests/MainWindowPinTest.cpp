// The lock-code commands in the dashboard's main window against the
// simulated card: a lock code set to take effect now locks the window at
// once (icon, buttons, menu) until it is unlocked with the code. The only
// test of this program, as the lock-code store is the process's.
#include "carddash/LockCodeStore.h"
#include "carddash/PinNames.h"
#include "carddash/ServiceLibrary.h"
#include "carddash/TextTable.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/DlgLockCode.h"
#include "carddash/ui/DlgPassword.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/PinDialogs.h"
#include "carddash/ui/PinLockCommands.h"
#include "carddash/ui/SkinStore.h"
#include "carddash_pin_testing/ScriptedPinDialogs.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/DeviceTable.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace carddash;
using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

void TypeAndOk(CDialogBase &dialog, int id, const char *text)
{
    QTest::keyClicks(dialog.Item<QLineEdit>(id), QString::fromLatin1(text));
    QTest::mouseClick(dialog.GetDlgItem(IDC_OK), Qt::LeftButton);
}

TEST(MainWindowPinTest, StartUpPinMenuAndLockCodeInTheRunningWindow)
{
    App();
    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild(std::string(SUITE_BIN_DIR) + "/CardDash");
    env.Set(platform::kDeviceTableVariable, env.root + "/devices.txt");
    env.Set(platform::kRasBackendVariable, "direct");
    env.Set("LANG", "zh_CN.UTF-8");
    LoadShippedTexts(Language::Chinese);
    CSkinStore::Reset();
    carddash_pin_testing::RecordingBoxes boxes;
    platform::SetMessageBoxHost(&boxes);

    // A card without an R-UIM slot: the only kind the start-up lets through
    // (a card reporting an R-UIM is refused with text 560), so the menu has
    // no PIN entries.
    cardsim_testing::StartedCard card([&](cardsim::Options &options) {
        options.deviceTablePath = env.root + "/devices.txt";
        options.state.ruim = cardsim::RuimState::Unsupported;
    });
    ASSERT_STARTED(card);
    auto devices = platform::CreateDeviceEnumerator();
    auto window = std::make_unique<CCardDashDlg>(*devices, std::make_unique<CServiceLibrary>(), nullptr);
    SetApplicationMainWindow(window.get());
    window->Create();
    ASSERT_EQ(window->Startup().outcome, StartupOutcome::Running) << ::testing::PrintToString(boxes.Texts());
    EXPECT_EQ(window->Controller().LockType(), kLockNone);
    CPopupMenu menu = window->Controller().SettingMenu();
    window->PinLock().AddMenuEntries(menu);
    EXPECT_EQ(menu.Find(kCmdTogglePinLock), nullptr);
    EXPECT_EQ(menu.Find(kCmdChangePin), nullptr);

    // A lock code taking effect now locks the window at once.
    WhenModal<CDlgLockCode>([](CDlgLockCode &dialog) {
        QTest::keyClicks(dialog.Item<QLineEdit>(kIdcCodeRepeatEdit), QStringLiteral("2580"));
        TypeAndOk(dialog, kIdcPinEdit, "2580");
    });
    EXPECT_TRUE(window->PinLock().RunCommand(carddash::kCmdLockCodeChange));
    EXPECT_EQ(window->Controller().LockType(), kLockEverything);
    EXPECT_FALSE(window->GetDlgItem(kIdcLockPicture)->isHidden());
    EXPECT_TRUE(window->Controller().SettingMenu().Find(kCmdSettings)->greyed);
    EXPECT_EQ(window->Controller().SettingMenu().Find(kCmdLockCode)->text, GetText(kTextUnlockCodeMenu));
    EXPECT_EQ(CLockCodeStore(CLockCodeStore::Instance().FilePath()).GetLockType(), kLockEverything);
    SaveShot(*window, QStringLiteral("main-locked-zh"));

    // Unlocked with the code; the code stays for the next lock.
    WhenModal<CDlgPassword>([](CDlgPassword &dialog) { TypeAndOk(dialog, kIdcPinEdit, "2580"); });
    EXPECT_TRUE(window->PinLock().RunCommand(kCmdLockOrUnlock));
    EXPECT_EQ(window->Controller().LockType(), kLockNone);
    EXPECT_TRUE(window->GetDlgItem(kIdcLockPicture)->isHidden());
    CLockCodeStore reread(CLockCodeStore::Instance().FilePath());
    EXPECT_EQ(reread.GetCode(), "2580");
    EXPECT_EQ(reread.GetLockType(), kLockNone);

    SetApplicationMainWindow(nullptr);
    window.reset();
    platform::SetMessageBoxHost(nullptr);
    TextTable().LoadFromText("");
    CSkinStore::Reset();
}

} // namespace
