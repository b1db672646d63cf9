// The termios port over a pseudo-terminal: exclusive open, settings, and
// overlapped transfers that complete on readiness, hang-up or cancellation.
#include "platform/SerialDevice.h"
#include "platform_testing/Pty.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace platform;

using platform_testing::Pty;

// Every name without a leading '/' gets "/dev/", including Windows-style names such as "COM7".
TEST(SerialPath, NamesMapToDevicePaths)
{
    EXPECT_EQ(SerialPathFor("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(SerialPathFor("COM7"), "/dev/COM7");
    EXPECT_EQ(SerialPathFor("/tmp/sim/modem"), "/tmp/sim/modem");
}

// The errno of open comes back unchanged.
TEST(SerialDevice, MissingPortFails)
{
    SerialDevice port;
    EXPECT_EQ(port.Open("/nonexistent/ttyNOPE"), ENOENT);
    EXPECT_FALSE(port.IsOpen());
}

// a's flock on the slave makes b's non-blocking lock fail with EBUSY. Closing a releases the lock,
// so b then opens.
TEST(SerialDevice, SecondOpenOfABusyPortFails)
{
    Pty pty;
    SerialDevice a, b;
    ASSERT_EQ(a.Open(pty.slave), 0);
    EXPECT_EQ(b.Open(pty.slave), EBUSY);
    a.Close();
    EXPECT_EQ(b.Open(pty.slave), 0);
}

// 230400 and two stop bits survive the round trip, while 12345 is not in the rate table and is
// refused.
TEST(SerialDevice, SettingsRoundTrip)
{
    Pty pty;
    SerialDevice port;
    ASSERT_EQ(port.Open(pty.slave), 0);
    SerialSettings s;
    s.baud = 230400;
    s.stopBits = 2; // a pseudo-terminal forces 8 data bits and no parity, so only these show
    ASSERT_EQ(port.SetSettings(s), 0);
    SerialSettings back;
    ASSERT_EQ(port.GetSettings(back), 0);
    EXPECT_EQ(back.baud, 230400u);
    EXPECT_EQ(back.stopBits, 2);
    s.baud = 12345;
    EXPECT_EQ(port.SetSettings(s), EINVAL);
}

// With no data the 20 ms wait times out. Writing to the master makes the slave readable, so the
// wait returns index 1 (io) after TryAcquire has done the read.
TEST(OverlappedIo, ReadPendsUntilDataArrives)
{
    Pty pty;
    SerialDevice port;
    ASSERT_EQ(port.Open(pty.slave), 0);
    ASSERT_EQ(port.SetSettings(SerialSettings{}), 0);
    char buffer[64];
    OverlappedIo io;
    ASSERT_EQ(io.StartRead(port.Fd(), buffer, sizeof buffer), 0);
    EXPECT_TRUE(io.Pending());
    Event stop;
    EXPECT_EQ(WaitForObjects({&stop, &io}, 20), kWaitTimeout);
    ASSERT_EQ(write(pty.master, "OK\r\n", 4), 4);
    EXPECT_EQ(WaitForObjects({&stop, &io}, 2000), kWaitObject0 + 1);
    EXPECT_EQ(io.Error(), 0);
    ASSERT_EQ(io.Transferred(), 4u);
    EXPECT_EQ(std::string(buffer, 4), "OK\r\n");
}

// stop sits at index 0, so setting it from another thread ends an infinite wait while the read is
// still pending.
TEST(OverlappedIo, StopEventEndsAPendingWait)
{
    Pty pty;
    SerialDevice port;
    ASSERT_EQ(port.Open(pty.slave), 0);
    char buffer[16];
    OverlappedIo io;
    ASSERT_EQ(io.StartRead(port.Fd(), buffer, sizeof buffer), 0);
    Event stop;
    std::thread t([&] { stop.Set(); });
    EXPECT_EQ(WaitForObjects({&stop, &io}, kInfinite), kWaitObject0);
    t.join();
}

// Once the master is closed, a read on the slave returns 0 or fails, and either way Error is
// nonzero. master is set to -1 because it is already closed.
TEST(OverlappedIo, HangUpOfTheOtherEndIsAnError)
{
    Pty pty;
    SerialDevice port;
    ASSERT_EQ(port.Open(pty.slave), 0);
    char buffer[16];
    OverlappedIo io;
    ASSERT_EQ(io.StartRead(port.Fd(), buffer, sizeof buffer), 0);
    close(pty.master);
    pty.master = -1;
    Event stop;
    EXPECT_EQ(WaitForObjects({&stop, &io}, 2000), kWaitObject0 + 1);
    EXPECT_NE(io.Error(), 0);
}

// Three bytes fit in the pseudo-terminal at once, so StartWrite completes the transfer and the
// wait sees it immediately.
TEST(OverlappedIo, WriteCompletesAtOnceWhenThereIsRoom)
{
    Pty pty;
    SerialDevice port;
    ASSERT_EQ(port.Open(pty.slave), 0);
    ASSERT_EQ(port.SetSettings(SerialSettings{}), 0);
    OverlappedIo io;
    ASSERT_EQ(io.StartWrite(port.Fd(), "AT\r", 3), 0);
    EXPECT_EQ(WaitForObject(io, 1000), kWaitObject0);
    EXPECT_EQ(io.Transferred(), 3u);
    char buffer[8];
    ssize_t n = read(pty.master, buffer, sizeof buffer);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::string(buffer, 3), "AT\r");
}
