/*
 * Connects a call manager to the mobile manager's device service and answers the call manager's
 * questions about the session. Attach registers the session as a service client, and the open and
 * closing callbacks then give the attached manager the device's voice service or take it away.
 * Emergency numbers come from the emergency phonebook, key notes go to an output that is ALSA by
 * default, and Now is wall-clock seconds.
 */
#include "card/voice/MobileManagerCallSession.h"

#include "DevService.h"
#include "card/LockCodeStore.h"
#include "card/contacts/PhonebookSet.h"
#include "card/voice/CallManager.h"

#include <ctime>

namespace carddash::voice {

// A null notes argument falls back to the ALSA output, and m_now reads time(nullptr), so Now gives
// whole seconds since the epoch unless a test replaces it.
CMobileManagerCallSession::CMobileManagerCallSession(CMobileManager &manager, contacts::CPhonebookSet &stores,
                                                     IMessagePrompt &prompt, std::unique_ptr<IKeyNoteOutput> notes)
    : m_manager(manager), m_stores(stores), m_prompt(prompt),
      m_notes(notes ? std::move(notes) : CreateAlsaKeyNoteOutput()),
      m_now([] { return static_cast<int64_t>(std::time(nullptr)); })
{
}

CMobileManagerCallSession::~CMobileManagerCallSession()
{
    // Detaching on destruction removes the session from the manager's clients and clears the
    // attached call manager's voice service, so neither keeps a pointer into a dead session.
    Attach(nullptr);
}

void CMobileManagerCallSession::Attach(CCallManager *calls)
{
    // Detached already: the session may be gone by now.
    if (!calls && !m_calls.load()) return;
    // Removing the client before swapping keeps service callbacks away while m_calls changes; the
    // atomic exchange hands back the previous manager.
    m_manager.RemoveServiceClient(this);
    // The old manager loses its voice service unless it is the one being attached again, for
    // example when Attach(calls) is called twice with the same pointer.
    if (CCallManager *old = m_calls.exchange(calls); old && old != calls) old->SetVoiceService(nullptr);
    if (!calls) return;
    // The new manager has no voice service until OnServiceOpened hands it one, so it never keeps
    // one left over from before.
    calls->SetVoiceService(nullptr);
    // Hears of the open service at once.
    m_manager.AddServiceClient(this);
}

void CMobileManagerCallSession::OnServiceOpened(IDMService &service)
{
    // Reads the atomic pointer on each event, so a detached session passes nothing on.
    if (CCallManager *calls = m_calls.load()) calls->SetVoiceService(service.GetVoiceService());
}

void CMobileManagerCallSession::OnServiceClosing(IDMService &)
{
    if (CCallManager *calls = m_calls.load()) calls->SetVoiceService(nullptr);
}

int CMobileManagerCallSession::LockType()
{
    return CLockCodeStore::Instance().GetLockType();
}

bool CMobileManagerCallSession::IsEmergencyNumber(const std::string &number)
{
    contacts::CPhonebook &emergency = m_stores.Emergency();
    // A linear scan comparing each entry's mobile field for an exact string match; entries that
    // come back null are skipped, and an empty book gives false.
    for (int i = 0, n = emergency.GetCount(); i < n; ++i) {
        const contacts::TPhoneBookItem *item = emergency.GetAt(i);
        if (item && item->mobile == number) return true;
    }
    return false;
}

bool CMobileManagerCallSession::RoutesAudioThroughPC()
{
    // Audio goes through the PC only when the manager reports both an audio path and a sound
    // channel.
    return m_manager.AudioPathAvailable() && m_manager.HasSoundChannel();
}

void CMobileManagerCallSession::PlayKeyNote(int note, int velocity, uint32_t milliseconds)
{
    if (m_notes) m_notes->PlayNote(note, velocity, milliseconds);
}

int64_t CMobileManagerCallSession::Now()
{
    return m_now();
}

} // namespace carddash::voice
