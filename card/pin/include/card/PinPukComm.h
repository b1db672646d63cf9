// CPinPukComm: the R-UIM's PIN operations through the card's common service,
// each reporting its outcome in its own message box (information icon, the
// caption of its operation), and the last attempt counts read.
//
// Whether the PIN is asked for at power-up ("the PIN lock") cannot be read
// through the common service: its lock-state query answers whether the
// R-UIM waits for its PIN now, which is no longer so once the PIN was
// entered. The object therefore also remembers what it saw: a card that
// wanted its PIN (at start-up) has the lock on, a successful switch leaves
// it as switched, and a PUK unlock leaves it on.
#pragma once

#include "platform/MessageBox.h"

#include <functional>
#include <string>

class IDMCommon;

namespace carddash {

class CPinPukComm {
public:
    // common gives the current device session's common service (null while
    // there is none); boxes shows the messages.
    CPinPukComm(std::function<IDMCommon *()> common, platform::IMessageBoxHost &boxes);

    // Remaining attempts; 0 when the query fails (no message).
    int ReadPinAttempts();
    int ReadPukAttempts();
    int PinAttempts() const { return m_pinAttempts; }
    int PukAttempts() const { return m_pukAttempts; }
    // Whether the last PIN attempts query got no answer (its 0 is no count).
    bool PinQueryFailed() const { return m_pinQueryFailed; }
    // Text 573 (the card cannot be used), as the start-up says it.
    void ShowCardUnusable();

    // Enters the PIN. Wrong: 357 with the attempts left, or 359 when none
    // are (caption 570). No message on success. Every operation here shows
    // 642 instead when the card could not be sent the code at all.
    bool VerifyPin(const std::string &pin);
    // Unblocks with the PUK and sets the new PIN: 361 on success; wrong:
    // 357 with the PUK attempts left, or 573 when none are (caption 572).
    bool UnlockWithPuk(const std::string &puk, const std::string &newPin);
    // Changes the PIN: 584 or 136 (caption 577). A wrong current PIN shows
    // what VerifyPin shows. (The current PIN goes to the card's PIN entry
    // first only while the R-UIM waits for it: a ready R-UIM refuses it.)
    bool ChangePin(const std::string &current, const std::string &newPin);
    // Switches the PIN request: 580/581 on success, 583/582 with the PIN
    // attempts left on failure (359 with none), by whether the lock was on
    // before (caption 570).
    bool SetPinLock(const std::string &pin, bool enable);

    // Whether the PIN is asked for at power-up, as far as can be known: the
    // R-UIM waits for its PIN now (the lock-state query answered true
    // without error), or what this object saw says so.
    bool IsPinLockOn();
    // The card asked for its PIN (the start-up's lock-state answer).
    void NotePinLockOn() { m_lockKnownOn = true; }

private:
    void Show(int text, int caption, int count = -1);
    // A code the card could not be sent (it holds a space, comma, semicolon
    // or quote): 642 with the operation's caption, and true.
    bool Refused(int result, int caption);
    IDMCommon *Common() { return m_common ? m_common() : nullptr; }

    std::function<IDMCommon *()> m_common;
    platform::IMessageBoxHost &m_boxes;
    int m_pinAttempts = 0;
    int m_pukAttempts = 0;
    bool m_pinQueryFailed = false;
    bool m_lockKnownOn = false;
};

// A text of the table with its "%d" filled in.
std::string FormatCountText(int textNumber, int count);

} // namespace carddash
