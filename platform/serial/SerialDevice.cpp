// termios serial ports. Exclusive access is an flock on the descriptor:
// TIOCEXCL does not stop root and fails on emulated ttys, and isatty() is not
// required for the same reason.
#include "platform/SerialDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// One row ties a numeric rate to the termios speed constant.
struct BaudEntry {
    uint32_t baud;
    speed_t code;
};

// Only these rates can be set; any other rate makes SetSettings fail with EINVAL.
constexpr BaudEntry kBauds[] = {
    {300, B300},       {1200, B1200},     {2400, B2400},     {4800, B4800},   {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
    {460800, B460800}, {921600, B921600},
};

// Linear search. code is left untouched when the rate is not listed.
bool BaudToCode(uint32_t baud, speed_t &code)
{
    for (const auto &e : kBauds)
        if (e.baud == baud) {
            code = e.code;
            return true;
        }
    return false;
}

// A speed not in the table reads back as 0.
uint32_t CodeToBaud(speed_t code)
{
    for (const auto &e : kBauds)
        if (e.code == code) return e.baud;
    return 0;
}

} // namespace

// Any name without a leading '/' is taken as an entry in /dev: "ttyUSB0" gives "/dev/ttyUSB0", and
// an empty name gives "/dev/".
std::string SerialPathFor(const std::string &name)
{
    if (!name.empty() && name[0] == '/') return name;
    return "/dev/" + name;
}

std::string ErrorText(int error)
{
    char buffer[1024];
    // This is the GNU form, which returns the text it chose; that text may be a static string
    // rather than buffer.
    const char *text = strerror_r(error, buffer, sizeof buffer);
    std::string result(text);
    if (result.size() > 1024) result.resize(1024);
    return result;
}

SerialDevice::~SerialDevice() { Close(); }

// Returns 0 or an errno value, and closes any port already open first, so a failed Open leaves the
// object closed. O_NONBLOCK makes transfers report EAGAIN instead of blocking, which OverlappedIo
// relies on.
int SerialDevice::Open(const std::string &name)
{
    Close();
    const std::string path = SerialPathFor(name);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The lock is not waited for: a port held through another descriptor reports EBUSY.
        int err = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        return err;
    }
    m_fd = fd;
    return 0;
}

void SerialDevice::Close()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

// Only the output speed is read, and a data size other than CS5 to CS7 is reported as 8.
int SerialDevice::GetSettings(SerialSettings &s) const
{
    if (m_fd < 0) return EBADF;
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) return errno;
    s.baud = CodeToBaud(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    // The codes are the ones SetSettings writes: 2 is no parity, 0 is PARENB alone, 3 adds PARODD,
    // 1 is CMSPAR with PARODD, and 4 is CMSPAR without it.
    if (!(tio.c_cflag & PARENB))
        s.parity = 2;
    else if (tio.c_cflag & CMSPAR)
        s.parity = (tio.c_cflag & PARODD) ? 1 : 4;
    else
        s.parity = (tio.c_cflag & PARODD) ? 3 : 0;
    s.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
    s.outCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    // termios keeps only CRTSCTS, so rtsControl is derived from it: 2 when hardware flow is on,
    // otherwise 1.
    s.rtsControl = s.outCtsFlow ? 2 : 1;
    s.outX = (tio.c_iflag & IXON) != 0;
    s.inX = (tio.c_iflag & IXOFF) != 0;
    s.xonChar = static_cast<char>(tio.c_cc[VSTART]);
    s.xoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    return 0;
}

int SerialDevice::SetSettings(const SerialSettings &s)
{
    if (m_fd < 0) return EBADF;
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) return errno;
    // Starts from raw mode, so echo, line editing and character translation are off. CLOCAL
    // ignores the modem lines and CREAD enables the receiver. An unknown rate returns before any
    // attribute is applied.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    speed_t code;
    if (!BaudToCode(s.baud, code)) return EINVAL;
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);

    tio.c_cflag &= ~CSIZE;
    switch (s.dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
    }
    // The parity bits are cleared first so an earlier mode does not linger. Codes other than 0, 1,
    // 3 and 4 leave parity off.
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (s.parity) {
    case 0: tio.c_cflag |= PARENB; break;
    case 1: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 3: tio.c_cflag |= PARENB | PARODD; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // termios has no one-and-a-half stop bits; two is the closest.
    if (s.stopBits != 0)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~CSTOPB;

    // Hardware handshake exists only as RTS/CTS on Linux; the DSR/DTR variants
    // map onto it as well.
    if (s.outCtsFlow || s.outDsrFlow || s.rtsControl == 2 || s.dtrControl == 2)
        tio.c_cflag |= CRTSCTS;
    else
        tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.outX) tio.c_iflag |= IXON;
    if (s.inX) tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
    tio.c_cc[VMIN] = 1; // with 0, an empty non-blocking read returns 0 instead of EAGAIN
    tio.c_cc[VTIME] = 0;
    // TCSANOW applies the change at once, without waiting for pending output.
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) return errno;
    return 0;
}

// Returns 0 while pending or after an immediate success, and the errno of an immediate failure.
// The buffer must stay valid while the transfer is pending.
int OverlappedIo::StartRead(int fd, void *buffer, size_t length)
{
    m_isRead = true;
    m_fd = fd;
    m_buffer = buffer;
    m_length = length;
    m_transferred = 0;
    m_error = 0;
    m_pending = true;
    m_event.Reset();
    Attempt();
    return m_pending ? 0 : m_error;
}

int OverlappedIo::StartWrite(int fd, const void *buffer, size_t length)
{
    m_isRead = false;
    m_fd = fd;
    // The read and write paths share one pointer. A write only reads from it.
    m_buffer = const_cast<void *>(buffer);
    m_length = length;
    m_transferred = 0;
    m_error = 0;
    m_pending = true;
    m_event.Reset();
    Attempt();
    return m_pending ? 0 : m_error;
}

// Makes one non-blocking attempt and returns true once the transfer has finished. A short transfer
// also finishes it, with Transferred holding the count, so a caller wanting the rest starts again.
// A zero length finishes without a system call, and EAGAIN or EINTR leave it pending.
bool OverlappedIo::Attempt()
{
    if (!m_pending) return true;
    if (m_length == 0) {
        m_pending = false;
        m_event.Set();
        return true;
    }
    ssize_t n = m_isRead ? read(m_fd, m_buffer, m_length) : write(m_fd, m_buffer, m_length);
    if (n > 0) {
        m_transferred = static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return false;
    } else {
        // A read of 0 bytes on a port means the other end has gone (hang-up).
        m_error = n == 0 ? EIO : errno;
    }
    m_pending = false;
    m_event.Set();
    return true;
}

bool OverlappedIo::Poll() { return Attempt(); }

// While pending, a waiter polls the port itself, and TryAcquire then performs the transfer. After
// completion it polls the event's descriptor.
int OverlappedIo::PollFd(short &events) const
{
    if (m_pending) {
        events = m_isRead ? POLLIN : POLLOUT;
        return m_fd;
    }
    return m_event.PollFd(events);
}

bool OverlappedIo::TryAcquire()
{
    if (m_pending) return Attempt();
    return m_event.TryAcquire();
}

} // namespace platform
