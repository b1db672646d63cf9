// Sending the dial tail after a call connects, pause by pause.
#include "card/voice/DialTail.h"

#include "card/voice/CallManager.h"

#include "platform/Clock.h"

namespace carddash::voice {

void SplitDialTail(const std::string &tail, std::string &digits, std::string &rest)
{
    const size_t cut = tail.find_first_of("PT");
    digits = tail.substr(0, cut);
    rest = cut == std::string::npos ? std::string() : tail.substr(cut);
}

void CDialTailSender::Start(const std::string &tail)
{
    Stop();
    std::lock_guard<std::mutex> guard(m_lock);
    m_tail = tail;
    m_stop.Reset();
    m_thread.Start();
}

void CDialTailSender::Stop()
{
    m_stop.Set();
    m_thread.Wait(platform::kInfinite);
}

uint32_t CDialTailSender::Thread::Run()
{
    m_owner.Run();
    return 0;
}

void CDialTailSender::Run()
{
    std::string tail;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        tail = m_tail;
    }
    while (!tail.empty() && !m_stop.IsSet()) {
        const char pause = tail[0];
        if (pause == 'P' || pause == 'T') {
            tail.erase(0, 1);
            if (pause == 'P' && platform::WaitLong(m_stop, kDialPauseMs) == platform::kWaitObject0) return;
            continue;
        }
        std::string digits;
        SplitDialTail(tail, digits, tail);
        for (char digit : digits) {
            if (m_stop.IsSet()) return;
            // A character the call's keys do not know is skipped; a call
            // that is gone ends the tail.
            if (!m_manager.PressKeyInCall(digit)) return;
        }
    }
}

} // namespace carddash::voice
