// The card's ports on Linux: a termios serial device opened non-blocking and
// exclusively, and the "overlapped" read/write record that completes when
// poll() says the descriptor is ready.
#pragma once

#include "platform/Sync.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Line settings in the terms of a Windows device control block.
struct SerialSettings {
    uint32_t baud = 115200;
    int parity = 2;   // 0 even, 1 mark, 2 none, 3 odd, 4 space
    int dataBits = 8;
    int stopBits = 0; // 0 one, 1 one and a half, 2 two
    bool outCtsFlow = false;
    bool outDsrFlow = false;
    int dtrControl = 1; // 0 disable, 1 enable, 2 handshake
    int rtsControl = 1; // 0 disable, 1 enable, 2 handshake
    bool dsrSensitivity = false;
    bool outX = false;
    bool inX = false;
    char xonChar = 17;
    char xoffChar = 19;
    uint16_t xonLim = 100;
    uint16_t xoffLim = 100;
};

// "/dev/ttyUSB0" stays as it is; "ttyUSB0" (or "COM7") becomes "/dev/<name>".
std::string SerialPathFor(const std::string &name);

// The system's message for an error number (strerror), at most 1024 bytes.
std::string ErrorText(int error);

class SerialDevice {
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;

    // Opens read/write, non-blocking, close-on-exec and exclusive (flock).
    // Returns 0 or the error number.
    int Open(const std::string &name);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Both return 0 or an error number.
    int GetSettings(SerialSettings &settings) const;
    int SetSettings(const SerialSettings &settings);

private:
    int m_fd = -1;
};

// A read or write in flight. Start* tries the transfer at once; when the
// descriptor is not ready the record stays pending and waiting on it polls the
// descriptor. Once finished, the record's event is signalled and Result()
// gives the byte count (or the error).
class OverlappedIo : public Waitable {
public:
    OverlappedIo() = default;

    // Return 0 when completed at once or pending, else the error number.
    int StartRead(int fd, void *buffer, size_t length);
    int StartWrite(int fd, const void *buffer, size_t length);

    bool Pending() const { return m_pending; }
    // Completes a pending transfer if the descriptor is ready; true when finished.
    bool Poll();
    size_t Transferred() const { return m_transferred; }
    int Error() const { return m_error; }
    Event &CompletionEvent() { return m_event; }

    int PollFd(short &events) const override;
    bool TryAcquire() override;

private:
    bool Attempt();

    Event m_event{true, false};
    int m_fd = -1;
    bool m_isRead = false;
    bool m_pending = false;
    void *m_buffer = nullptr;
    size_t m_length = 0;
    size_t m_transferred = 0;
    int m_error = 0;
};

} // namespace platform
