// Windows-style names of the udev source's devices, the modem interface of
// each card model, and the mapping of a pass-through request onto SG_IO.
#include "platform/ScsiGeneric.h"
#include "platform/UsbIdentity.h"

#include <gtest/gtest.h>

using namespace platform;

// Vendor and product are four upper-case hex digits and the interface number two. Interface
// instance ids add the given location or serial and a four-digit interface number.
TEST(UsbIdentity, InstanceAndHardwareIdentifiers)
{
    EXPECT_EQ(UsbHardwareId(0x3a9c, 0xfffe), "USB\\VID_3A9C&PID_FFFE");
    EXPECT_EQ(UsbInterfaceHardwareId(0x3a9c, 0xfff1, 2), "USB\\VID_3A9C&PID_FFF1&MI_02");
    EXPECT_EQ(UsbDeviceInstanceId(0x05c6, 0x6000, "ab12"), "USB\\VID_05C6&PID_6000\\AB12");
    // A bus position such as "1-1.2" keeps its hyphen and dot.
    EXPECT_EQ(UsbInterfaceInstanceId(0x3a9c, 0xfffe, 1, "1-1.2"), "USB\\VID_3A9C&PID_FFFE&MI_01\\1-1.2&0001");
    // Separators of the identifier cannot come from a serial number.
    EXPECT_EQ(UsbDeviceInstanceId(0x3a9c, 0xfffe, "a\\b&c d"), "USB\\VID_3A9C&PID_FFFE\\A_B_C_D");
    EXPECT_EQ(ModemFriendlyName(0xfff1), "Velmar USB Modem FFF1");
    // Vendor and model are trimmed at both ends. Inner spaces become underscores one for one, so
    // two spaces give two; the serial is followed by &0.
    EXPECT_EQ(CdromInstanceId(true, " Velmar ", "CDMA1X  Disk", "1.00", "x1"),
              "USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X__DISK&REV_1.00\\X1&0");
    // The flag chooses the USBSTOR or SCSI prefix. Colons in the last field become underscores.
    EXPECT_EQ(CdromInstanceId(false, "HL-DT-ST", "DVD", "A1", "0:0:0:0"), "SCSI\\CDROM&VEN_HL-DT-ST&PROD_DVD&REV_A1\\0_0_0_0&0");
    // The hardware id keeps the given letter case and joins vendor and model with an underscore
    // after CdRom.
    EXPECT_EQ(CdromHardwareId(true, "Velmar", "CDMA1X Disk"), "USBSTOR\\CdRomVelmar_CDMA1X_Disk");
}

// Which interface is the modem depends on the product: for FFF6 it is interface 1, not 0. The
// adapter and the card's F000 face have no modem interface.
TEST(UsbIdentity, ModemInterfaceOfEachModel)
{
    struct Case {
        uint16_t vendor, product;
        int interfaceNumber;
        bool modem;
    } cases[] = {
        {0x3A9C, 0xFFFE, 0, true},  {0x3A9C, 0xFFFE, 1, false}, {0x3A9C, 0xFFFF, 0, true},
        {0x3A9C, 0xFFFD, 0, true},  {0x3A9C, 0xFFF1, 0, true},  {0x3A9C, 0xFFF1, 3, false},
        {0x3A9C, 0xFFF6, 1, true},  {0x3A9C, 0xFFF6, 0, false}, {0x3A9C, 0xFFF7, 0, true},
        {0x05C6, 0x3197, 0, true},  {0x05C6, 0x6000, 0, true},  {0x0403, 0x6001, 0, false},
        {0x3A9C, 0xF000, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsModemInterface(c.vendor, c.product, c.interfaceNumber), c.modem)
            << std::hex << c.vendor << ":" << c.product << " MI_" << c.interfaceNumber;
}

TEST(ScsiGeneric, RequestMapsOntoSgIoHeader)
{
    ScsiRequest request;
    request.cdb[0] = 0x9F;
    request.cdb[1] = 0x03;
    request.cdbLength = 6;
    request.senseLength = 32;
    request.dataLength = 192;
    request.timeoutSeconds = 2;
    unsigned char cdb[16] = {};
    unsigned char data[192];
    unsigned char sense[32];
    // The header holds the addresses of the buffers passed in, so they must stay alive for as long
    // as the header is used.
    sg_io_hdr_t in = MakeSgIoHeader(request, cdb, data, sense);
    EXPECT_EQ(in.interface_id, 'S');
    EXPECT_EQ(in.cmd_len, 6);
    EXPECT_EQ(in.cmdp, cdb);
    EXPECT_EQ(in.mx_sb_len, 32);
    EXPECT_EQ(in.sbp, sense);
    EXPECT_EQ(in.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(in.dxfer_len, 192u);
    EXPECT_EQ(in.dxferp, data);
    EXPECT_EQ(in.timeout, 2000u);

    request.dataIn = false;
    // With data and dataIn false, the transfer goes to the device.
    EXPECT_EQ(MakeSgIoHeader(request, cdb, data, sense).dxfer_direction, SG_DXFER_TO_DEV);
    request.dataLength = 0;
    sg_io_hdr_t none = MakeSgIoHeader(request, cdb, data, sense);
    // A zero data length gives no direction and no data pointer, whatever dataIn says.
    EXPECT_EQ(none.dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(none.dxferp, nullptr);
    request.cdbLength = 40; // never more than the block holds
    // cmd_len is capped at 16, the size of the block.
    EXPECT_EQ(MakeSgIoHeader(request, cdb, data, sense).cmd_len, 16);
}
