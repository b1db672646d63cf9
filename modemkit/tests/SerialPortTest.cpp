// The flow-control codes of the card's port, read back from the terminal
// settings of a pseudo-terminal that another program left in some state.
#include "SerialPort.h"
#include "ATParserTable.h"
#include "COMChannel.h"
#include "platform_testing/Pty.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace modemkit;
using platform_testing::Pty;

namespace {

// Masking c_iflag with all three flags lets a leftover IXANY show up in the checks, not only IXON
// and IXOFF.
constexpr tcflag_t kSoftwareFlow = IXON | IXOFF | IXANY;

// The terminal settings of the port, through a descriptor of its own (the
// settings belong to the terminal, not to a descriptor).
bool ReadSettings(const std::string &path, termios &tio)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = tcgetattr(fd, &tio) == 0;
    close(fd);
    return ok;
}

bool AddFlags(const std::string &path, tcflag_t cflags, tcflag_t iflags)
{
    // ORs the flags into the terminal's current settings to mimic a port left with flow control
    // on; false if open, tcgetattr or tcsetattr fails, and tcsetattr is skipped after a failed
    // tcgetattr.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios tio{};
    bool ok = tcgetattr(fd, &tio) == 0;
    tio.c_cflag |= cflags;
    tio.c_iflag |= iflags;
    ok = ok && tcsetattr(fd, TCSANOW, &tio) == 0;
    close(fd);
    return ok;
}

} // namespace

TEST(SerialPortFlowControl, EachCodeLeavesTheHandshakeItNames)
{
    struct Case {
        const char *name;
        int code;
        bool leftoverFlags; // the port was left with CRTSCTS and XON/XOFF (IXANY too) on
        bool crtscts;
        tcflag_t software;
    } cases[] = {
        {"none over a stalled port", CSerialPort::NoFlowControl, true, false, 0},
        {"none over a clean port", CSerialPort::NoFlowControl, false, false, 0},
        {"CTS/RTS", CSerialPort::CtsRtsFlowControl, false, true, 0},
        {"CTS/RTS over XON/XOFF", CSerialPort::CtsRtsFlowControl, true, true, 0},
        {"CTS/DTR", CSerialPort::CtsDtrFlowControl, false, true, 0},
        {"DSR/RTS", CSerialPort::DsrRtsFlowControl, false, true, 0},
        {"DSR/DTR", CSerialPort::DsrDtrFlowControl, false, true, 0},
        {"XON/XOFF over a stalled port", CSerialPort::XonXoffFlowControl, true, false, IXON | IXOFF},
        {"XON/XOFF over a clean port", CSerialPort::XonXoffFlowControl, false, false, IXON | IXOFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pseudo-terminal per case, so the settings one case leaves never reach the next.
        Pty pty;
        if (c.leftoverFlags) {
            ASSERT_TRUE(AddFlags(pty.slave, CRTSCTS, kSoftwareFlow));
        }
        termios before{};
        ASSERT_TRUE(ReadSettings(pty.slave, before));
        // Proves the leftover state is really in place before Open, so a case cannot pass without
        // clearing anything.
        ASSERT_EQ((before.c_cflag & CRTSCTS) != 0, c.leftoverFlags) << "the terminal keeps the flag";

        CSerialPort port;
        ASSERT_NO_THROW(port.Open(pty.slave, 115200, CSerialPort::NoParity, 8, CSerialPort::OneStopBit, c.code, true));
        termios after{};
        ASSERT_TRUE(ReadSettings(pty.slave, after));
        EXPECT_EQ((after.c_cflag & CRTSCTS) != 0, c.crtscts);
        EXPECT_EQ(after.c_iflag & kSoftwareFlow, c.software);
        if (c.code == CSerialPort::XonXoffFlowControl) {
            // 17 and 19 are the ASCII DC1 and DC3 codes used as XON and XOFF.
            EXPECT_EQ(after.c_cc[VSTART], 17);
            EXPECT_EQ(after.c_cc[VSTOP], 19);
        }
    }
}

TEST(SerialPortFlowControl, TheChannelOpensAStalledPortWithoutFlowControl)
{
    Pty pty;
    ASSERT_TRUE(AddFlags(pty.slave, CRTSCTS, kSoftwareFlow));
    CATParserTable table;
    CCOMChannel channel(table);
    // The channel opens with only a path and a speed; afterwards neither hardware nor software
    // flow control may remain, and the output speed must be 115200.
    ASSERT_TRUE(channel.Open(pty.slave, 115200));
    termios tio{};
    ASSERT_TRUE(ReadSettings(pty.slave, tio));
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & kSoftwareFlow, 0u);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
}
