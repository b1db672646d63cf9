/*
 * Carries unsolicited events from the receive thread to the caller's callbacks: Post queues clones
 * under one lock, dropping the oldest beyond kMaxQueued, and Run executes them one at a time on
 * the notification thread. Each notification finds its parser's current listener, and
 * CModuleListener calls whichever records and callbacks are set, skipping null ones.
 */
#include "Notify.h"

#include "ActiveParsers.h"
#include "LogFile.h"

namespace modemkit {

// Resolved at execution, so a listener set or cleared after posting decides who is called; no
// parser means no listener.
IModuleListener *CNotifyCmdBase::Listener() const { return m_parser ? m_parser->Listener() : nullptr; }

void CNotifyCmd_SMSNew::Execute()
{
    if (IModuleListener *l = Listener()) l->OnSMSNew(index, storage.c_str());
}
void CNotifyCmd_SMSFull::Execute()
{
    if (IModuleListener *l = Listener()) l->OnSMSFull();
}
void CNotifyCmd_CallOriginating::Execute()
{
    if (IModuleListener *l = Listener()) l->OnCallOriginating(text.c_str());
}
void CNotifyCmd_CallConnect::Execute()
{
    if (IModuleListener *l = Listener()) l->OnCallConnect(value);
}
void CNotifyCmd_CallComming::Execute()
{
    if (IModuleListener *l = Listener()) l->OnCallComming(number.c_str());
}
void CNotifyCmd_CallRing::Execute()
{
    if (IModuleListener *l = Listener()) l->OnCallRing();
}
void CNotifyCmd_CallEnd::Execute()
{
    if (IModuleListener *l = Listener()) l->OnCallEnd(value);
}
void CNotifyCmd_Flash::Execute()
{
    if (IModuleListener *l = Listener()) l->OnFlash();
}
void CNotifyCmd_CallWaiting::Execute()
{
    if (IModuleListener *l = Listener()) l->OnCallWaiting(number.c_str());
}

// The storage pointer comes from the notification's string and stays valid only for this call.
void CModuleListener::OnSMSNew(int index, const char *storage)
{
    TModuleSMSListener *r = m_sms.load(std::memory_order_acquire);
    if (r && r->onNewMessage) r->onNewMessage(m_module, index, r->userData);
    TModuleSMSStorageListener *s = m_smsStorage.load(std::memory_order_acquire);
    if (s && s->onNewMessage) s->onNewMessage(m_module, storage, index, s->userData);
}
void CModuleListener::OnSMSFull()
{
    TModuleSMSListener *r = m_sms.load(std::memory_order_acquire);
    if (r && r->onStorageFull) r->onStorageFull(m_module, r->userData);
}
void CModuleListener::OnCallOriginating(const char *text)
{
    if (TModuleCallListener *r = Call(); r && r->onOriginating) r->onOriginating(text, r->userData);
}
void CModuleListener::OnCallConnect(int value)
{
    if (TModuleCallListener *r = Call(); r && r->onConnected) r->onConnected(value, r->userData);
}
void CModuleListener::OnCallComming(const char *number)
{
    if (TModuleCallListener *r = Call(); r && r->onIncoming) r->onIncoming(number, r->userData);
}
void CModuleListener::OnCallRing()
{
    if (TModuleCallListener *r = Call(); r && r->onRing) r->onRing(r->userData);
}
void CModuleListener::OnCallEnd(int value)
{
    if (TModuleCallListener *r = Call(); r && r->onEnded) r->onEnded(value, r->userData);
}
void CModuleListener::OnCallText(const char *text)
{
    if (TModuleCallListener *r = Call(); r && r->onText) r->onText(text, r->userData);
}
void CModuleListener::OnFlash()
{
    if (TModuleCallListener *r = Call(); r && r->onFlash) r->onFlash(r->userData);
}
void CModuleListener::OnCallWaiting(const char *number)
{
    if (TModuleCallListener *r = Call(); r && r->onWaiting) r->onWaiting(number, r->userData);
}

namespace {
// The notification thread the calling thread is, if any.
thread_local const CNotifyThread *t_notifyThread = nullptr;
} // namespace

CNotifyThread::~CNotifyThread() { Stop(); }

bool CNotifyThread::IsCurrentThread() const { return t_notifyThread == this; }

// Cloning happens outside the lock; a failed clone loses the event. With 1000 queued, a post pops
// the oldest, keeps 1000, counts one drop and logs only if no burst was open.
void CNotifyThread::Post(const CNotifyCmdBase &prototype)
{
    Owned copy(prototype.Clone());
    if (!copy) return;
    // Declared outside the lock scope, so the dropped notification is released only after the lock
    // is freed.
    Owned dropped;
    bool burstBegins = false;
    {
        platform::CSLock guard(m_lock);
        if (m_queue.size() >= kMaxQueued) {
            dropped = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_dropped;
            burstBegins = !m_dropping;
            m_dropping = true;
        }
        m_queue.push_back(std::move(copy));
        // Set under the same lock Run resets it under, so a post between Run's empty check and its
        // reset cannot be missed.
        m_nonEmpty.Set();
    }
    if (burstBegins)
        CLogFile::Instance().Write("EVENTS: more than " + std::to_string(kMaxQueued) +
                                   " unsolicited events wait; the oldest are dropped until they are delivered");
}

size_t CNotifyThread::QueuedCount()
{
    platform::CSLock guard(m_lock);
    return m_queue.size();
}

uint64_t CNotifyThread::DroppedCount()
{
    platform::CSLock guard(m_lock);
    return m_dropped;
}

void CNotifyThread::Stop()
{
    m_stopEvent.Set();
    // Waits for Run to leave before the queued notifications are released, so none is freed while
    // it executes.
    Wait(platform::kInfinite);
    platform::CSLock guard(m_lock);
    m_queue.clear();
    m_nonEmpty.Reset();
}

uint32_t CNotifyThread::Run()
{
    t_notifyThread = this;
    for (;;) {
        uint32_t w = platform::WaitForObjects({&m_stopEvent, &m_nonEmpty}, platform::kInfinite);
        // Only the queue event continues; stop, or any other wait result, ends the thread.
        if (w != platform::kWaitObject0 + 1) break;
        Owned next;
        {
            platform::CSLock guard(m_lock);
            // A wake with nothing queued only rearms the wait.
            if (m_queue.empty()) {
                m_nonEmpty.Reset();
                continue;
            }
            next = std::move(m_queue.front());
            m_queue.pop_front();
            if (m_queue.empty()) {
                m_nonEmpty.Reset();
                // Emptying the queue ends a drop burst, so the next overflow logs again.
                m_dropping = false;
            }
        }
        // Executed outside the lock, so a slow callback does not hold up Post on the receive
        // thread; next is released afterwards.
        next->Execute();
    }
    return 0;
}

} // namespace modemkit
