// The installer's whole flows inside the real ProgressPane window (offscreen),
// against device tables and the simulated card: the interface table and the
// collecting, a failing driver, the COM name database, the card's CD-ROM,
// DiskMonitor, the removal's files, the log, the driver folders, and a
// second run and a removal of nothing.
#include "Installer.h"
#include "InstallerSystem.h"
#include "LinuxSteps.h"
#include "QtPrgDlgWindow.h"

#include "cardsim/SimCard.h"
#include "drvsetup/CardRules.h"
#include "drvsetup/DrvSetup.h"
#include "platform/Clock.h"
#include "platform/DeviceTable.h"
#include "platform/MessageBox.h"
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

using namespace installer;
using platform::DeviceTableEntry;
using platform_testing::TempEnvironment;
namespace fs = std::filesystem;

namespace {

DeviceTableEntry Interface(const std::string &pid, int mi, int problem = 0, bool present = true, bool modem = false)
{
    const std::string hw = "USB\\VID_3A9C&PID_" + pid + "&MI_0" + std::to_string(mi);
    return {modem ? "Modem" : "Ports", hw, hw + "\\7&1A2B3C&0&000" + std::to_string(mi), "/tmp/p" + std::to_string(mi),
            "x", present, problem};
}

const DeviceTableEntry kChipCdrom{"CDROM", "USBSTOR\\CdRomVelmarMTFFF4",
                                  "USBSTOR\\CDROM&VEN_GENERIC&PROD_VELMARMTFFF4&REV_1.00\\8&1", "/tmp/sr1", "cd",
                                  true, 0};

// A clock that runs the flow's waits at once and lets a test act on them.
class FlowClock : public platform::ManualClock {
public:
    void SleepMs(uint32_t milliseconds) override
    {
        ManualClock::SleepMs(milliseconds);
        if (onSleep) onSleep(milliseconds);
    }
    std::function<void(uint32_t)> onSleep;
};

struct FlowFixture : ::testing::Test {
    TempEnvironment env;
    std::string bin = env.root + "/app/bin/";
    std::string table = env.root + "/devices.txt";
    std::string scratchRoot = env.root + "/rootfs";
    FlowClock clock;
    platform::ScopedClock scopedClock{clock};
    std::mutex lock;
    std::vector<std::string> boxes; // guarded by lock
    std::function<void(const std::string &)> onBox;

    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The program folder: the installer with its watcher and its service
        // program beside it.
        fs::create_directories(bin);
        platform::Paths::OverrideProgramPath(bin + "Installer");
        for (const char *file : {"libWizWatch.so", "DiskMonitor"})
            fs::create_symlink(std::string(SUITE_BIN_DIR) + "/" + file, bin + file);
        env.Set("VELMARIT_SETUP_TEXTS", SETUP_TEXTS_EN);
        env.Set("CARDDASH_DEVICE_TABLE", table);
        env.Set("VELMARIT_ROOT", scratchRoot);
        env.Set("CARDDASH_NATIVE_ARCH", "x86");
        ResetLog();
        progresspane::SetMessageBoxHook([this](QMessageBox &box) {
            const std::string text = box.text().toStdString();
            {
                std::lock_guard<std::mutex> guard(lock);
                boxes.push_back(text);
            }
            if (onBox) onBox(text);
            return platform::IDOK;
        });
    }
    void TearDown() override { progresspane::SetMessageBoxHook(nullptr); }

    void Write(const std::vector<DeviceTableEntry> &rows) { ASSERT_TRUE(platform::WriteDeviceTable(table, rows)); }
    void SetComDb(uint8_t first, uint8_t second, uint8_t third)
    {
        std::string value(kComDbLength, '\0');
        value[0] = static_cast<char>(first);
        value[1] = static_cast<char>(second);
        value[2] = static_cast<char>(third);
        ASSERT_TRUE(WriteComDb(value));
    }
    std::vector<std::string> Boxes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return boxes;
    }
    // The run's outcome: empty when it succeeded, else the failure it
    // reports (the program's exit code 1 and its line on standard error).
    std::string Run(bool install)
    {
        DialUpSettings dial;
        SystemSetupOptions options;
        options.root = scratchRoot;
        LinuxSystemSteps steps(dial, options);
        CUpdateInstaller installer(install, CreatePaneWindow(), &steps);
        installer.Execute();
        EXPECT_EQ(installer.Succeeded(), installer.FailureText().empty());
        return installer.FailureText();
    }
    std::string DiskMonitorState()
    {
        std::string text;
        platform::ReadWholeFile(env.root + "/system/DiskMonitor.state", text);
        return text;
    }
    bool RulesInstalled() { return fs::exists(scratchRoot + "/" + drvsetup::kRulesFile); }
};

} // namespace

TEST_F(FlowFixture, InstallsTheCollectedInterfacesOfOneProductAndSucceeds)
{
    struct Case {
        const char *name;
        std::vector<DeviceTableEntry> rows;
        int collected;
    } cases[] = {
        // Optional interface 3 absent: interfaces 0 to 2.
        {"FFFE without interface 3",
         {Interface("FFFE", 0, 28, true, true), Interface("FFFE", 1, 28), Interface("FFFE", 2, 28)}, 3},
        // FFF6: the modem on interface 1, ports on 2 and 3, 4 when present.
        {"FFF6 without interface 4", {Interface("FFF6", 1, 28, true, true), Interface("FFF6", 2), Interface("FFF6", 3)}, 3},
        {"FFF6 with interface 4",
         {Interface("FFF6", 1, 0, true, true), Interface("FFF6", 2), Interface("FFF6", 3), Interface("FFF6", 4)}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DeviceTableEntry> rows = c.rows;
        rows.push_back(kChipCdrom);
        Write(rows);
        SetComDb(0x05, 0x00, 0x00);
        { std::lock_guard<std::mutex> guard(lock); boxes.clear(); }
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run(true), "");
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_NE(out.find("找到" + std::to_string(c.collected) + "个新硬件\n"), std::string::npos) << out;
        for (const DeviceTableEntry &row : c.rows)
            EXPECT_NE(out.find("更新硬件" + row.hardwareId + "的驱动完成\n"), std::string::npos) << row.hardwareId;
        EXPECT_EQ(Boxes(), std::vector<std::string>{"The drivers were installed successfully."});
        // Every interface has its driver; the CD-ROM is disabled; ComDB as it was.
        for (const DeviceTableEntry &row : platform::ReadDeviceTable(table))
            EXPECT_EQ(row.problem, row.deviceClass == "CDROM" ? platform::kProblemDisabled : 0) << row.instanceId;
        EXPECT_EQ(ReadComDb()[0], 0x05);
        EXPECT_EQ(ReadComDb()[1], 0x00);
        EXPECT_EQ(DiskMonitorState().substr(DiskMonitorState().size() - 24), "unregistered\nregistered\n");
        // On Linux the card's rules and the dial-up set-up are in place.
        EXPECT_TRUE(RulesInstalled());
        EXPECT_TRUE(fs::exists(scratchRoot + "/etc/ppp/peers/High Speed Data"));
    }
}

TEST_F(FlowFixture, AFailingPortDriverShowsItsFailureRestoresComDbAndTakesBackTheRules)
{
    Write({Interface("FFFE", 0, 28, true, true), Interface("FFFE", 1, 10), Interface("FFFE", 2, 28)});
    SetComDb(0x01, 0x00, 0x80);
    bool reservedDuringRun = false;
    clock.onSleep = [&](uint32_t) {
        const std::string comDb = ReadComDb();
        reservedDuringRun |= static_cast<uint8_t>(comDb[0]) == 0xFF && comDb[1] == 0x0F;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run(true), "The serial port driver could not be installed(5)");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(reservedDuringRun);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The serial port driver could not be installed(5)"});
    EXPECT_NE(out.find("更新硬件USB\\VID_3A9C&PID_FFFE&MI_00的驱动完成"), std::string::npos);
    EXPECT_EQ(out.find("MI_02"), std::string::npos); // the rest is skipped
    const std::string comDb = ReadComDb();
    EXPECT_EQ(comDb[0], 0x01);
    EXPECT_EQ(comDb[1], 0x00);
    EXPECT_EQ(static_cast<uint8_t>(comDb[2]), 0x80);
    EXPECT_FALSE(RulesInstalled());
    EXPECT_FALSE(fs::exists(scratchRoot + "/etc/ppp"));
    EXPECT_EQ(DiskMonitorState(), "");
}

TEST_F(FlowFixture, NoCardTimesOutAfterTwoMinutesWithNothingInstalled)
{
    Write({});
    const uint64_t start = clock.NowMs();
    testing::internal::CaptureStdout();
    const std::string failure = Run(true);
    // What it waits for is said on the console too, once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Please insert the Velmar High Speed Data Card...\n");
    EXPECT_EQ(failure, "The data card was not found.\r\nPlease check that it is plugged in and run the setup again.");
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "The data card was not found.\r\nPlease check that it is plugged in and run the setup again."});
    EXPECT_GE(clock.NowMs() - start, kDeviceWaitMs);
    EXPECT_LT(clock.NowMs() - start, kDeviceWaitMs + 2 * kSwitchSettleMs);
    EXPECT_FALSE(RulesInstalled());
    EXPECT_EQ(ReadComDb(), std::string(kComDbLength, '\0'));
}

TEST_F(FlowFixture, RemovalWaitsForTheUnplugDeletesExactlyItsFilesAndEnablesTheCdrom)
{
    // Installed first (a second installation is harmless), then removed.
    Write({Interface("FFFE", 0, 0, true, true), Interface("FFFE", 1), Interface("FFFE", 2), kChipCdrom});
    EXPECT_EQ(Run(true), "");
    EXPECT_EQ(Run(true), "");
    EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "The drivers were installed successfully.")));

    // The user data folder is in the application-data folder, where the
    // dashboard keeps its settings file.
    const std::string data = env.root + "/home/.config/VelmarEVDO/";
    const std::string dashboard = env.root + "/home/.config/Velmar_CDMA_1X/";
    fs::create_directories(data);
    fs::create_directories(dashboard);
    const std::vector<std::string> removed = {data + "Setting.txt", data + "DefaultSetting.txt", dashboard + "Config.ini",
                                              bin + "log.txt", bin + "log1.txt", bin + "LOGbook.TXT"};
    // The user's files of the dial-up entry the texts name go too.
    const std::string ppp = env.root + "/home/.config/velmarit/ppp/";
    fs::create_directories(ppp);
    const std::vector<std::string> dialUp = {ppp + "High Speed Data", ppp + "High Speed Data.secrets"};
    for (const std::string &file : dialUp)
        std::ofstream(file) << "x";
    std::ofstream(ppp + "Other Entry") << "x";
    const std::vector<std::string> kept = {ppp + "Other Entry", data + "Other.txt", dashboard + "resource.txt", bin + "mylog.txt",
                                           bin + "log.txt.bak", bin + "catalog.txt"};
    for (const std::string &file : removed)
        std::ofstream(file) << "x";
    for (const std::string &file : kept)
        std::ofstream(file) << "x";

    env.Set("CARDDASH_NATIVE_ARCH", "amd64");
    SetComDb(0xFF, 0xFF, 0xFF);
    { std::lock_guard<std::mutex> guard(lock); boxes.clear(); }
    // The card is still plugged in: asked until it is pulled out.
    int asked = 0;
    onBox = [&](const std::string &text) {
        if (text.find("unplug") == std::string::npos || ++asked < 2) return;
        std::vector<DeviceTableEntry> rows = platform::ReadDeviceTable(table);
        for (DeviceTableEntry &row : rows)
            row.present = false;
        platform::WriteDeviceTable(table, rows);
    };
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Boxes().size(), 2u);
    for (const std::string &file : removed)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const std::string &file : dialUp)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const std::string &file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
    // 64-bit XP: only COM1 to COM12 keep their marks.
    const std::string comDb = ReadComDb();
    EXPECT_EQ(static_cast<uint8_t>(comDb[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(comDb[1]), 0x0F);
    EXPECT_EQ(comDb[2], 0);
    // The CD-ROM is enabled again although the card is out.
    for (const DeviceTableEntry &row : platform::ReadDeviceTable(table))
        if (row.deviceClass == "CDROM") {
            EXPECT_EQ(row.problem, 0);
        }
    EXPECT_EQ(DiskMonitorState().substr(DiskMonitorState().size() - 13), "unregistered\n");
    // Everything the Linux steps wrote is gone, and nothing else was there.
    EXPECT_FALSE(RulesInstalled());
    std::vector<std::string> left;
    for (const auto &entry : fs::recursive_directory_iterator(scratchRoot))
        if (!entry.is_directory()) left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.front();

    // A removal of what is not installed succeeds quietly, and makes no folder.
    { std::lock_guard<std::mutex> guard(lock); boxes.clear(); }
    fs::remove_all(data);
    EXPECT_EQ(Run(false), "");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(fs::exists(env.root + "/home/Application Data"));
}

TEST_F(FlowFixture, SimulatedCardInItsCdromFaceIsSwitchedAndInstalled)
{
    cardsim::Options options;
    options.runDir = env.root + "/card";
    options.deviceTablePath = table;
    options.face = cardsim::CardFace::Cdrom;
    cardsim::SimCard card(options);
    ASSERT_TRUE(card.Start()) << card.LastError();
    // The switch settles while the card brings up its ports.
    clock.onSleep = [&](uint32_t ms) {
        if (ms == kSwitchSettleMs) card.WaitFace(cardsim::CardFace::Modem, 10000);
    };
    testing::internal::CaptureStdout();
    Run(true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("找到3个新硬件\n"), std::string::npos) << out;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The drivers were installed successfully."});

    // Removal: asked to pull the card out, which the test then does.
    { std::lock_guard<std::mutex> guard(lock); boxes.clear(); }
    onBox = [&](const std::string &) { card.Remove(); };
    Run(false);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please unplug the data card, then press OK to go on removing its drivers."});
    EXPECT_FALSE(RulesInstalled());
}

TEST_F(FlowFixture, LogFileIsEmptiedAtTheStartAndReceivesTheLines)
{
    std::ofstream(bin + "EnableLog.txt") << "old run\n";
    Write({Interface("FFFE", 0, 0, true, true), Interface("FFFE", 1), Interface("FFFE", 2), kChipCdrom});
    testing::internal::CaptureStdout();
    Run(true);
    testing::internal::GetCapturedStdout();
    std::string log;
    ASSERT_TRUE(platform::ReadWholeFile(bin + "EnableLog.txt", log));
    EXPECT_EQ(log.find("old run"), std::string::npos);
    for (const char *line : {"Device Compatible ID : USB\\VID_3A9C&PID_FFFE&MI_00", "IsUsbChipID Found OK :",
                             "vecInstanceID.size()  =  1", "Service Command Line:", "Service Start OK"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // Without the file nothing is logged.
    fs::remove(bin + "EnableLog.txt");
    ResetLog();
    Run(true);
    EXPECT_FALSE(fs::exists(bin + "EnableLog.txt"));
}

TEST(InstallerFolders, DriverFolderBySystemAndBitness)
{
    TempEnvironment env;
    platform::Paths::OverrideProgramPath(env.root + "/app/bin/Installer");
    struct Case {
        const char *version;
        const char *arch;
        const char *folder;
    } cases[] = {
        {"5.1", "x86", "WinXP/"},        {"5.1", "amd64", "WinXP-AMD64/"}, {"5.2", "amd64", "WinXP-AMD64/"},
        {"6.0", "amd64", "Vista/AMD64/"}, {"6.1", "x86", "Vista/X86/"},     {"5.0", "x86", "Win2K/"},
        {"4.10", "x86", "Win2K/"},        {"4.90", "amd64", "Win2K/"},
    };
    for (const Case &c : cases) {
        env.Set("CARDDASH_OSVERSION", c.version);
        env.Set("CARDDASH_NATIVE_ARCH", c.arch);
        EXPECT_EQ(DriverFolder(), env.root + "/app/Driver/" + c.folder) << c.version << " " << c.arch;
        EXPECT_EQ(PortInfPath(), env.root + "/app/Driver/" + c.folder + "velmarmtser.inf");
    }
}

TEST(InstallerTable, RowsAndProductsAreConsistent)
{
    // Every row's product is one of the product codes, and each product has
    // exactly one modem row; the modem rows are what the modem INF file
    // serves and the port rows what the port INF file serves, in order.
    std::map<std::string, int> modems;
    for (const TInterfaceTableRow &row : kInterfaceRows) {
        const std::string product = ProductCodeOf(row.hardwareId);
        ASSERT_FALSE(product.empty()) << row.hardwareId;
        if (row.installer == RowInstaller::M) ++modems[product];
    }
    EXPECT_EQ(modems.size(), kProductCodeCount);
    for (const auto &[product, count] : modems)
        EXPECT_EQ(count, 1) << product;
    EXPECT_EQ(ProductCodeOf("USB\\VID_3A9C&PID_FFF6&MI_01"), "_FFF6");
    std::vector<std::string> modemRows, portRows;
    for (const TInterfaceTableRow &row : kInterfaceRows)
        (row.installer == RowInstaller::M ? modemRows : portRows).push_back(row.hardwareId);
    const auto sorted = [](std::vector<std::string> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(drvsetup::InfIds(ModemInfPath())), sorted(modemRows));
    EXPECT_EQ(sorted(drvsetup::InfIds(PortInfPath())), sorted(portRows));
}
