// CCOMChannel: the card's command port with its outgoing queue and its
// threads. The send thread writes one command at a time and waits for its
// answer before the next; the receive thread feeds every byte read to the
// parser table; the notification thread delivers the events the table's
// active parsers post, so that a listener callback never holds up reading.
#pragma once

#include "ATCommand.h"
#include "Notify.h"
#include "SerialPort.h"
#include "platform/CThread.h"
#include "platform/Sync.h"

#include <deque>
#include <memory>
#include <string>

namespace modemkit {

class CATParserTable;
class CCOMChannel;

class CCOMSendThread : public CThread {
public:
    CCOMSendThread(CCOMChannel &channel, CATParserTable &table);
    ~CCOMSendThread() override;

protected:
    uint32_t Run() override;

private:
    void SendNext();

    CCOMChannel &m_channel;
    CATParserTable &m_table;
    CRef<CATCmdBase> m_current; // send thread only
    TOverlapped m_write;
};

class CCOMRecvThread : public CThread {
public:
    CCOMRecvThread(CCOMChannel &channel, CATParserTable &table);

protected:
    uint32_t Run() override;

private:
    CCOMChannel &m_channel;
    CATParserTable &m_table;
};

class CCOMChannel {
public:
    // Attaches the channel's notification thread to the table as its sink.
    explicit CCOMChannel(CATParserTable &table);
    // Stops every thread of the channel and detaches from the table.
    ~CCOMChannel();
    CCOMChannel(const CCOMChannel &) = delete;
    CCOMChannel &operator=(const CCOMChannel &) = delete;

    bool Open(const std::string &portName, uint32_t baud);
    // Starts the port threads, and the notification thread on the first start.
    bool Start();
    void Stop();
    // Stops for good (the module is being destroyed): every command queued,
    // on the wire or submitted later completes with 2, and nothing more is
    // written. Start fails from then on.
    void Shutdown();
    void Submit(CATCmdBase *command);
    bool ChangeBaud(uint32_t baud);

    bool IsRunning() const { return m_sendThread->IsRunning(); }
    bool IsReceiving() const { return m_recvThread->IsRunning(); }
    size_t QueueLength();
    // The thread that delivers the table's notifications; it runs from the
    // first Start until it is stopped (at the latest by the destructor).
    CNotifyThread &NotifyThread() { return m_notify; }

private:
    friend class CCOMSendThread;
    friend class CCOMRecvThread;

    // Takes the head of the queue (the queue's reference passes to the caller).
    CRef<CATCmdBase> Pop();

    std::deque<CRef<CATCmdBase>> m_queue; // guarded by m_queueLock
    // The command taken last by the send thread (on the wire or answered):
    // Shutdown completes it when its caller still waits. Guarded by m_queueLock.
    CRef<CATCmdBase> m_inFlight;
    bool m_shutDown = false; // guarded by m_queueLock
    platform::CriticalSection m_queueLock;
    platform::Event m_queueEvent{true, false}; // set while the queue is not empty
    platform::Event m_stopEvent{true, false};
    CATParserTable &m_table;
    CNotifyThread m_notify;
    CSerialPort m_port;
    std::unique_ptr<CCOMSendThread> m_sendThread;
    std::unique_ptr<CCOMRecvThread> m_recvThread;
};

} // namespace modemkit
