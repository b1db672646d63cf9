// The card's faces and kinds in the device table: a card that plugs in as a
// CD-ROM until the switch (the table change the device search makes) brings
// its modem and ports, removal of the whole card, and the USB, USB without
// interface 1 and PCMCIA models with their rows, ports and port names.
#include "CardFixture.h"
#include "DeviceEntries.h"

#include "platform/DeviceEnumerator.h"
#include "platform/DeviceTable.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cardsim::test {
namespace {

namespace fs = std::filesystem;
using platform::DeviceTableEntry;

struct Row {
    std::string deviceClass;
    std::string instanceId;
    bool present;
    bool operator==(const Row &) const = default;
};

std::vector<Row> Rows(const std::string &table)
{
    std::vector<Row> rows;
    for (const DeviceTableEntry &e : platform::ReadDeviceTable(table))
        rows.push_back({e.deviceClass, e.instanceId, e.present});
    return rows;
}

const std::string kCdromId = "USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X&REV_1.00\\7&1A2B3C&0";
const std::string kUsb = "USB\\VID_3A9C&PID_FFFE&MI_0";

std::vector<Row> UsbRows(bool present)
{
    return {{"Modem", kUsb + "0\\7&1A2B3C&0&0000", present},
            {"Ports", kUsb + "1\\7&1A2B3C&0&0001", present},
            {"Ports", kUsb + "2\\7&1A2B3C&0&0002", present}};
}

class FacesTest : public ::testing::Test {
protected:
    platform_testing::TempEnvironment env; // the PCMCIA card writes the machine's registry
    std::string table = env.root + "/devices.txt";

    std::unique_ptr<SimCard> StartCard(CardFace face, CardKind kind = CardKind::Usb)
    {
        Options options;
        options.runDir = env.root + "/card";
        options.deviceTablePath = table;
        options.face = face;
        options.kind = kind;
        auto card = std::make_unique<SimCard>(options);
        EXPECT_TRUE(card->Start()) << card->LastError();
        return card;
    }
    bool LinkExists(const char *name) const
    {
        return fs::exists(fs::symlink_status(env.root + "/card/" + name));
    }
};

TEST_F(FacesTest, CdromFaceUntilTheSwitchCommand)
{
    auto card = StartCard(CardFace::Cdrom);
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"CDROM", kCdromId, true}}));
    EXPECT_EQ(platform::ReadDeviceTable(table)[0].portName, env.root + "/card/cdrom");
    EXPECT_FALSE(LinkExists("modem"));
    EXPECT_FALSE(card->SendRaw(Port::Interface1, "x"));
    EXPECT_EQ(card->Control("face"), "OK cdrom");

    // The device search sends the switch command: over the table, the
    // CD-ROM row turns not present, and the card brings up its modem face.
    auto devices = platform::CreateDeviceTableEnumerator(table);
    int error = -1;
    ASSERT_TRUE(devices->SendScsiCommand(env.root + "/card/cdrom", platform::ScsiRequest(), error));
    ASSERT_TRUE(card->WaitFace(CardFace::Modem, 3000));
    std::vector<Row> expected{{"CDROM", kCdromId, false}};
    auto usb = UsbRows(true);
    expected.insert(expected.end(), usb.begin(), usb.end());
    EXPECT_EQ(Rows(table), expected);
    RawClient if1(card->PortPath(Port::Interface1));
    EXPECT_EQ(if1.Command("AT"), "AT\r\r\nOK\r\n");

    // Pulled out, every row of the card goes; put back, it is a CD-ROM again.
    card->Remove();
    expected = {{"CDROM", kCdromId, false}};
    usb = UsbRows(false);
    expected.insert(expected.end(), usb.begin(), usb.end());
    EXPECT_EQ(Rows(table), expected);
    EXPECT_FALSE(card->SwitchToModem());
    ASSERT_TRUE(card->Insert());
    EXPECT_EQ(card->Face(), CardFace::Cdrom);
    EXPECT_TRUE(Rows(table)[0].present);
    EXPECT_FALSE(LinkExists("modem"));
    EXPECT_EQ(card->Control("face modem"), "OK");
    EXPECT_TRUE(LinkExists("modem"));
    EXPECT_EQ(card->Control("face cdrom"), "OK");
    EXPECT_FALSE(LinkExists("modem"));
    EXPECT_EQ(Rows(table)[1].present, false);
}

TEST_F(FacesTest, KindsShowTheirOwnDevices)
{
    auto card = StartCard(CardFace::Modem, CardKind::UsbInterface2);
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"Modem", kUsb + "0\\7&1A2B3C&0&0000", true},
                                             {"Ports", kUsb + "2\\7&1A2B3C&0&0002", true}}));
    EXPECT_FALSE(LinkExists("if1"));
    EXPECT_TRUE(LinkExists("if2"));
    EXPECT_FALSE(card->SendRaw(Port::Interface1, "x"));

    // Another kind replaces the card's devices.
    EXPECT_EQ(card->Control("kind pcmcia"), "OK");
    EXPECT_EQ(card->Control("kind"), "OK pcmcia");
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"Modem", "PCMCIA\\CDMA1X-CARD-3EA2\\1", true},
                                             {"Ports", "Velmarit\\SERMUX_VIRTSER\\1&0", true},
                                             {"Ports", "Velmarit\\SERMUX_VIRTSER\\1&1", true}}));
    EXPECT_TRUE(LinkExists("if1"));
    // Its drivers' port names, for the multiplexer's publication.
    platform::RegistryKey key;
    std::string port;
    ASSERT_TRUE(key.Open(platform::RegHive::LocalMachine,
                         "SYSTEM\\CurrentControlSet\\Enum\\Velmarit\\SERMUX_VIRTSER\\1&1\\Device Parameters"));
    ASSERT_TRUE(key.QueryString("PortName", port));
    EXPECT_EQ(port, card->PortPath(Port::Interface2));
    ASSERT_TRUE(key.Open(platform::RegHive::LocalMachine,
                         "SYSTEM\\CurrentControlSet\\Enum\\PCMCIA\\CDMA1X-CARD-3EA2\\1\\Device Parameters"));
    ASSERT_TRUE(key.QueryString("PortName", port));
    EXPECT_EQ(port, card->PortPath(Port::Modem));

    EXPECT_EQ(card->Control("kind usb"), "OK");
    EXPECT_EQ(Rows(table), UsbRows(true));
    EXPECT_EQ(card->Control("kind floppy"), "ERROR usage: kind [usb|usb-if2|pcmcia]");
}

TEST(CardKinds, RowsOfEachKind)
{
    const std::array<std::string, 3> paths = {"/run/modem", "/run/if1", "/run/if2"};
    auto usb = CardDeviceEntries(CardKind::Usb, "FFF1", paths, true);
    ASSERT_EQ(usb.size(), 3u);
    EXPECT_EQ(usb[0].friendlyName, "Velmar USB Modem FFF1");
    EXPECT_EQ(usb[1].hardwareId, "USB\\VID_3A9C&PID_FFF1&MI_01");
    EXPECT_EQ(usb[2].portName, "/run/if2");
    auto pcmcia = CardDeviceEntries(CardKind::Pcmcia, "FFF1", paths, false);
    ASSERT_EQ(pcmcia.size(), 3u);
    EXPECT_EQ(pcmcia[0].hardwareId, "PCMCIA\\CDMA1X-CARD-3EA2");
    EXPECT_EQ(pcmcia[0].portName, "/run/modem");
    EXPECT_FALSE(pcmcia[2].present);
    CardKind kind;
    EXPECT_TRUE(ParseCardKind("usb-if2", kind));
    EXPECT_EQ(kind, CardKind::UsbInterface2);
    EXPECT_STREQ(CardFaceName(CardFace::Cdrom), "cdrom");
}

} // namespace
} // namespace cardsim::test
