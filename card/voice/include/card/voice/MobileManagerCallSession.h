// The dashboard's device session (CMobileManager) as the call manager's
// session: the card's emergency numbers from the phonebook stores, the lock
// type of the lock-code store, the main window's no-R-UIM mode, the PC audio
// path of the session's sound library, key tones on the default MIDI output,
// and the hand-over of the voice service when the device opens.
#pragma once

#include "card/MobileManager.h"
#include "card/UserPrompts.h"
#include "card/voice/CallSession.h"

#include <atomic>
#include <functional>
#include <memory>

namespace carddash::contacts {
class CPhonebookSet;
}

namespace carddash::voice {

class CCallManager;

// A note on the default MIDI output (the ALSA sequencer's first MIDI port
// other than the system's); silent without one.
class IKeyNoteOutput {
public:
    virtual ~IKeyNoteOutput() = default;
    virtual void PlayNote(int note, int velocity, uint32_t milliseconds) = 0;
};
std::unique_ptr<IKeyNoteOutput> CreateAlsaKeyNoteOutput();

class CMobileManagerCallSession : public ICallSession, public IServiceClient {
public:
    // notes: the key-tone output (null: the ALSA sequencer's).
    CMobileManagerCallSession(CMobileManager &manager, contacts::CPhonebookSet &stores, IMessagePrompt &prompt,
                              std::unique_ptr<IKeyNoteOutput> notes = nullptr);
    ~CMobileManagerCallSession() override;
    CMobileManagerCallSession(const CMobileManagerCallSession &) = delete;
    CMobileManagerCallSession &operator=(const CMobileManagerCallSession &) = delete;

    // Connects the call manager: it gets the voice service whenever the
    // device opens (at once when it is open now). Null disconnects it.
    void Attach(CCallManager *calls);
    // The main window's no-R-UIM mode (a card that supports an R-UIM but has none).
    void SetNoRuimMode(bool noRuim) { m_noRuim = noRuim; }
    // The network clock (default: the PC's clock).
    void SetClock(std::function<int64_t()> now) { m_now = std::move(now); }

    bool NoRuim() override { return m_noRuim.load(); }
    int LockType() override;
    bool IsEmergencyNumber(const std::string &number) override;
    bool RoutesAudioThroughPC() override;
    void StartAudioPath() override { m_manager.StartAudioPath(); }
    void StopAudioPath() override { m_manager.StopAudioPath(); }
    void PlayKeyNote(int note, int velocity, uint32_t milliseconds) override;
    int64_t Now() override;
    void ShowMessage(int textNumber, unsigned type) override { m_prompt.ShowMessage(textNumber, type); }
    // The voice service of every service the session opens, and none before
    // that service is freed.
    void OnServiceOpened(IDMService &service) override;
    void OnServiceClosing(IDMService &service) override;

private:
    CMobileManager &m_manager;
    contacts::CPhonebookSet &m_stores;
    IMessagePrompt &m_prompt;
    std::unique_ptr<IKeyNoteOutput> m_notes;
    std::atomic<CCallManager *> m_calls{nullptr};
    std::atomic<bool> m_noRuim{false};
    std::function<int64_t()> m_now; // set before use
};

} // namespace carddash::voice
