// The Settings command with the network page, as the dashboard runs it: the
// page shows the settings file; Cancel changes nothing; Apply writes at
// once; typing enables and disables Apply; a cleared DNS box stores empty
// addresses; a stored "0." address shows empty; the card's mode is shown
// and a new one is sent after the sheet closed; Restore then OK stores the
// defaults; an address no dial can use is refused with its own text on OK
// and Apply. Pictures in both languages.
#include "card/OptionsModel.h"
#include "card/TextTable.h"
#include "carddash/ui/IpAddressCtrl.h"
#include "carddash/ui/OptionsSheet.h"
#include "carddash/ui/PageOptionPanelNetwork.h"
#include "carddash/ui/QtMessageBox.h"
#include "carddash/ui/QtText.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform/FileUtil.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform_testing/TempEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <filesystem>

using namespace carddash::ui;
using namespace carddash_ui_testing;
using carddash::GetText;

namespace {

// Records each mode the settings command sends. The query reports answer when it is set and fails
// when it is empty.
struct RecordingModes : carddash::INetworkModeService {
    bool QueryNetworkMode(int &code) override
    {
        if (!answer) return false;
        code = *answer;
        return true;
    }
    void SetNetworkMode(int code) override
    {
        sent.push_back(code);
        // Once any mode is sent while a modal widget is up, this flag stays true.
        sheetOpenWhenSent = sheetOpenWhenSent || QApplication::activeModalWidget() != nullptr;
    }
    std::optional<int> answer;
    std::vector<int> sent;
    bool sheetOpenWhenSent = false;
};

// The message boxes asked for, answered OK at once.
struct RecordedBoxes : platform::IMessageBoxHost {
    // Installs itself as the message box host for its lifetime and removes itself on destruction,
    // so only boxes asked for within its scope are recorded.
    RecordedBoxes() { platform::SetMessageBoxHost(this); }
    ~RecordedBoxes() override { platform::SetMessageBoxHost(nullptr); }
    int ShowMessageBox(const std::string &text, const std::string &, unsigned type) override
    {
        boxes.emplace_back(text, type);
        // Every box is answered IDOK, so a refusal's warning returns at once and the test goes on.
        return platform::IDOK;
    }
    std::vector<std::pair<std::string, unsigned>> boxes;
};

// Each test runs the real settings command over a temporary home directory, with Chinese texts
// loaded unless a test loads English.
class NetworkPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        LoadShippedTexts(Language::Chinese);
        // default_conf's network section gives the defaults that Restore brings in: the number
        // #888 and the user card.
        ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/home/.config/default_conf.txt",
                                                  "[network]\r\nnumber=#888\r\nuser=card\r\npassword=card\r\n"));
    }
    // Empties the text table so that the next test starts with no texts loaded.
    void TearDown() override { carddash::TextTable().LoadFromText(""); }

    std::string ConfigFile() const { return env.root + "/home/.config/Velmar_CDMA_1X/Config.ini"; }
    std::string ConfigText() const
    {
        std::string text;
        platform::ReadWholeFile(ConfigFile(), text);
        return text;
    }
    std::string Stored(const char *key) const
    {
        // A missing key reads as "(none)", so an empty stored value is told apart from an absent
        // one.
        return platform::GetProfileString(ConfigFile(), "Setting", key, "(none)");
    }
    // A settings file of the user's, and the live settings loaded from it.
    void WriteSettings(const std::string &lines)
    {
        std::filesystem::create_directories(env.root + "/home/.config/Velmar_CDMA_1X");
        // The file is written with mode 0600 under a [Setting] section, then loaded into the live
        // settings that the command starts from.
        ASSERT_TRUE(platform::WriteFileAtomically(ConfigFile(), "[Setting]\r\n" + lines, 0600));
        live.Load();
    }
    void Run(std::function<void(CMySheet &, CPageOptionPanelNetwork &)> act)
    {
        // WhenModal runs act once the sheet is modal. act must close the sheet, or the modal run
        // does not end.
        WhenModal<CMySheet>([act](CMySheet &sheet) {
            // The network page is the sheet's only page, at index 0.
            auto *page = dynamic_cast<CPageOptionPanelNetwork *>(sheet.GetPage(0));
            ASSERT_NE(page, nullptr);
            act(sheet, *page);
        });
        COptionsSheet sheet;
        carddash::RunSettingsCommand(live, modes, sheet);
    }
    static void Click(QWidget *control)
    {
        // Clicks near the left edge at mid height, on the box's indicator, so the box toggles and
        // sends its command.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
    }
    static QLineEdit *Edit(CMyPage &page, int id) { return page.Item<QLineEdit>(id); }

    platform_testing::TempEnvironment env;
    carddash::CConnectionSettings live;
    RecordingModes modes;
};

// DNS is in use with two addresses, there is no static address, CHAP is on and PAP is off.
const char *const kUserSettings = "phone=#777\r\nUserId=card\r\nPassWord=secret\r\nDNS1=10.0.0.1\r\nDNS2=10.0.0.2\r\n"
                                  "StaticIP=\r\nDNSEnable=1\r\nUseStaticIP=0\r\nConnectOnStartup=0\r\n"
                                  "AutoReconnect=1\r\nChap=1\r\nPap=0\r\n";

// Cancel discards an edit: the file stays byte for byte, the live settings keep the user name, and
// no mode is sent.
TEST_F(NetworkPageTest, ThePageShowsTheSettingsAndCancelChangesNothing)
{
    WriteSettings(kUserSettings);
    const std::string before = ConfigText();
    Run([&](CMySheet &sheet, CPageOptionPanelNetwork &page) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("设置"));
        EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("网络连接"));
        EXPECT_EQ(Edit(page, kIdcNetUserName)->text(), QStringLiteral("card"));
        EXPECT_EQ(Edit(page, kIdcNetPassword)->text(), QStringLiteral("secret"));
        EXPECT_EQ(Edit(page, kIdcNetPassword)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Edit(page, kIdcNetPhone)->text(), QStringLiteral("#777"));
        EXPECT_EQ(page.AddressControl(kIdcNetPrimaryDns)->Text(), "10.0.0.1");
        EXPECT_TRUE(page.AddressControl(kIdcNetPrimaryDns)->isEnabled());
        EXPECT_FALSE(page.AddressControl(kIdcNetStaticIp)->isEnabled());
        EXPECT_TRUE(page.Item<QCheckBox>(kIdcNetChap)->isChecked());
        EXPECT_EQ(page.ModeList()->count(), 3);
        EXPECT_EQ(page.ModeList()->currentText(), QStringLiteral("混合模式"));
        // WaitUntil is needed because the page's modified state reaches the sheet by a posted
        // message.
        EXPECT_TRUE(WaitUntil([&] { return !sheet.ApplyEnabled(); }));
        SaveShot(sheet, QStringLiteral("options-network-zh"));
        Edit(page, kIdcNetUserName)->setText(QStringLiteral("changed"));
        QTest::mouseClick(sheet.GetDlgItem(IDC_CANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(live.userName, "card");
    EXPECT_EQ(ConfigText(), before);
    EXPECT_TRUE(modes.sent.empty());
}

// Apply stores into the working copy and writes the file at once; the live settings change only
// when the sheet ends with OK.
TEST_F(NetworkPageTest, TypingEnablesApplyAndApplyWritesTheFileAtOnceButNotTheLiveSettings)
{
    WriteSettings(kUserSettings);
    Run([&](CMySheet &sheet, CPageOptionPanelNetwork &page) {
        ASSERT_TRUE(WaitUntil([&] { return !sheet.ApplyEnabled(); }));
        QTest::keyClick(Edit(page, kIdcNetUserName), Qt::Key_End);
        QTest::keyClick(Edit(page, kIdcNetUserName), Qt::Key_X);
        EXPECT_TRUE(WaitUntil([&] { return sheet.ApplyEnabled(); }));
        // Backspace brings the text back to card, equal to the working copy, so Apply turns off
        // again.
        QTest::keyClick(Edit(page, kIdcNetUserName), Qt::Key_Backspace);
        EXPECT_TRUE(WaitUntil([&] { return !sheet.ApplyEnabled(); }));
        QTest::keyClicks(Edit(page, kIdcNetUserName), QStringLiteral("2"));
        ASSERT_TRUE(WaitUntil([&] { return sheet.ApplyEnabled(); }));
        QTest::mouseClick(sheet.GetDlgItem(kIdcApply), Qt::LeftButton);
        EXPECT_EQ(Stored("UserId"), "card2");
        EXPECT_FALSE(sheet.ApplyEnabled());
        EXPECT_TRUE(sheet.isVisible());
        QTest::mouseClick(sheet.GetDlgItem(IDC_CANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(live.userName, "card") << "the live settings change on OK only";
    EXPECT_EQ(Stored("UserId"), "card2");
}

TEST_F(NetworkPageTest, AClearedDnsBoxStoresEmptyAddressesWhateverTheControlsShow)
{
    WriteSettings(kUserSettings);
    Run([&](CMySheet &sheet, CPageOptionPanelNetwork &page) {
        Click(page.GetDlgItem(kIdcNetUseDns));
        EXPECT_FALSE(page.AddressControl(kIdcNetPrimaryDns)->isEnabled());
        EXPECT_EQ(page.AddressControl(kIdcNetPrimaryDns)->Text(), "10.0.0.1");
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    EXPECT_FALSE(live.useDnsServers);
    EXPECT_EQ(live.primaryDns, "");
    EXPECT_EQ(live.secondaryDns, "");
    EXPECT_EQ(Stored("DNSEnable"), "0");
    EXPECT_EQ(Stored("DNS1"), "");
    EXPECT_EQ(Stored("DNS2"), "");
}

TEST_F(NetworkPageTest, AStoredZeroAddressShowsEmptyAndAPartOfAnAddressIsStoredEmpty)
{
    WriteSettings("phone=#777\r\nStaticIP=0.12.0.1\r\nUseStaticIP=1\r\nAutoReconnect=1\r\n");
    Run([&](CMySheet &sheet, CPageOptionPanelNetwork &page) {
        CIpAddressCtrl *address = page.AddressControl(kIdcNetStaticIp);
        EXPECT_TRUE(address->isEnabled());
        EXPECT_TRUE(address->IsBlank());
        // Three fields typed, with the dot moving on: not a whole address.
        address->Field(0)->setFocus();
        // Typing 192.168.1 fills three fields, with the dot moving on to the next one. The fourth
        // stays blank, so Text is empty, and an empty address is stored while the static box stays
        // ticked.
        for (QChar c : QStringLiteral("192.168.1"))
            QTest::keyClick(sheet.focusWidget(), c.toLatin1());
        EXPECT_EQ(address->Field(1)->text(), QStringLiteral("168"));
        EXPECT_EQ(address->Text(), "");
        SaveShot(sheet, QStringLiteral("options-static-zh"));
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    EXPECT_TRUE(live.useStaticIp);
    EXPECT_EQ(live.staticIp, "");
    EXPECT_EQ(Stored("StaticIP"), "");
}

TEST_F(NetworkPageTest, TheCardsModeIsShownAndANewOneIsSentAfterTheSheetClosed)
{
    LoadShippedTexts(Language::English);
    WriteSettings(kUserSettings);
    // The card answers 1X only, and two Down keys reach Hybrid. Exactly one code, hybrid, is sent,
    // and no modal window is up when it goes.
    modes.answer = carddash::kNetworkMode1xOnly;
    Run([&](CMySheet &sheet, CPageOptionPanelNetwork &page) {
        EXPECT_EQ(page.ModeList()->currentText(), QStringLiteral("1X only"));
        QTest::keyClick(page.ModeList(), Qt::Key_Down);
        QTest::keyClick(page.ModeList(), Qt::Key_Down);
        EXPECT_EQ(page.ModeList()->currentText(), QStringLiteral("Hybrid"));
        EXPECT_TRUE(WaitUntil([&] { return sheet.ApplyEnabled(); }));
        SaveShot(sheet, QStringLiteral("options-network-en"));
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    EXPECT_EQ(modes.sent, std::vector<int>{carddash::kNetworkModeHybrid});
    EXPECT_FALSE(modes.sheetOpenWhenSent);
}

// Restore shows the defaults without saving anything. OK then stores them, with the phone and user
// from default_conf and zero for five flags.
TEST_F(NetworkPageTest, RestoreThenOkStoresTheDefaults)
{
    WriteSettings("phone=*99#\r\nUserId=x\r\nPassWord=y\r\nDNS1=10.0.0.1\r\nDNS2=10.0.0.2\r\nStaticIP=1.2.3.4\r\n"
                  "DNSEnable=1\r\nUseStaticIP=1\r\nConnectOnStartup=1\r\nAutoReconnect=0\r\nChap=1\r\nPap=1\r\n");
    Run([&](CMySheet &sheet, CPageOptionPanelNetwork &page) {
        QTest::mouseClick(sheet.GetDlgItem(kIdcRestore), Qt::LeftButton);
        EXPECT_EQ(Edit(page, kIdcNetPhone)->text(), QStringLiteral("#888"));
        EXPECT_FALSE(page.Item<QCheckBox>(kIdcNetUseDns)->isChecked());
        EXPECT_TRUE(page.AddressControl(kIdcNetPrimaryDns)->IsBlank());
        EXPECT_EQ(Stored("phone"), "*99#") << "restore saves nothing";
        QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    EXPECT_EQ(Stored("phone"), "#888");
    EXPECT_EQ(Stored("UserId"), "card");
    EXPECT_EQ(Stored("AutoReconnect"), "1");
    for (const char *flag : {"DNSEnable", "UseStaticIP", "ConnectOnStartup", "Chap", "Pap"})
        EXPECT_EQ(Stored(flag), "0") << flag;
    EXPECT_EQ(Stored("DNS1"), "");
    EXPECT_EQ(Stored("StaticIP"), "");
    // The defaults' mode text differs from the card's unknown mode only in name: nothing sent.
    EXPECT_TRUE(modes.sent.empty());
}

TEST_F(NetworkPageTest, AnAddressNoDialCanUseIsRefusedWithItsOwnTextOnOkAndApply)
{
    for (Language language : {Language::Chinese, Language::English}) {
        LoadShippedTexts(language);
        WriteSettings(kUserSettings);
        const std::string before = ConfigText();
        // Declared in each pass, so each language's boxes are recorded separately.
        RecordedBoxes asked;
        auto set = [](CIpAddressCtrl *control, int a, int b, int c, int d) { control->SetFields({a, b, c, d}); };
        Run([&](CMySheet &sheet, CPageOptionPanelNetwork &page) {
            Click(page.GetDlgItem(kIdcNetUseStaticIp));
            set(page.AddressControl(kIdcNetStaticIp), 127, 0, 0, 1);
            QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
            EXPECT_TRUE(sheet.isVisible()) << "refused: the sheet stays";
            set(page.AddressControl(kIdcNetStaticIp), 10, 1, 2, 3);
            set(page.AddressControl(kIdcNetPrimaryDns), 224, 0, 0, 1);
            // Apply is clicked only once it is enabled, after the posted modified state has
            // arrived.
            ASSERT_TRUE(WaitUntil([&] { return sheet.ApplyEnabled(); }));
            QTest::mouseClick(sheet.GetDlgItem(kIdcApply), Qt::LeftButton);
            // The refused Apply wrote nothing: the file still equals the one written for this
            // pass.
            EXPECT_EQ(ConfigText(), before) << "Apply saves nothing refused";
            set(page.AddressControl(kIdcNetPrimaryDns), 0, 0, 0, 0);
            QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
            set(page.AddressControl(kIdcNetPrimaryDns), 255, 255, 255, 255);
            QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
            EXPECT_TRUE(sheet.isVisible());
            set(page.AddressControl(kIdcNetPrimaryDns), 10, 0, 0, 9);
            QTest::mouseClick(sheet.GetDlgItem(IDC_OK), Qt::LeftButton);
        });
        const unsigned warning = platform::MB_OK | platform::MB_ICONWARNING;
        EXPECT_EQ(asked.boxes, (std::vector<std::pair<std::string, unsigned>>{
                                   {carddash::RefusedAddressText("127.0.0.1"), warning},
                                   {carddash::RefusedAddressText("224.0.0.1"), warning},
                                   {carddash::RefusedAddressText("0.0.0.0"), warning},
                                   {carddash::RefusedAddressText("255.255.255.255"), warning}}));
        // Only the final, accepted values reach the live settings and the file.
        EXPECT_EQ(live.staticIp, "10.1.2.3");
        EXPECT_EQ(live.primaryDns, "10.0.0.9");
        EXPECT_EQ(Stored("DNS1"), "10.0.0.9");
        // What the user reads (the buttons in the same language).
        ScopedLang lang(language == Language::Chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        // The scoped locale sets the language of the message box's own buttons for the picture.
        std::unique_ptr<QMessageBox> box =
            BuildMessageBox(carddash::RefusedAddressText("127.0.0.1"), GetText(561), warning);
        box->show();
        SaveShot(*box, QStringLiteral("options-address-refused-") +
                           (language == Language::Chinese ? QStringLiteral("zh") : QStringLiteral("en")));
    }
}

} // namespace
