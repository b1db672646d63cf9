// CSerialPort: the card's command port with the Windows-style interface the
// channel is written against (device control block, time-outs, overlapped
// reads and writes), and CSerialException, thrown by every failing operation.
#pragma once

#include "platform/SerialDevice.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace modemkit {

class CSerialException : public std::exception {
public:
    // error 0 takes the calling thread's last error (errno).
    explicit CSerialException(int error = 0);
    const char *what() const noexcept override { return m_text.c_str(); }
    int Error() const { return m_error; }

private:
    int m_error;
    std::string m_text;
};

// Device control block: the line settings of the port.
using TDeviceControlBlock = platform::SerialSettings;

struct TCommTimeouts {
    uint32_t readIntervalTimeout = 0;
    uint32_t readTotalTimeoutMultiplier = 0;
    uint32_t readTotalTimeoutConstant = 0;
    uint32_t writeTotalTimeoutMultiplier = 0;
    uint32_t writeTotalTimeoutConstant = 0;
};

struct TCommConfig {
    TDeviceControlBlock dcb;
};

using TOverlapped = platform::OverlappedIo;

class CSerialPort {
public:
    enum Parity { EvenParity = 0, MarkParity = 1, NoParity = 2, OddParity = 3, SpaceParity = 4 };
    enum StopBits { OneStopBit = 0, OneHalfStopBits = 1, TwoStopBits = 2 };
    enum FlowControl { NoFlowControl, CtsRtsFlowControl, CtsDtrFlowControl, DsrRtsFlowControl,
                       DsrDtrFlowControl, XonXoffFlowControl };

    CSerialPort() = default;
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort &) = delete;
    CSerialPort &operator=(const CSerialPort &) = delete;

    void Open(const std::string &name, uint32_t baud, int parity, int dataBits, int stopBits, int flowControl,
              bool overlapped);
    void Close();
    bool IsOpen() const { return m_device.IsOpen(); }
    bool IsOverlapped() const { return m_overlapped; }

    void SetTimeouts(const TCommTimeouts &timeouts);
    TCommTimeouts GetTimeouts() const { return m_timeouts; }
    void GetCommState(TDeviceControlBlock &dcb) const;
    void SetCommState(const TDeviceControlBlock &dcb);
    void GetCommConfig(TCommConfig &config) const;
    void SetCommConfig(const TCommConfig &config);

    // Start a transfer; return normally when it completed at once or is pending.
    void Read(void *buffer, uint32_t length, TOverlapped &overlapped);
    void Write(const void *buffer, uint32_t length, TOverlapped &overlapped);
    // Bytes of a finished transfer. Not waiting and still pending: false with
    // 0 bytes. Throws on a failed transfer.
    bool GetOverlappedResult(TOverlapped &overlapped, uint32_t &bytes, bool wait);

private:
    void RequireOverlapped() const;

    platform::SerialDevice m_device;
    bool m_overlapped = false;
    TCommTimeouts m_timeouts;
};

// Applies one of the flow-control codes to a device control block.
void ApplyFlowControl(TDeviceControlBlock &dcb, int flowControl);

} // namespace modemkit
