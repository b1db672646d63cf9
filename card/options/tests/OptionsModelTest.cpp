// The options sheet's rules without windows: mode texts and codes, address
// texts, the page's comparison with the settings and its OK step, and the
// Settings command: Cancel, OK, the mode request after the sheet, and a card
// that cannot tell its mode.
#include "card/OptionsModel.h"
#include "card/TextTable.h"
#include "platform/FileUtil.h"
#include "platform/ProfileFile.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace carddash;

namespace {

class OptionsModelTest : public ::testing::Test {
protected:
    // Every GetText call in these tests reads this table, so a missing resource file stops each
    // test here and not at a confusing text comparison later.
    void SetUp() override { ASSERT_TRUE(TextTable().LoadFile(CARDDASH_LOCALIZE_DIR "/resource/resource.txt")); }
    // The table is emptied after each test because the refusal test replaces it with a one-line
    // table, which would otherwise carry over into later tests.
    void TearDown() override { TextTable().LoadFromText(""); }
    // The configuration file lies under the temporary environment's root, so Load and the OK step
    // write there and not into a real home directory.
    std::string ConfigFile() const { return env.root + "/home/.config/Velmar_CDMA_1X/Config.ini"; }
    std::string ConfigText() const
    {
        std::string text;
        platform::ReadWholeFile(ConfigFile(), text);
        return text;
    }
    platform_testing::TempEnvironment env;
};

TEST_F(OptionsModelTest, ModeTextsCodesAndListItems)
{
    // Codes and list items order the modes differently: code 0 is HSD only and code 1 is 1x only,
    // but in the list 1x only is item 0 and HSD only is item 1; hybrid is 2 in both.
    const std::string x1 = GetText(kTextMode1xOnly), hsd = GetText(kTextModeHsdOnly), hybrid = GetText(kTextModeHybrid);
    EXPECT_EQ(ModeTextOfCode(0), hsd);
    EXPECT_EQ(ModeTextOfCode(1), x1);
    EXPECT_EQ(ModeTextOfCode(2), hybrid);
    // Any code other than 0 or 1, such as 7, falls back to the hybrid text.
    EXPECT_EQ(ModeTextOfCode(7), hybrid);
    EXPECT_EQ(ModeCodeOfText(hsd), 0);
    EXPECT_EQ(ModeCodeOfText(x1), 1);
    // The literal "HYBRID" is recognised as hybrid too, both as code 2 and as item 2.
    EXPECT_EQ(ModeCodeOfText("HYBRID"), 2);
    EXPECT_EQ(ModeItemOfText(x1), 0);
    EXPECT_EQ(ModeItemOfText(hsd), 1);
    EXPECT_EQ(ModeItemOfText("HYBRID"), 2);
    // Each of the three items must survive the trip item to text and back to item.
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(ModeItemOfText(ModeTextOfItem(item)), item);
}

// An address text goes to four optional fields and back. An empty text, or one whose first field
// is 0, shows empty. A missing fourth field shows as 0, and 300 is capped at 255.
TEST_F(OptionsModelTest, AddressTexts)
{
    struct Case {
        const char *text;
        const char *shown; // the text of the control that shows it
    } cases[] = {
        {"", ""},
        {"0.1.2.3", ""},
        {"0.0.0.0", ""},
        {"10.0.0.138", "10.0.0.138"},
        {"192.168.1", "192.168.1.0"},
        {"300.1.2.3", "255.1.2.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IpTextOfFields(IpFieldsOfText(c.text)), c.shown) << c.text;
    // One absent field in the middle is enough for the whole address to show empty.
    IpFields partly = {1, 2, std::nullopt, 4};
    EXPECT_EQ(IpTextOfFields(partly), "");
}

TEST_F(OptionsModelTest, ThePageDiffersByEachValueAndTheBoxesDecideTheAddresses)
{
    CConnectionSettings settings;
    settings.userName = "card";
    settings.useDnsServers = true;
    settings.primaryDns = "10.0.0.1";
    settings.secondaryDns = "10.0.0.2";
    settings.networkMode = "HYBRID";
    // Values taken from the settings and compared with the same settings must not differ;
    // otherwise every case below would pass trivially.
    const NetworkPageValues same = PageValuesOf(settings);
    EXPECT_FALSE(PageDiffers(same, settings));
    const std::vector<std::function<void(NetworkPageValues &)>> changes = {
        [](auto &p) { p.userName += "x"; },
        [](auto &p) { p.password = "secret"; },
        [](auto &p) { p.phoneNumber = "#778"; },
        [](auto &p) { p.connectAtStartup = !p.connectAtStartup; },
        [](auto &p) { p.reconnectAutomatically = !p.reconnectAutomatically; },
        [](auto &p) { p.modeText = GetText(kTextModeHybrid); },
        [](auto &p) { p.requireChap = true; },
        [](auto &p) { p.requirePap = true; },
        [](auto &p) { p.useStaticIp = true; },
        [](auto &p) { p.useDnsServers = false; },
        [](auto &p) { p.primaryDns = "10.0.0.3"; },
        [](auto &p) { p.secondaryDns = ""; },
    };
    // Each change is applied alone to a fresh copy, and the index is printed so a failure names
    // the lambda.
    for (size_t i = 0; i < changes.size(); ++i) {
        NetworkPageValues page = same;
        changes[i](page);
        EXPECT_TRUE(PageDiffers(page, settings)) << i;
    }
    // A static address typed while its box is clear does not count.
    NetworkPageValues page = same;
    // The static address is compared only while its box is checked.
    page.staticIp = "1.2.3.4";
    EXPECT_FALSE(PageDiffers(page, settings));
    // A stored "0." address shows empty: with its box checked that differs.
    settings.useStaticIp = true;
    // A stored address starting with "0." shows empty on the page, so checking the box makes the
    // page differ from the stored text.
    settings.staticIp = "0.1.2.3";
    EXPECT_EQ(PageValuesOf(settings).staticIp, "");
    EXPECT_TRUE(PageDiffers(PageValuesOf(settings), settings));
}

TEST_F(OptionsModelTest, TheOkStepStoresEmptyAddressesForClearedBoxesAndLeavesTheMode)
{
    CConnectionSettings settings;
    settings.networkMode = "HYBRID";
    NetworkPageValues page;
    page.userName = "u";
    page.password = "p";
    page.phoneNumber = "#777";
    page.useDnsServers = false;
    page.primaryDns = "10.0.0.1";
    page.secondaryDns = "10.0.0.2";
    page.useStaticIp = true;
    page.staticIp = "192.168.0.9";
    page.modeText = GetText(kTextMode1xOnly);
    // The DNS box is clear, so both name servers are stored empty even though texts were typed.
    // The static box is checked, so its address is kept. The mode text is not stored here.
    StorePageValues(page, settings);
    EXPECT_EQ(settings.userName, "u");
    EXPECT_EQ(settings.primaryDns, "");
    EXPECT_EQ(settings.secondaryDns, "");
    EXPECT_FALSE(settings.useDnsServers);
    EXPECT_EQ(settings.staticIp, "192.168.0.9");
    EXPECT_EQ(settings.networkMode, "HYBRID");
}

// The card's mode service and the sheet, scripted.
struct FakeModes : INetworkModeService {
    // With no answer the query fails and leaves code untouched; each call is counted either way.
    bool QueryNetworkMode(int &code) override
    {
        ++queries;
        if (!answer) return false;
        code = *answer;
        return true;
    }
    // Each requested mode is recorded in order, so a test can tell "nothing sent" from "sent
    // once".
    void SetNetworkMode(int code) override { sent.push_back(code); }
    std::optional<int> answer;
    int queries = 0;
    std::vector<int> sent;
};

struct FakeSheet : IOptionsSheet {
    // Records the mode the working copy carried when the sheet opened, edits that copy, and
    // reports the sheet's mode choice and whether it ended with OK.
    bool Run(CConnectionSettings &working, std::string &sheetMode) override
    {
        shownMode = working.networkMode;
        if (edit) edit(working);
        sheetMode = mode;
        return ok;
    }
    std::function<void(CConnectionSettings &)> edit;
    std::string mode;
    bool ok = false;
    std::string shownMode;
};

TEST_F(OptionsModelTest, CancelChangesNothingAndSendsNoMode)
{
    CConnectionSettings live;
    // Load reads the empty temporary configuration, so the snapshot below reflects what Load left
    // behind.
    live.Load();
    live.userName = "live";
    const std::string before = ConfigText();
    FakeModes modes;
    modes.answer = 1;
    FakeSheet sheet;
    sheet.edit = [](CConnectionSettings &working) { working.userName = "edited"; };
    RunSettingsCommand(live, modes, sheet);
    // The card answers code 1, so the working copy shows the 1x-only text before the sheet runs.
    EXPECT_EQ(sheet.shownMode, GetText(kTextMode1xOnly));
    EXPECT_EQ(live.userName, "live");
    // Cancel must not write the file: its text is compared with the snapshot taken before.
    EXPECT_EQ(ConfigText(), before);
    EXPECT_TRUE(modes.sent.empty());
}

TEST_F(OptionsModelTest, OkTakesTheWorkingCopyOverAndAChangedModeIsSent)
{
    CConnectionSettings live;
    live.Load();
    // The ports are not on the sheet, so OK must keep them on the live settings rather than copy
    // an empty value back.
    live.modemPort = "/dev/velmarit-modem";
    live.interface1Port = "/dev/velmarit-if01";
    FakeModes modes;
    modes.answer = 1;
    FakeSheet sheet;
    sheet.ok = true;
    sheet.edit = [](CConnectionSettings &working) {
        working.userName = "someone";
        working.useDnsServers = true;
        working.primaryDns = "10.1.1.1";
    };
    sheet.mode = GetText(kTextModeHybrid);
    RunSettingsCommand(live, modes, sheet);
    EXPECT_EQ(live.userName, "someone");
    EXPECT_EQ(live.primaryDns, "10.1.1.1");
    // The live mode stays the card's answer (1x only); the sheet's hybrid choice only becomes a
    // request, code 2.
    EXPECT_EQ(live.networkMode, GetText(kTextMode1xOnly));
    EXPECT_EQ(live.modemPort, "/dev/velmarit-modem") << "the detection results stay";
    EXPECT_EQ(live.interface1Port, "/dev/velmarit-if01");
    EXPECT_EQ(platform::GetProfileString(ConfigFile(), "Setting", "UserId", "(none)"), "someone");
    EXPECT_EQ(platform::GetProfileString(ConfigFile(), "Setting", "DNS1", "(none)"), "10.1.1.1");
    EXPECT_EQ(modes.sent, std::vector<int>{2});

    // The same mode again: nothing is sent.
    sheet.mode = GetText(kTextMode1xOnly);
    // The card still answers 1, and the sheet now chooses 1x only, so there is no change and no
    // request.
    RunSettingsCommand(live, modes, sheet);
    EXPECT_EQ(modes.sent, std::vector<int>{2});
}

TEST_F(OptionsModelTest, ACardThatCannotTellItsModeKeepsTheDefaultsText)
{
    CConnectionSettings live;
    // The query fails, so the working copy keeps the settings' default mode text, and that text is
    // what the sheet shows.
    FakeModes modes; // no answer, as with DevService
    FakeSheet sheet;
    sheet.mode = "HYBRID"; // the page kept the working copy's text
    RunSettingsCommand(live, modes, sheet);
    EXPECT_EQ(sheet.shownMode, "HYBRID");
    // The sheet returned its shown text unchanged and was not OK'd, so nothing is requested.
    EXPECT_TRUE(modes.sent.empty());
    // Applied and then cancelled with another choice: the request follows.
    sheet.mode = GetText(kTextModeHsdOnly);
    // Although the sheet ends without OK again, a choice that differs from the shown text is still
    // requested: HSD only is code 0.
    RunSettingsCommand(live, modes, sheet);
    EXPECT_EQ(modes.sent, std::vector<int>{0});
}

} // namespace

namespace {

TEST_F(OptionsModelTest, AddressesADialCannotUseAreRefusedWithTheirOwnText)
{
    struct Case {
        const char *address;
        bool usable;
    } cases[] = {
        {"10.0.0.138", true}, {"192.168.1.1", true},      {"1.2.3.4", true},          {"223.255.255.254", true},
        {"127.0.0.1", false}, {"127.255.255.254", false}, {"224.0.0.1", false},       {"239.1.2.3", false},
        {"0.0.0.0", false},   {"0.1.2.3", false},         {"255.255.255.255", false}, {"240.0.0.1", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DialCanUseAddress(c.address), c.usable) << c.address;
        // As the static address and as either name server, while its box is checked.
        for (int place = 0; place < 3; ++place) {
            NetworkPageValues page;
            page.useStaticIp = place == 0;
            page.useDnsServers = place != 0;
            page.staticIp = place == 0 ? c.address : "";
            // The primary name server gets a usable address when it is not the one under test, so
            // only the tested address can be reported.
            page.primaryDns = place == 1 ? c.address : "8.8.8.8";
            page.secondaryDns = place == 2 ? c.address : "";
            EXPECT_EQ(UnusableAddressOf(page), c.usable ? "" : c.address) << c.address << " at " << place;
            // A box that is clear stores no address: nothing to refuse.
            page.useStaticIp = page.useDnsServers = false;
            // With both boxes clear, no field is checked at all.
            EXPECT_EQ(UnusableAddressOf(page), "") << c.address << " at " << place;
        }
    }
    // The refusal text must contain the address and have no %s placeholder left in it.
    const std::string text = RefusedAddressText("127.0.0.1");
    EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;
    TextTable().LoadFromText("719;;;%s %d %n refused\n");
    // Only %s is replaced; %d and %n stay as typed, so the table's text is never used as a printf
    // format.
    EXPECT_EQ(RefusedAddressText("224.0.0.1"), "224.0.0.1 %d %n refused") << "the translator's text is no format";
}

} // namespace
