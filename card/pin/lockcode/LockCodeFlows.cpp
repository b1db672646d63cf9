// Locking, unlocking and changing the dashboard's lock code.
#include "card/LockCodeFlows.h"

#include "card/CoreNames.h"
#include "card/LockCodeStore.h"
#include "card/PinNames.h"
#include "card/SecretText.h"
#include "card/TextTable.h"

namespace carddash {

// Mismatch is checked first, so "" with "1" reports differing codes; an empty matching pair
// passes, since it removes the code, and the default EntryProblem means no problem.
EntryProblem CheckLockCodeEntry(const std::string &code, const std::string &repetition)
{
    if (code != repetition) return {kTextPasswordsDiffer, kTextAppTitle, platform::MB_ICONERROR};
    if (!code.empty() && code.size() < kLockCodeLength)
        return {kTextCodeTooShort, kTextAppTitle, platform::MB_ICONERROR};
    return {};
}

// Every message here has the application title as caption and an OK button; only the icon varies.
void CLockCodeFlows::Message(int text, unsigned icon)
{
    m_boxes.ShowMessageBox(GetText(text), GetText(kTextAppTitle), platform::MB_OK | icon);
}

void CLockCodeFlows::LockOrUnlock()
{
    // While any lock is on, the stored code must be typed to unlock; a cancelled question changes
    // nothing and shows nothing.
    if (m_host.LockState() != kLockNone) {
        switch (AskLockCode(m_password, m_store, GetText(kTextEnterPassword))) {
        case LockCodeAnswer::Accepted: {
            // Unlocking keeps the code and stores no lock.
            const std::string code = m_store.GetCode();
            m_store.SetCode(code, kLockNone);
            m_host.ApplyLockState(kLockNone);
            break;
        }
        case LockCodeAnswer::Rejected:
            Message(kTextWrongPassword, platform::MB_ICONERROR);
            break;
        case LockCodeAnswer::Cancelled:
            break;
        }
        return;
    }
    // Unlocked with no stored code: the change flow sets one instead, and its takeEffectNow alone
    // decides whether a lock applies now.
    if (m_store.GetCode().empty()) {
        ChangeLockCode();
        return;
    }
    // A stored lock type is reused as it is, so a voice lock stays a voice lock; kLockNone, as an
    // unlock leaves it, is stored back as kLockEverything before applying.
    int state = m_store.GetLockType();
    if (state == kLockNone) {
        const std::string code = m_store.GetCode();
        m_store.SetCode(code, kLockEverything);
        state = kLockEverything;
    }
    m_host.ApplyLockState(state);
}

void CLockCodeFlows::ChangeLockCode()
{
    // Checked before the code is asked, so a call in progress costs no question.
    if (m_host.CallInProgress()) {
        Message(kTextCallInProgress, platform::MB_ICONINFORMATION);
        return;
    }
    if (!m_store.GetCode().empty()) {
        switch (AskLockCode(m_password, m_store)) {
        case LockCodeAnswer::Accepted:
            break;
        case LockCodeAnswer::Rejected:
            Message(kTextWrongPassword, platform::MB_ICONERROR);
            return;
        case LockCodeAnswer::Cancelled:
            return;
        }
    }
    LockCodeEntry entry;
    // A cancelled dialog may still have filled the entry, so it is wiped before leaving.
    if (!m_lockCode.AskNewLockCode(entry)) {
        WipeText(entry.code);
        return;
    }
    // An empty code means no lock; the type is stored even when it only takes effect at the next
    // start.
    const int lockType = entry.code.empty() ? kLockNone : (entry.lockVoice ? kLockVoice : kLockEverything);
    m_store.SetCode(entry.code, lockType);
    WipeText(entry.code);
    if (entry.takeEffectNow) m_host.ApplyLockState(lockType);
}

} // namespace carddash
