// The dashboard's lock code: locking and unlocking (menu command 32774),
// setting or changing the code (32775), and the check the lock-code
// dialog makes before it ends.
#pragma once

#include "card/LockCodePrompt.h"
#include "card/PinFlows.h"

#include <string>

namespace carddash {

class CLockCodeStore;

// What the lock-code dialog gives back on OK.
struct LockCodeEntry {
    std::string code;       // empty: no code (the lock is removed)
    bool lockVoice = false; // the "lock the voice service" choice instead of "lock everything"
    bool takeEffectNow = true;
};

// The lock-code dialog's OK: both entries alike (286), and the code empty
// or of four characters (349). Error icon, caption of the application.
EntryProblem CheckLockCodeEntry(const std::string &code, const std::string &repetition);

class ILockCodeDialog {
public:
    virtual ~ILockCodeDialog() = default;
    // Empty entries, "lock everything" and "take effect now" chosen. True
    // on OK with an entry its check accepted.
    virtual bool AskNewLockCode(LockCodeEntry &entry) = 0;
};

// The main window as the lock flows see it.
class ILockStateHost {
public:
    virtual ~ILockStateHost() = default;
    // The current lock state (0 unlocked, 1 everything locked, 2 voice locked).
    virtual int LockState() = 0;
    // Sets the state and refreshes the window (panels, icons, menu).
    virtual void ApplyLockState(int state) = 0;
    virtual bool CallInProgress() = 0;
};

class CLockCodeFlows {
public:
    // boxes shows the messages (caption text 561).
    CLockCodeFlows(CLockCodeStore &store, IPasswordDialog &password, ILockCodeDialog &lockCode,
                   platform::IMessageBoxHost &boxes, ILockStateHost &host)
        : m_store(store), m_password(password), m_lockCode(lockCode), m_boxes(boxes), m_host(host)
    {
    }

    void LockOrUnlock();
    void ChangeLockCode();

private:
    void Message(int text, unsigned icon);

    CLockCodeStore &m_store;
    IPasswordDialog &m_password;
    ILockCodeDialog &m_lockCode;
    platform::IMessageBoxHost &m_boxes;
    ILockStateHost &m_host;
};

} // namespace carddash
