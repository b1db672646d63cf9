// The main window's PIN and lock-code commands.
#include "carddash/ui/PinLockCommands.h"

#include "card/LockCodeStore.h"
#include "card/PinNames.h"
#include "card/TextTable.h"

namespace carddash::ui {

using namespace carddash;

// Members are initialized in declaration order, and several take &m_boxes, so m_boxes must be
// declared before them; it binds to the given host or else m_platformBoxes, and the store falls
// back to CLockCodeStore::Instance().
CPinLockCommands::CPinLockCommands(QWidget *owner, PinLockWindow window, platform::IMessageBoxHost *boxes,
                                   CLockCodeStore *store)
    : m_window(std::move(window)), m_boxes(boxes ? *boxes : m_platformBoxes), m_pinDialogs(owner, &m_boxes),
      m_password(owner), m_lockCode(owner, &m_boxes), m_comm(m_window.common, m_boxes), m_flows(m_comm, m_pinDialogs),
      m_lockFlows(store ? *store : CLockCodeStore::Instance(), m_password, m_lockCode, m_boxes, *this)
{
}

void CPinLockCommands::AddMenuEntries(CPopupMenu &menu)
{
    // No PIN entries are added when the presence callback is missing or returns false.
    if (!m_window.ruimPresent || !m_window.ruimPresent()) return;
    const bool on = m_comm.IsPinLockOn();
    menu.AppendSeparator();
    menu.Append(kCmdTogglePinLock, GetText(on ? kTextDisablePinMenu : kTextEnablePinMenu));
    menu.Append(kCmdChangePin, GetText(kTextChangePinCaption));
    // Changing the PIN is offered only while the PIN lock is on.
    menu.Enable(kCmdChangePin, on);
}

bool CPinLockCommands::RunCommand(unsigned command)
{
    // The lock-code commands leave this at Done, so only the PIN flows can close the dashboard.
    PinFlowEnd end = PinFlowEnd::Done;
    switch (command) {
    case kCmdTogglePinLock:
        end = m_flows.TogglePinLock();
        break;
    case kCmdChangePin:
        end = m_flows.ChangePinFlow();
        break;
    case kCmdLockOrUnlock:
        m_lockFlows.LockOrUnlock();
        break;
    case kCmdLockCodeChange:
        m_lockFlows.ChangeLockCode();
        break;
    default:
        // Returning false leaves unknown commands for other handlers.
        return false;
    }
    // Closing happens only when the flow asked for it and a close callback was set.
    if (end == PinFlowEnd::CloseDashboard && m_window.closeDashboard) m_window.closeDashboard();
    return true;
}

} // namespace carddash::ui
