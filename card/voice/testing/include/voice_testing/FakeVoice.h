// Test doubles of the call manager's surroundings: a voice service that
// records every operation and answers as a test tells it, a session with
// settable dial-rule inputs that records its key notes, audio path changes
// and message boxes, and a listener that records the call states it saw.
#pragma once

#include "DevService.h"
#include "card/voice/CallManager.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace voice_testing {

// Every call operation except Reserved10, Reserved14 and SetEventHandler goes through Do, which
// logs an entry and answers with the result set for that operation name, or kDMResultOk when none
// was set; the answer is stored in *res and also returned.
class FakeVoiceService : public IVoiceService {
public:
    // What each operation answers (0 success), by operation name.
    void SetAnswer(const std::string &operation, int res)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_answers[operation] = res;
    }
    // The operations in order, e.g. "Call 123", "SendDTMF 5", "PlayTone 460/200".
    std::vector<std::string> Log() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_log;
    }
    void ClearLog()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_log.clear();
    }
    // rfind(prefix, 0) only looks for a match starting at position 0, so this is a prefix test:
    // Count("Call") counts "Call 123" but not "AcceptCall".
    size_t Count(const std::string &prefix) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t n = 0;
        for (const std::string &entry : m_log)
            n += entry.rfind(prefix, 0) == 0;
        return n;
    }
    // The handler the code under test registered, which lets a test raise voice events on it.
    IVoiceEventHandler *Handler() const { return m_handler; }

    // The log entry carries the number, but the answer key is just "Call", so one
    // SetAnswer("Call", x) applies to every number dialled.
    int Call(const std::string &number, int *res) override { return Do("Call " + number, "Call", res); }
    int AcceptCall(int *res) override { return Do("AcceptCall", "AcceptCall", res); }
    int HangupCall(int *res) override { return Do("HangupCall", "HangupCall", res); }
    int SendFlash(const std::string &digits, int *res) override { return Do("SendFlash " + digits, "SendFlash", res); }
    int PlainFlash4(int *res) override { return Do("PlainFlash4", "PlainFlash4", res); }
    int PlainFlash5(int *res) override { return Do("PlainFlash5", "PlainFlash5", res); }
    int PlainFlash6(int *res) override { return Do("PlainFlash6", "PlainFlash6", res); }
    int PlainFlash7(int *res) override { return Do("PlainFlash7", "PlainFlash7", res); }
    int SendDTMF(char digit, int *res) override { return Do(std::string("SendDTMF ") + digit, "SendDTMF", res); }
    int PlayTone(int frequency, unsigned durationMs, int *res) override
    {
        return Do("PlayTone " + std::to_string(frequency) + "/" + std::to_string(durationMs), "PlayTone", res);
    }
    // Not logged, and always answers not-supported.
    int Reserved10(int *res) override { return *res = kDMResultNotSupported; }
    int SetSpeakerVolume(uint8_t level, int *res) override
    {
        return Do("SetSpeakerVolume " + std::to_string(level), "SetSpeakerVolume", res);
    }
    int SetMicVolume(uint8_t level, int *res) override
    {
        return Do("SetMicVolume " + std::to_string(level), "SetMicVolume", res);
    }
    int SetMute(int value, int *res) override { return Do("SetMute " + std::to_string(value), "SetMute", res); }
    // Not logged either: it sets not-supported and returns false.
    bool Reserved14(int *res) override
    {
        *res = kDMResultNotSupported;
        return false;
    }
    void SetEventHandler(IVoiceEventHandler *handler) override { m_handler = handler; }

private:
    // The lock covers both the append and the lookup, so an entry and its answer are consistent
    // when the test thread and the code under test call at the same time.
    int Do(const std::string &entry, const std::string &operation, int *res)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_log.push_back(entry);
        auto it = m_answers.find(operation);
        *res = it == m_answers.end() ? kDMResultOk : it->second;
        return *res;
    }
    // Mutable so that the const Log and Count can lock it.
    mutable std::mutex m_lock;
    std::map<std::string, int> m_answers;
    std::vector<std::string> m_log;
    IVoiceEventHandler *m_handler = nullptr;
};

// The public fields are the answers to the session's queries and are set directly by tests; the
// operations with effects only record an event string.
class FakeCallSession : public carddash::voice::ICallSession {
public:
    bool noRuim = false;
    int lockType = 0;
    // Matched exactly against these four strings, so "1100" does not count.
    std::set<std::string> emergency{"110", "119", "120", "112"};
    bool pcAudio = false;
    // A fixed clock that only moves when a test assigns now, which keeps time-dependent behaviour
    // repeatable.
    int64_t now = 1200000000;

    bool NoRuim() override { return noRuim; }
    int LockType() override { return lockType; }
    bool IsEmergencyNumber(const std::string &number) override { return emergency.count(number) > 0; }
    bool RoutesAudioThroughPC() override { return pcAudio; }
    void StartAudioPath() override { Record("audio start"); }
    void StopAudioPath() override { Record("audio stop"); }
    // Recorded as "note/velocity/ms", for example "note 60/100/200".
    void PlayKeyNote(int note, int velocity, uint32_t ms) override
    {
        Record("note " + std::to_string(note) + "/" + std::to_string(velocity) + "/" + std::to_string(ms));
    }
    int64_t Now() override { return now; }
    // Only the text number is recorded; the box flags are ignored.
    void ShowMessage(int textNumber, unsigned) override { Record("text " + std::to_string(textNumber)); }

    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.clear();
    }

private:
    void Record(const std::string &event)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(event);
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_events;
};

// The listener's calls as "ended", "incoming", "dialing", "connected",
// "forwarded <text>", "ring", "notice <text>", with the state at that moment.
class RecordingListener : public carddash::voice::ICallStatusListener {
public:
    // Each callback appends just its name, so WaitFor can compare entries with plain strings such
    // as "ring".
    void OnCallEnded(carddash::voice::CCallManager &m) override { Record("ended", m.State()); }
    void OnIncoming(carddash::voice::CCallManager &m) override { Record("incoming", m.State()); }
    void OnDialing(carddash::voice::CCallManager &m) override { Record("dialing", m.State()); }
    void OnConnected(carddash::voice::CCallManager &m) override { Record("connected", m.State()); }
    // Forwarded and notice entries carry their text, so a test has to wait for the whole string,
    // for example "forwarded 123".
    void OnForwarded(const std::string &text) override { Record("forwarded " + text, -1); }
    void OnRing(carddash::voice::CCallManager &m) override { Record("ring", m.State()); }
    void OnNotice(const std::string &text) override { Record("notice " + text, -1); }

    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    // Blocks (real time, bounded) until the listener heard `call` count times.
    bool WaitFor(const std::string &call, size_t count = 1, int guardMs = 10000)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The predicate is checked before the first wait, so calls heard earlier count too. For
        // example, WaitFor("ring", 2) returns true once two "ring" entries exist, or false once
        // guardMs passes with fewer.
        return m_changed.wait_for(guard, std::chrono::milliseconds(guardMs), [&] {
            size_t n = 0;
            for (const std::string &c : m_calls)
                n += c == call;
            return n >= count;
        });
    }

private:
    // Appends and wakes every waiter while holding the lock, so WaitFor cannot miss an entry
    // between checking and sleeping.
    void Record(const std::string &call, int)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
        m_changed.notify_all();
    }
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
};

} // namespace voice_testing
