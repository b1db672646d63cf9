// The dial tail: what followed the first "P" or "T" of a number dialled
// from the keypad. When the call connects, its digits are sent as DTMF (with
// their key tones) step by step on a thread of its own: the digits up to the
// next "P" or "T", then the pause of that character, which is dropped, and
// so on until the tail is used up or the call ends.
//
//   "P"  a pause of kDialPauseMs (2.5 s), as the pause key of a phone.
//   "T"  waits for the connected state; the tail starts on connection, so it
//        adds no pause and only ends the tail when the call is gone.
#pragma once

#include "platform/CThread.h"
#include "platform/Sync.h"

#include <mutex>
#include <string>

namespace carddash::voice {

class CCallManager;

// Splits a tail into the digits to send now and the rest, which still
// starts with its "P" or "T" (empty when none is left).
void SplitDialTail(const std::string &tail, std::string &digits, std::string &rest);

class CDialTailSender {
public:
    explicit CDialTailSender(CCallManager &manager) : m_manager(manager), m_thread(*this) {}
    ~CDialTailSender() { Stop(); }
    CDialTailSender(const CDialTailSender &) = delete;
    CDialTailSender &operator=(const CDialTailSender &) = delete;

    // Starts sending the tail (a running one is stopped first).
    void Start(const std::string &tail);
    // Stops at once; waits for the thread.
    void Stop();
    // Asks the thread to stop without waiting for it (the end of a call,
    // under the manager's lock, which the thread may be waiting for).
    void Cancel() { m_stop.Set(); }
    bool IsRunning() const { return m_thread.IsRunning(); }
    // Blocks until the thread has ended (tests).
    void Wait() { m_thread.Wait(platform::kInfinite); }

private:
    class Thread : public CThread {
    public:
        explicit Thread(CDialTailSender &owner) : m_owner(owner) {}

    protected:
        uint32_t Run() override;

    private:
        CDialTailSender &m_owner;
    };
    void Run();

    CCallManager &m_manager;
    std::mutex m_lock; // guards m_tail
    std::string m_tail;
    platform::Event m_stop{true, false};
    Thread m_thread;
};

} // namespace carddash::voice
