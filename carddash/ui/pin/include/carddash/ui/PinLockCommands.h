// The main window's PIN and lock-code commands: the start-up's PIN entry,
// the Setting menu's PIN entries (32783, 32784) and the four commands
// (32783, 32784, 32774, 32775), run through the flows of carddash/pin/ with
// the real dialogs.
#pragma once

#include "card/LockCodeFlows.h"
#include "card/PinFlows.h"
#include "carddash/ui/DlgLockCode.h"
#include "carddash/ui/DlgPassword.h"
#include "carddash/ui/PinDialogs.h"
#include "carddash/ui/PopupMenu.h"

#include <functional>

class IDMCommon;
class QWidget;

namespace carddash::ui {

// Message boxes of whatever host the platform has when they are shown.
class CPlatformBoxes : public platform::IMessageBoxHost {
public:
    int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) override
    {
        return platform::CurrentMessageBoxHost().ShowMessageBox(text, caption, type);
    }
};

// What the main window gives the commands.
struct PinLockWindow {
    std::function<IDMCommon *()> common;     // the device session's common service, or null
    std::function<bool()> ruimPresent;       // the start-up found an R-UIM
    std::function<int()> lockState;          // the window's current lock state
    std::function<void(int)> applyLockState; // sets it and refreshes the window
    std::function<bool()> callInProgress;
    std::function<void()> closeDashboard; // the PIN is blocked for good
};

class CPinLockCommands : private carddash::ILockStateHost {
public:
    // owner: the dialogs' owner; boxes: the messages' host (null: the
    // platform's); store: the lock code's (null: the process-wide one).
    CPinLockCommands(QWidget *owner, PinLockWindow window, platform::IMessageBoxHost *boxes = nullptr,
                     carddash::CLockCodeStore *store = nullptr);

    // The start-up's PIN or PUK entry: true when the card is usable.
    bool EnterPinOrPuk() { return m_flows.EnterPinOrPuk(); }
    // Adds the PIN entries when an R-UIM is present: 32783 reads "disable
    // PIN" while the PIN is asked for at power-up and "enable PIN"
    // otherwise; 32784 "change PIN", greyed while it is not asked for.
    void AddMenuEntries(CPopupMenu &menu);
    // Runs the command when it is one of the four; false otherwise.
    bool RunCommand(unsigned command);

    carddash::CPinPukComm &Comm() { return m_comm; }

private:
    int LockState() override { return m_window.lockState(); }
    void ApplyLockState(int state) override { m_window.applyLockState(state); }
    bool CallInProgress() override { return m_window.callInProgress && m_window.callInProgress(); }

    PinLockWindow m_window;
    CPlatformBoxes m_platformBoxes;
    platform::IMessageBoxHost &m_boxes;
    CPinDialogs m_pinDialogs;
    CPasswordDialog m_password;
    CLockCodeDialog m_lockCode;
    carddash::CPinPukComm m_comm;
    carddash::CPinFlows m_flows;
    carddash::CLockCodeFlows m_lockFlows;
};

} // namespace carddash::ui
