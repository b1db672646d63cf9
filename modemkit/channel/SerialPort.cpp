#include "SerialPort.h"

#include <cerrno>

namespace modemkit {

CSerialException::CSerialException(int error) : m_error(error ? error : errno)
{
    m_text = platform::ErrorText(m_error);
}

CSerialPort::~CSerialPort() { Close(); }

void ApplyFlowControl(TDeviceControlBlock &dcb, int flowControl)
{
    dcb.dsrSensitivity = false;
    dcb.outX = dcb.inX = false;
    // termios knows hardware handshake only as CRTSCTS, which a handshake
    // mode of RTS or DTR turns on. A port the system left with CRTSCTS reads
    // back with RTS handshake, so the codes without hardware flow control
    // must switch the handshake modes off too, or the port stays stalled
    // waiting for a CTS that the card never raises.
    auto noHandshake = [&dcb] {
        dcb.outCtsFlow = dcb.outDsrFlow = false;
        if (dcb.rtsControl == 2) dcb.rtsControl = 1;
        if (dcb.dtrControl == 2) dcb.dtrControl = 1;
    };
    switch (flowControl) {
    case CSerialPort::CtsRtsFlowControl:
        dcb.outCtsFlow = true;
        dcb.outDsrFlow = false;
        dcb.rtsControl = 2;
        break;
    case CSerialPort::CtsDtrFlowControl:
        dcb.outCtsFlow = true;
        dcb.outDsrFlow = false;
        dcb.dtrControl = 2;
        break;
    case CSerialPort::DsrRtsFlowControl:
        dcb.outDsrFlow = true;
        dcb.outCtsFlow = false;
        dcb.rtsControl = 2;
        break;
    case CSerialPort::DsrDtrFlowControl:
        dcb.outDsrFlow = true;
        dcb.outCtsFlow = false;
        dcb.dtrControl = 2;
        break;
    case CSerialPort::XonXoffFlowControl:
        noHandshake();
        dcb.outX = dcb.inX = true;
        dcb.xonChar = 17;
        dcb.xoffChar = 19;
        dcb.xonLim = 100;
        dcb.xoffLim = 100;
        break;
    default:
        noHandshake();
        break;
    }
}

void CSerialPort::Open(const std::string &name, uint32_t baud, int parity, int dataBits, int stopBits,
                       int flowControl, bool overlapped)
{
    Close();
    if (int err = m_device.Open(name)) throw CSerialException(err);
    m_overlapped = overlapped;
    try {
        TDeviceControlBlock dcb;
        GetCommState(dcb);
        dcb.baud = baud;
        dcb.parity = parity;
        dcb.dataBits = dataBits;
        dcb.stopBits = stopBits;
        ApplyFlowControl(dcb, flowControl);
        SetCommState(dcb);
    } catch (...) {
        Close();
        throw;
    }
}

void CSerialPort::Close()
{
    m_device.Close();
    m_overlapped = false;
}

void CSerialPort::SetTimeouts(const TCommTimeouts &timeouts)
{
    if (!IsOpen()) throw CSerialException(EBADF);
    // Transfers complete as soon as the descriptor is ready; the read total
    // time-out (a read returning empty after it) needs no emulation because
    // the reader waits on readiness and the stop event instead.
    m_timeouts = timeouts;
}

void CSerialPort::GetCommState(TDeviceControlBlock &dcb) const
{
    if (int err = m_device.GetSettings(dcb)) throw CSerialException(err);
}

void CSerialPort::SetCommState(const TDeviceControlBlock &dcb)
{
    if (int err = m_device.SetSettings(dcb)) throw CSerialException(err);
}

void CSerialPort::GetCommConfig(TCommConfig &config) const { GetCommState(config.dcb); }

void CSerialPort::SetCommConfig(const TCommConfig &config) { SetCommState(config.dcb); }

void CSerialPort::RequireOverlapped() const
{
    if (!IsOpen() || !m_overlapped) throw CSerialException(EBADF);
}

void CSerialPort::Read(void *buffer, uint32_t length, TOverlapped &overlapped)
{
    RequireOverlapped();
    if (int err = overlapped.StartRead(m_device.Fd(), buffer, length)) throw CSerialException(err);
}

void CSerialPort::Write(const void *buffer, uint32_t length, TOverlapped &overlapped)
{
    RequireOverlapped();
    if (int err = overlapped.StartWrite(m_device.Fd(), buffer, length)) throw CSerialException(err);
}

bool CSerialPort::GetOverlappedResult(TOverlapped &overlapped, uint32_t &bytes, bool wait)
{
    bytes = 0;
    if (!IsOpen() || !m_overlapped) return false;
    if (wait)
        platform::WaitForObject(overlapped, platform::kInfinite);
    else
        overlapped.Poll();
    if (overlapped.Pending()) return false;
    if (overlapped.Error()) throw CSerialException(overlapped.Error());
    bytes = static_cast<uint32_t>(overlapped.Transferred());
    return true;
}

} // namespace modemkit
