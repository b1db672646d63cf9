// The storage-to-modem switch over device tables: finding the card's
// CD-ROM face, the command bytes and request, the readiness of the card's
// interfaces, and the 30-second wait on the test clock.
#include "card/DeviceDetection.h"
#include "card_testing/DetectionTrace.h"
#include "platform/Clock.h"
#include "platform/DeviceTable.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace carddash;
using platform::DeviceTableEntry;
using platform_testing::TempEnvironment;

namespace {

// The card's CD-ROM row. Its instance ID carries the maker's mark that FindCardCdrom looks for,
// and its path is where the switch command is sent.
const DeviceTableEntry kCardCdrom{"CDROM", "USBSTOR\\CdRomVelmar_CDMA1X",
                                  "USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X&REV_1.00\\7&1A2B3C&0", "/tmp/card/cdrom",
                                  "Velmar CDMA1X USB Device", true, 0};
// A CD-ROM that is not the card's. It comes first in the search test so the search must pass it,
// and it adds nothing in the readiness cases.
const DeviceTableEntry kOtherCdrom{"CDROM", "IDE\\CdRomHL-DT-ST", "IDE\\CDROMHL-DT-ST_DVD\\5&1", "/dev/sr0",
                                   "HL-DT-ST DVD", true, 0};

// Builds the row for card interface mi. Interface 0 gets class Modem and the rest get Ports. A
// nonzero problem gives a row that is present but not working.
DeviceTableEntry Interface(int mi, int problem = 0)
{
    // All interfaces share this hardware ID apart from the MI suffix. For example, mi 2 gives
    // USB\VID_3A9C&PID_FFFE&MI_02, and its instance ID appends \7&1A2B3C&0&0002.
    std::string hw = "USB\\VID_3A9C&PID_FFFE&MI_0" + std::to_string(mi);
    return {mi == 0 ? "Modem" : "Ports", hw, hw + "\\7&1A2B3C&0&000" + std::to_string(mi),
            "/tmp/card/p" + std::to_string(mi), "x", true, problem};
}

// A clock on which the card's interfaces come up while the switch waits.
class SwitchingClock : public platform::ManualClock {
public:
    // Advances the manual clock, then counts the sleep and passes the 1-based count to onSleep.
    // This lets a test change the device table between the switch's polls at exactly the Nth wait.
    void SleepMs(uint32_t milliseconds) override
    {
        ManualClock::SleepMs(milliseconds);
        ++sleeps;
        if (onSleep) onSleep(sleeps);
    }
    // Starts at 0, so the first callback sees 1.
    int sleeps = 0;
    // When left empty, a sleep only advances time.
    std::function<void(int)> onSleep;
};

// Passes everything on to a source and keeps the switch requests; can
// refuse to open the device.
struct CommandRecorder : platform::IDeviceEnumerator {
    // Every call is forwarded here unless a SCSI command is refused. It is held by reference, so
    // the source must outlive the recorder.
    platform::IDeviceEnumerator &inner;
    // Zero forwards commands. Any other value makes SendScsiCommand fail with this value as the
    // error, without reaching inner.
    int refuseWith = 0;
    // Filled before refusal is decided, so refused requests are kept too, in call order.
    std::vector<std::pair<std::string, platform::ScsiRequest>> requests;

    explicit CommandRecorder(platform::IDeviceEnumerator &source) : inner(source) {}
    std::vector<platform::DeviceNode> EnumerateDevices(platform::DeviceClass c) override
    {
        return inner.EnumerateDevices(c);
    }
    bool GetNodeStatus(const std::string &id, uint32_t &s, int &p) override { return inner.GetNodeStatus(id, s, p); }
    bool SetFriendlyName(const std::string &id, const std::string &n) override { return inner.SetFriendlyName(id, n); }
    bool SetDeviceEnabled(const std::string &id, bool e) override { return inner.SetDeviceEnabled(id, e); }
    bool SendScsiCommand(const std::string &path, const platform::ScsiRequest &request, int &error) override
    {
        requests.emplace_back(path, request);
        if (refuseWith == 0) return inner.SendScsiCommand(path, request, error);
        error = refuseWith;
        return false;
    }
    std::unique_ptr<platform::IDeviceMonitor> CreateMonitor() override { return inner.CreateMonitor(); }
};

// Members initialise in declaration order, and env comes first because table and trace use
// env.root. devices reads the table file, so Write and Append between calls change what the code
// under test sees.
struct SwitchFixture : ::testing::Test {
    TempEnvironment env;

    // The package's rules and the helper they run, under the test's root.
    void InstallRulesAndHelper()
    {
        std::filesystem::create_directories(env.root + "/usr/lib/udev/rules.d");
        std::ofstream(env.root + "/usr/lib/udev/rules.d/61-velmarit-card.rules") << "# rules\n";
        const std::string helper = env.root + "/usr/lib/velmarit/velmarit-modeswitch";
        std::filesystem::create_directories(env.root + "/usr/lib/velmarit");
        std::ofstream(helper) << "#!/bin/sh\n";
        std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
    }
    std::string table = env.root + "/devices.txt";
    std::unique_ptr<platform::IDeviceEnumerator> devices = platform::CreateDeviceTableEnumerator(table);
    card_testing::DetectionTrace trace{env.root + "/bin/"};
    SwitchingClock clock;
    // Installs the SwitchingClock as the clock the code under test sleeps on and reads.
    platform::ScopedClock scopedClock{clock};

    // ASSERT_TRUE inside a void helper returns only from the helper. A failed write therefore does
    // not stop the calling test.
    void Write(const std::vector<DeviceTableEntry> &rows) { ASSERT_TRUE(platform::WriteDeviceTable(table, rows)); }
    // Keeps the rows already there (the CD-ROM row, switched or not).
    void Append(const std::vector<DeviceTableEntry> &rows)
    {
        // Read-modify-write keeps the existing rows first. The CD-ROM row stays at index 0, where
        // later present checks look.
        auto all = platform::ReadDeviceTable(table);
        all.insert(all.end(), rows.begin(), rows.end());
        Write(all);
    }
};

} // namespace

TEST(ModeSwitch, CommandBytesFollowTheSystem)
{
    TempEnvironment env;
    struct Case {
        const char *version;
        std::array<uint8_t, 3> bytes;
    } cases[] = {
        {"5.1", {0x9F, 0x01, 0x00}}, {"5.0", {0x9F, 0x02, 0x02}}, {"6.0", {0x9F, 0x03, 0x00}},
        {"6.1", {0x9F, 0x03, 0x00}}, {"5.2", {0x9F, 0x00, 0x00}}, {"4.10", {0x9F, 0x00, 0x00}},
    };
    for (const Case &c : cases) {
        // Each case overrides the previous value on the same environment.
        env.Set("CARDDASH_OSVERSION", c.version);
        EXPECT_EQ(ModeSwitchCommand(), c.bytes) << c.version;
    }
}

TEST_F(SwitchFixture, CardCdromIsFoundAmongOthersAndLogged)
{
    Write({kOtherCdrom, Interface(1), kCardCdrom});
    std::string path;
    // The search logs each CD-ROM row's path and instance ID, numbered by position, and ends at
    // the row carrying the maker's mark. The Interface row is not a CD-ROM and gets no number.
    ASSERT_TRUE(FindCardCdrom(*devices, path));
    EXPECT_EQ(path, "/tmp/card/cdrom");
    // The comparison is byte-exact, including spelling and the \r\r\n sequences, so any change to
    // the log format breaks it.
    EXPECT_EQ(trace.Text(), "1.1 SymblicName:\t /dev/sr0 \r\r\n\r\n"
                            "1.2 InstanceID:\t IDE\\CDROMHL-DT-ST_DVD\\5&1 \r\r\n\r\n"
                            "2.1 SymblicName:\t /tmp/card/cdrom \r\r\n\r\n"
                            "2.2 InstanceID:\t USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X&REV_1.00\\7&1A2B3C&0 \r\r\n\r\n"
                            "IsSupportedID Found OK :USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X&REV_1.00\\7&1A2B3C&0  "
                            "&VEN_Velmar&\r\n");

    // A CD-ROM of the card's USB identity but without the maker's mark is not it.
    DeviceTableEntry unmarked = kCardCdrom;
    // Same row, but the instance ID lacks the USBSTOR CD-ROM form with its VEN mark.
    unmarked.instanceId = "USB\\VID_3A9C&PID_FFFE\\1";
    Write({unmarked});
    EXPECT_FALSE(FindCardCdrom(*devices, path));
}

TEST_F(SwitchFixture, SendingTheCommandTakesTheCdromFaceAway)
{
    Write({kCardCdrom});
    CommandRecorder recorder(*devices);
    const uint8_t bytes[3] = {0x9F, 0x01, 0x00};
    // The first send goes through and clears the row's present flag. The second finds nothing to
    // open, fails, and is logged with code 2, yet it still reaches the recorder, which makes two
    // requests.
    EXPECT_TRUE(SendModeSwitchCommand(recorder, "/tmp/card/cdrom", bytes, 3));
    EXPECT_FALSE(platform::ReadDeviceTable(table)[0].present);
    EXPECT_FALSE(SendModeSwitchCommand(recorder, "/tmp/card/cdrom", bytes, 3));
    // The pass-through request of the card's switch.
    ASSERT_EQ(recorder.requests.size(), 2u);
    // The request carries a 6-byte CDB with the three command bytes zero-padded to 16. It also
    // carries 32 sense bytes, 192 bytes read in and a 2-second timeout.
    const platform::ScsiRequest &r = recorder.requests[0].second;
    EXPECT_EQ(recorder.requests[0].first, "/tmp/card/cdrom");
    EXPECT_EQ(r.pathId, 0);
    EXPECT_EQ(r.targetId, 1);
    EXPECT_EQ(r.lun, 0);
    EXPECT_EQ(r.cdbLength, 6);
    EXPECT_EQ(std::vector<uint8_t>(r.cdb, r.cdb + 16),
              (std::vector<uint8_t>{0x9F, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.senseLength, 32);
    EXPECT_TRUE(r.dataIn);
    EXPECT_EQ(r.dataLength, 192u);
    EXPECT_EQ(r.timeoutSeconds, 2u);
    EXPECT_EQ(trace.Text(), "CreateFile: /tmp/card/cdrom\r\n\r\n"
                            "CreateFile: /tmp/card/cdrom\r\n\r\n"
                            "Error CreateFile: /tmp/card/cdrom, Error Code: 2\r\n\r\n");
}

// More than two working card devices are needed, and the card's CD-ROM row counts as one. A
// problem on any card interface makes the result not ready, even with three others working. Rows
// that are not the card's neither add nor veto.
TEST_F(SwitchFixture, PortsAreReadyWhenMoreThanTwoCardDevicesWork)
{
    struct Case {
        const char *name;
        std::vector<DeviceTableEntry> rows;
        bool ready;
    } cases[] = {
        {"three working", {Interface(0), Interface(1), Interface(2)}, true},
        {"two of three", {Interface(0), Interface(1)}, false},
        {"two and a CD-ROM face still there", {kCardCdrom, Interface(0), Interface(1)}, true},
        {"one with a driver problem", {Interface(0), Interface(1, 28), Interface(2)}, false},
        {"one disabled among four", {Interface(0), Interface(1), Interface(2), Interface(3, 22)}, false},
        {"other devices do not count", {Interface(0), Interface(1), kOtherCdrom}, false},
        {"other devices' problems do not matter",
         {Interface(0), Interface(1), Interface(2), {"Ports", "x", "USB\\VID_0403&PID_6001\\1", "", "", true, 28}},
         true},
        {"nothing", {}, false},
    };
    for (const Case &c : cases) {
        Write(c.rows);
        EXPECT_EQ(AreCardPortsReady(*devices), c.ready) << c.name;
    }
}

TEST_F(SwitchFixture, CardAlreadyInModemModeIsLeftAlone)
{
    Write({Interface(0), Interface(1), Interface(2)});
    // Ready ports mean the switch returns false at once, with no sleep and no attempt to open the
    // CD-ROM.
    EXPECT_FALSE(SwitchCardToModem(*devices));
    EXPECT_EQ(clock.SleptMs(), 0u);
    EXPECT_EQ(trace.Text().find("CreateFile"), std::string::npos);
}

TEST_F(SwitchFixture, SwitchWaitsForTheModemFace)
{
    Write({kCardCdrom});
    clock.onSleep = [&](int sleeps) {
        // Two interfaces appear after sleep 2 and the third after sleep 4. Readiness is first met
        // after the fourth sleep, so the switch sleeps four poll intervals.
        if (sleeps == 2) Append({Interface(0), Interface(1)});
        if (sleeps == 4) Append({Interface(2)});
    };
    EXPECT_TRUE(SwitchCardToModem(*devices));
    EXPECT_EQ(clock.SleptMs(), 4u * kPortPollMs);
    EXPECT_FALSE(platform::ReadDeviceTable(table)[0].present);
    EXPECT_NE(trace.Text().find("CreateFile: /tmp/card/cdrom\r\n"), std::string::npos);
}

TEST_F(SwitchFixture, InterfacesWithAProblemKeepTheWaitGoingUntilItEnds)
{
    Write({kCardCdrom});
    clock.onSleep = [&](int sleeps) {
        if (sleeps == 1) Append({Interface(0), Interface(1, 28), Interface(2)});
    };
    const uint64_t start = clock.NowMs();
    // The interface with a problem keeps readiness false at every poll, so only the time limit
    // ends the loop. With 30000 and 500, that is 61 sleeps reaching 30500, one poll past the
    // limit.
    EXPECT_FALSE(SwitchCardToModem(*devices));
    // Asked every 500 ms until more than 30000 ms have passed.
    EXPECT_EQ(clock.NowMs() - start, kSwitchWaitMs + kPortPollMs);
}

TEST_F(SwitchFixture, CommandThatCannotBeSentStillWaitsWhileTheRulesSwitchTheCard)
{
    // The installed udev rules run the privileged helper that switches it.
    env.Set("VELMARIT_ROOT", env.root);
    // Installed rules and helper are what keep the switch waiting after its own command is
    // refused.
    InstallRulesAndHelper();
    Write({kCardCdrom});
    clock.onSleep = [&](int sleeps) {
        // Write, not Append, replaces the CD-ROM row with the interfaces, as an outside switch
        // would. The ports are ready after the third sleep.
        if (sleeps == 3) Write({Interface(0), Interface(1), Interface(2)});
    };
    CommandRecorder refusing(*devices);
    refusing.refuseWith = 13; // permission denied
    // Returns true because the ports came up, even though its own command failed with 13, which is
    // still traced.
    EXPECT_TRUE(SwitchCardToModem(refusing));
    EXPECT_EQ(clock.SleptMs(), 3u * kPortPollMs);
    EXPECT_NE(trace.Text().find("Error CreateFile: /tmp/card/cdrom, Error Code: 13\r\n"), std::string::npos);
}

TEST_F(SwitchFixture, CommandThatCannotBeSentWhenNobodyElseSwitchesEndsAtOnceAndSaysWhy)
{
    env.Set("VELMARIT_ROOT", env.root);
    // Status file left by the helper; its content is quoted in the advice.
    const std::string note = env.root + "/run/velmarit/modeswitch-cdrom";
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *advice;
    } cases[] = {
        {"no udev rules", [] {}, "sudo /usr/lib/velmarit/bin/velmarit-setup install"},
        {"rules without their helper",
         [&] {
             std::filesystem::create_directories(env.root + "/usr/lib/udev/rules.d");
             std::ofstream(env.root + "/usr/lib/udev/rules.d/61-velmarit-card.rules") << "# rules\n";
         },
         "Reinstall the velmarit package"},
        {"the helper failed on this CD-ROM",
         [&] {
             InstallRulesAndHelper();
             std::filesystem::create_directories(env.root + "/run/velmarit");
             std::ofstream(note) << "1 Operation not permitted\n";
         },
         "could not switch it to its modem face (error 1 Operation not permitted)"},
    };
    for (const Case &c : cases) {
        // Removes the previous case's installed files and note, so each arrange starts from
        // nothing.
        std::filesystem::remove_all(env.root + "/usr");
        std::filesystem::remove_all(env.root + "/etc");
        std::filesystem::remove_all(env.root + "/run");
        c.arrange();
        Write({kCardCdrom});
        CommandRecorder refusing(*devices);
        refusing.refuseWith = 13; // permission denied
        const uint64_t start = clock.NowMs();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SwitchCardToModem(refusing)) << c.name;
        const std::string told = testing::internal::GetCapturedStderr();
        // An unchanged clock means not a single sleep happened.
        EXPECT_EQ(clock.NowMs(), start) << c.name; // no 30 s wait for nothing
        EXPECT_NE(told.find(c.advice), std::string::npos) << c.name << ": " << told;
        // The trace line must hold the first 40 characters printed to stderr. substr takes the
        // whole text if it is shorter.
        EXPECT_NE(trace.Text().find(std::string("Mode switch not possible: ") + told.substr(0, 40)),
                  std::string::npos)
            << c.name;
    }
}

TEST_F(SwitchFixture, CdromFaceStillThereAfterTheWaitIsTold)
{
    env.Set("VELMARIT_ROOT", env.root);
    InstallRulesAndHelper();
    Write({kCardCdrom});
    CommandRecorder refusing(*devices);
    refusing.refuseWith = 13;
    testing::internal::CaptureStderr();
    // No interface ever appears, so the full wait runs before the message says the card stayed a
    // CD-ROM.
    EXPECT_FALSE(SwitchCardToModem(refusing));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("stayed in its CD-ROM face"), std::string::npos);
}
