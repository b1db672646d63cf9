#include "COMChannel.h"

#include "ATParserTable.h"
#include "LogFile.h"

#include <cstdio>

namespace modemkit {

namespace {
constexpr uint32_t kPollMs = 30;
constexpr uint32_t kReadChunk = 1024;
constexpr size_t kMaxLoggedCommand = 512;
} // namespace

CCOMChannel::CCOMChannel(CATParserTable &table)
    : m_table(table), m_sendThread(std::make_unique<CCOMSendThread>(*this, table)),
      m_recvThread(std::make_unique<CCOMRecvThread>(*this, table))
{
    m_table.SetNotifySink(&m_notify);
}

CCOMChannel::~CCOMChannel()
{
    Stop();
    m_sendThread.reset();
    m_recvThread.reset();
    // Nothing posts any more; what is queued is released undelivered.
    m_notify.Stop();
    m_table.SetNotifySink(nullptr);
    platform::CSLock guard(m_queueLock);
    m_queue.clear();
    m_inFlight.Reset();
}

bool CCOMChannel::Open(const std::string &portName, uint32_t baud)
{
    // Reopening under running threads would pull the port from under them;
    // stop them first (a later Start brings them back).
    if (m_sendThread->IsRunning() || m_recvThread->IsRunning()) Stop();
    try {
        m_port.Close();
        // The Windows device path "\\.\COMn" is a plain device name here.
        m_port.Open(portName, baud, CSerialPort::NoParity, 8, CSerialPort::OneStopBit,
                    CSerialPort::NoFlowControl, true);
        TCommTimeouts timeouts;
        timeouts.readIntervalTimeout = 1;
        timeouts.readTotalTimeoutMultiplier = 0;
        timeouts.readTotalTimeoutConstant = 30;
        timeouts.writeTotalTimeoutMultiplier = 1;
        timeouts.writeTotalTimeoutConstant = 30;
        m_port.SetTimeouts(timeouts);
    } catch (const CSerialException &) {
        m_port.Close();
        return false;
    }
    return true;
}

bool CCOMChannel::Start()
{
    {
        platform::CSLock guard(m_queueLock);
        if (m_shutDown) return false;
    }
    // Started once: it delivers across restarts of the port threads. A
    // thread that was asked to stop ends at once.
    if (!m_notify.HasHandle()) m_notify.Start();
    if (!m_sendThread->IsRunning()) {
        // A receive thread left over from an earlier run (the port failed)
        // must be gone before a new one starts.
        m_stopEvent.Set();
        m_recvThread->Wait(platform::kInfinite);
        m_stopEvent.Reset();
        // Give both threads a moment; a thread that ends at once shows here.
        if (m_sendThread->Start() && m_recvThread->Start() && m_sendThread->Wait(10) != platform::kWaitObject0)
            m_recvThread->Wait(10);
    }
    return m_sendThread->IsRunning() && m_recvThread->IsRunning();
}

void CCOMChannel::Stop()
{
    m_stopEvent.Set();
    m_sendThread->Wait(platform::kInfinite);
    m_recvThread->Wait(platform::kInfinite);
    m_port.Close();
}

void CCOMChannel::Shutdown()
{
    {
        platform::CSLock guard(m_queueLock);
        m_shutDown = true; // from here on Submit completes at once
    }
    Stop();
    // The port threads are gone, so no answer can complete these any more;
    // their callers are waiting and are released now instead of at their
    // time-outs.
    std::deque<CRef<CATCmdBase>> abandoned;
    {
        platform::CSLock guard(m_queueLock);
        abandoned.swap(m_queue);
        m_queueEvent.Reset();
        if (m_inFlight) abandoned.push_back(std::move(m_inFlight));
    }
    for (auto &command : abandoned)
        if (!command->IsComplete(0)) command->Complete(kResultNoAnswer);
}

void CCOMChannel::Submit(CATCmdBase *command)
{
    platform::CSLock guard(m_queueLock);
    // Checked under the queue lock, so that a command can never slip into
    // the queue after Shutdown has emptied it.
    if (m_shutDown || !m_sendThread->IsRunning()) {
        command->Complete(kResultNoAnswer);
        return;
    }
    if (command->IsSignalPoll() && !m_queue.empty()) {
        command->Complete(kResultNoAnswer);
        return;
    }
    m_queue.push_back(CRef<CATCmdBase>::Share(command));
    m_queueEvent.Set();
}

CRef<CATCmdBase> CCOMChannel::Pop()
{
    platform::CSLock guard(m_queueLock);
    if (m_queue.empty()) {
        m_queueEvent.Reset();
        return {};
    }
    CRef<CATCmdBase> head = std::move(m_queue.front());
    m_queue.pop_front();
    if (m_queue.empty()) m_queueEvent.Reset();
    m_inFlight = head;
    return head;
}

size_t CCOMChannel::QueueLength()
{
    platform::CSLock guard(m_queueLock);
    return m_queue.size();
}

bool CCOMChannel::ChangeBaud(uint32_t baud)
{
    try {
        TCommConfig config;
        m_port.GetCommConfig(config);
        if (config.dcb.baud != baud) {
            config.dcb.baud = baud;
            m_port.SetCommConfig(config);
        }
    } catch (const CSerialException &) {
        return false;
    }
    return true;
}

CCOMSendThread::CCOMSendThread(CCOMChannel &channel, CATParserTable &table)
    : m_channel(channel), m_table(table)
{
}

CCOMSendThread::~CCOMSendThread() = default;

uint32_t CCOMSendThread::Run()
{
    try {
        for (;;) {
            uint32_t w = platform::WaitForObjects({&m_channel.m_stopEvent, &m_channel.m_queueEvent}, kPollMs);
            if (w == platform::kWaitObject0) break;
            if (w == platform::kWaitObject0 + 1) SendNext();
        }
    } catch (const CSerialException &) {
    }
    m_current.Reset();
    return 0;
}

void CCOMSendThread::SendNext()
{
    // Only one command is on the wire: the next goes out once the previous
    // one was answered or its caller stopped waiting.
    while (m_current && !m_current->IsComplete(kPollMs))
        if (m_channel.m_stopEvent.IsSet()) return;

    m_current = m_channel.Pop();
    if (!m_current || m_current->ByteCount() == 0) return;

    CLogFile &log = CLogFile::Instance();
    if (log.IsEnabled()) {
        std::string text(m_current->Bytes(), std::min<size_t>(m_current->ByteCount(), kMaxLoggedCommand));
        char head[32];
        std::snprintf(head, sizeof head, "\nSEND(%dBytes):", static_cast<int>(m_current->ByteCount()));
        log.Write(head + text + "\n");
    }

    // Attach before the first byte goes out, so no answer arrives unrouted.
    m_current->AttachParsers(m_table);

    const char *bytes = m_current->Bytes();
    uint32_t count = m_current->ByteCount();
    uint32_t offset = 0;
    while (offset < count) {
        m_channel.m_port.Write(bytes + offset, count - offset, m_write);
        uint32_t w = platform::WaitForObjects({&m_channel.m_stopEvent, &m_write}, platform::kInfinite);
        if (w == platform::kWaitObject0) break;
        uint32_t written = 0;
        m_channel.m_port.GetOverlappedResult(m_write, written, false);
        offset += written;
    }
}

CCOMRecvThread::CCOMRecvThread(CCOMChannel &channel, CATParserTable &table)
    : m_channel(channel), m_table(table)
{
}

uint32_t CCOMRecvThread::Run()
{
    TOverlapped read;
    char buffer[kReadChunk];
    try {
        for (;;) {
            m_channel.m_port.Read(buffer, sizeof buffer, read);
            uint32_t w = platform::WaitForObjects({&m_channel.m_stopEvent, &read}, platform::kInfinite);
            if (w != platform::kWaitObject0 + 1) break;
            uint32_t count = 0;
            m_channel.m_port.GetOverlappedResult(read, count, false);
            for (uint32_t i = 0; i < count; ++i) m_table.PutChar(buffer[i]);
        }
    } catch (const CSerialException &) {
    }
    return 0;
}

} // namespace modemkit
