// The Setting menu of the dashboard's main window against the simulated
// card: the options sheet with the card's network mode, and a lock code set
// to take effect now that locks the window at once (icon, panels, menu)
// until it is unlocked with the code. The only test of this program, as the
// lock-code store is the process's.
#include "card/LockCodeStore.h"
#include "card/PinNames.h"
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/DlgLockCode.h"
#include "carddash/ui/DlgPassword.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/PageOptionPanelNetwork.h"
#include "carddash/ui/PinDialogs.h"
#include "carddash/ui/PinLockCommands.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinStore.h"
#include "card_pin_testing/ScriptedPinDialogs.h"
#include "carddash_ui_testing/MenuChoice.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/DeviceTable.h"
#include "platform/ProfileFile.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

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
    card_pin_testing::RecordingBoxes boxes;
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

    // The Setting menu's settings: the sheet shows the card's mode (the
    // interface-1 library answers it); a new user name and "1X only" are
    // taken over on OK, and the mode goes to the card after the sheet closed.
    QAbstractButton *settings = window->Item<QAbstractButton>(kIdcSettings);
    std::vector<MenuItem> seen;
    QString modeShown;
    WhenModal<CMySheet>([&](CMySheet &sheet) {
        auto *page = dynamic_cast<CPageOptionPanelNetwork *>(sheet.GetPage(0));
        ASSERT_NE(page, nullptr);
        modeShown = page->ModeList()->currentText();
        page->Item<QLineEdit>(kIdcNetUserName)->setText(QStringLiteral("someone"));
        QTest::keyClick(page->ModeList(), Qt::Key_Up);
        SaveShot(sheet, QStringLiteral("main-options-zh"));
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    ASSERT_TRUE(card->SetNetworkMode(0));
    ChooseFromMenu(kCmdSettings, &seen);
    settings->click();
    ASSERT_NE(FindItem(seen, kCmdSettings), nullptr);
    EXPECT_FALSE(FindItem(seen, kCmdSettings)->greyed);
    EXPECT_EQ(FindItem(seen, kCmdLockCode)->text, GetText(kTextLockCodeMenu));
    EXPECT_EQ(FindItem(seen, kCmdTogglePinLock), nullptr);
    EXPECT_EQ(modeShown, QStringLiteral("仅HSD模式"));
    EXPECT_EQ(window->Session().manager.Settings().userName, "someone");
    EXPECT_EQ(platform::GetProfileString(env.root + "/home/.config/Velmar_CDMA_1X/Config.ini", "Setting", "UserId", ""),
              "someone");
    EXPECT_EQ(card->State().networkMode, 1);

    // A lock code taking effect now, set through the menu, locks the window at once.
    WhenModal<CDlgLockCode>([](CDlgLockCode &dialog) {
        QTest::keyClicks(dialog.Item<QLineEdit>(kIdcCodeRepeatEdit), QStringLiteral("2580"));
        TypeAndOk(dialog, kIdcPinEdit, "2580");
    });
    ChooseFromMenu(carddash::kCmdLockCodeChange, nullptr);
    settings->click();
    EXPECT_EQ(window->Controller().LockType(), kLockEverything);
    EXPECT_FALSE(window->GetDlgItem(kIdcLockPicture)->isHidden());
    EXPECT_EQ(CLockCodeStore(CLockCodeStore::Instance().FilePath()).GetLockType(), kLockEverything);
    SaveShot(*window, QStringLiteral("main-locked-zh"));

    // Locked: the settings are greyed, and the lock entry unlocks with the code.
    seen.clear();
    WhenModal<CDlgPassword>([](CDlgPassword &dialog) { TypeAndOk(dialog, kIdcPinEdit, "2580"); });
    ChooseFromMenu(kCmdLockCode, &seen);
    settings->click();
    EXPECT_TRUE(FindItem(seen, kCmdSettings)->greyed);
    EXPECT_EQ(FindItem(seen, kCmdLockCode)->text, GetText(kTextUnlockCodeMenu));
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
