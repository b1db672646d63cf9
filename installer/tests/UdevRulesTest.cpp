// The card's udev rules replayed by udev itself: "udevadm test" of add
// events of umockdev devices (udev-devices.umockdev: the card's modem face,
// its CD-ROM face, the card under the chipset maker's vendor number and
// another maker's module under the same numbers, another vendor's CD-ROM
// and serial adapter), in a private mount namespace with /run and /dev of
// its own (udev-replay.sh). The ports get their names, the logged-in user's
// access (uaccess) and ModemManager's ignore mark; the switch helper runs
// only for the card's SCSI generic node of type CD-ROM; other devices, the
// other maker's module among them, are left alone.
#include "drvsetup/CardRules.h"
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using platform_testing::TempEnvironment;

namespace {

struct UdevFixture : ::testing::Test {
    TempEnvironment env;
    std::string rules = env.root + "/61-velmarit-card.rules";

    void SetUp() override
    {
        // udevadm test replays the rules as root only, in a mount namespace of
        // its own so that the machine's udev and /dev see nothing of it.
        if (geteuid() != 0) GTEST_SKIP() << "not root: udevadm test and the private mount namespace need root";
        if (access("/usr/bin/udevadm", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/udevadm (package udev)";
        if (access("/usr/bin/umockdev-run", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/umockdev-run (package umockdev)";
        if (std::system("unshare -m true 2>/dev/null") != 0)
            GTEST_SKIP() << "unshare -m refused: this container allows no private mount namespace";
        ASSERT_TRUE(platform::WriteFileAtomically(rules, drvsetup::RulesText(), 0644));
    }

    // What udev does with an add event of the device: its properties and
    // the programs it would run.
    std::string Replay(const std::string &devpath)
    {
        const std::string command = std::string("unshare -m sh '") + UDEV_REPLAY + "' '" + rules + "' '" +
                                    UDEV_DEVICES + "' '" + devpath + "' 2>&1";
        std::string output;
        FILE *pipe = popen(command.c_str(), "r");
        if (!pipe) return output;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
        return output;
    }
};

bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(UdevFixture, TheCardsPortsAreTheUsersNamedAndKeptFromModemManager)
{
    const std::string modem = Replay("/devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0");
    EXPECT_TRUE(Has(modem, "/dev/velmarit-modem")) << modem;
    EXPECT_TRUE(Has(modem, "/dev/velmarit-if00")) << modem;
    EXPECT_TRUE(Has(modem, "\nID_MM_DEVICE_IGNORE=1\n")) << modem;
    EXPECT_TRUE(Has(modem, ":uaccess:")) << modem;

    const std::string port = Replay("/devices/pci0000:00/usb1/1-1/1-1:1.1/ttyUSB1/tty/ttyUSB1");
    EXPECT_TRUE(Has(port, "/dev/velmarit-if01")) << port;
    EXPECT_FALSE(Has(port, "/dev/velmarit-modem")) << port;
    EXPECT_TRUE(Has(port, ":uaccess:")) << port;

    // The whole device: ModemManager's mark, and the binding to the option driver.
    const std::string card = Replay("/devices/pci0000:00/usb1/1-1");
    EXPECT_TRUE(Has(card, "\nID_MM_DEVICE_IGNORE=1\n")) << card;
    EXPECT_TRUE(Has(card, "run: '/bin/sh -c 'echo 3a9c fffe > /sys/bus/usb-serial/drivers/option1/new_id''")) << card;

    // Someone else's adapter is not ours.
    const std::string other = Replay("/devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB3/tty/ttyUSB3");
    EXPECT_FALSE(Has(other, "/dev/velmarit-")) << other;
    EXPECT_FALSE(Has(other, "ID_MM_DEVICE_IGNORE")) << other;
    EXPECT_FALSE(Has(other, ":uaccess:")) << other;
}

TEST_F(UdevFixture, TheSwitchHelperRunsOnlyForTheCardsCdrom)
{
    struct Case {
        const char *name;
        const char *devpath;
        bool helper;
    } cases[] = {
        {"the card's CD-ROM", "/devices/pci0000:00/usb1/1-4/1-4:1.0/host0/target0:0:0/0:0:0:0/scsi_generic/sg0", true},
        {"the card's disk", "/devices/pci0000:00/usb1/1-4/1-4:1.0/host0/target0:0:0/0:0:0:1/scsi_generic/sg1", false},
        {"another DVD drive", "/devices/pci0000:00/usb1/1-5/1-5:1.0/host1/target1:0:0/1:0:0:0/scsi_generic/sg2",
         false},
    };
    for (const Case &c : cases) {
        const std::string output = Replay(c.devpath);
        ASSERT_TRUE(Has(output, "ACTION=add")) << c.name << ": " << output;
        EXPECT_EQ(Has(output, "run: '/usr/lib/velmarit/velmarit-modeswitch /dev/"), c.helper) << c.name << ": " << output;
        if (c.helper) {
            EXPECT_TRUE(Has(output, "run: '/usr/lib/velmarit/velmarit-modeswitch /dev/sg0'")) << output;
        }
    }
}

TEST_F(UdevFixture, OfTheChipsetMakersNumbersOnlyTheCardIsClaimed)
{
    // 05c6:6000 is the chipset maker's: the card says "Velmar" as its
    // manufacturer, the other maker's module does not and keeps its
    // ModemManager, its driver and its permissions.
    const std::string ours = Replay("/devices/pci0000:00/usb1/1-6/1-6:1.0/ttyUSB4/tty/ttyUSB4");
    EXPECT_TRUE(Has(ours, "/dev/velmarit-modem")) << ours;
    EXPECT_TRUE(Has(ours, "\nID_MM_DEVICE_IGNORE=1\n")) << ours;
    EXPECT_TRUE(Has(ours, ":uaccess:")) << ours;
    const std::string ourDevice = Replay("/devices/pci0000:00/usb1/1-6");
    EXPECT_TRUE(Has(ourDevice, "\nID_MM_DEVICE_IGNORE=1\n")) << ourDevice;
    EXPECT_TRUE(Has(ourDevice, "echo 05c6 6000 > /sys/bus/usb-serial/drivers/option1/new_id")) << ourDevice;

    const std::string other = Replay("/devices/pci0000:00/usb1/1-7/1-7:1.0/ttyUSB5/tty/ttyUSB5");
    ASSERT_TRUE(Has(other, "ACTION=add")) << other;
    EXPECT_FALSE(Has(other, "/dev/velmarit-")) << other;
    EXPECT_FALSE(Has(other, "ID_MM_DEVICE_IGNORE")) << other;
    EXPECT_FALSE(Has(other, ":uaccess:")) << other;
    const std::string otherDevice = Replay("/devices/pci0000:00/usb1/1-7");
    ASSERT_TRUE(Has(otherDevice, "ACTION=add")) << otherDevice;
    EXPECT_FALSE(Has(otherDevice, "ID_MM_DEVICE_IGNORE")) << otherDevice;
    EXPECT_FALSE(Has(otherDevice, "new_id")) << otherDevice;
    EXPECT_FALSE(Has(otherDevice, "modprobe")) << otherDevice;
}
