// The quick-connect program's window.
#include "quickdial/QuickDialDlg.h"

#include "card/LockCodeStore.h"
#include "card/TextTable.h"
#include "carddash/app/SuspendWatch.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/PopupMenu.h"
#include "carddash/ui/SkinStore.h"
#include "platform/Clock.h"
#include "quickdial/DlgOptions.h"
#include "quickdial/QuickDialNames.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace quickdial {

using namespace carddash::ui;

// m_window is declared before m_watch, so it already exists when the watch's thread first calls
// Queue.
CDeviceChangeWatch::CDeviceChangeWatch(platform::IDeviceEnumerator &devices, CWindowHandle window)
    : m_window(std::move(window)), m_watch(devices, [this](const std::vector<platform::DeviceEvent> &events) {
          Queue(events);
      })
{
}

std::deque<std::pair<uintptr_t, std::string>> CDeviceChangeWatch::Take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The whole queue is swapped out under the lock, in arrival order, and left empty, so each
    // event is handed over once.
    return std::exchange(m_pending, {});
}

void CDeviceChangeWatch::Queue(const std::vector<platform::DeviceEvent> &events)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const platform::DeviceEvent &event : events) {
            // Only a port device is named by its broadcast.
            const std::string port =
                event.node.deviceClass == platform::DeviceClass::Ports ? event.node.portName : std::string();
            // An arrival maps to the arrival broadcast, and every other change maps to
            // remove-complete.
            const uintptr_t broadcast =
                event.change == platform::DeviceChange::Arrival ? kDbtDeviceArrival : kDbtDeviceRemoveComplete;
            m_pending.emplace_back(broadcast, port);
        }
    }
    // The post happens after the lock is released, one per batch. Because the window drains the
    // whole queue each time, a later post may find it empty.
    m_window.PostMessage(kMsgDeviceChange);
}

CQuickDialDlg::CQuickDialDlg(platform::IDeviceEnumerator &devices, std::unique_ptr<carddash::IServiceLibrary> library,
                             IShellOpener &opener, carddash::IPasswordDialog &passwordDialog, std::string commandLine,
                             std::string recordsPath)
    : CDialogBase(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      m_devices(devices), m_opener(opener), m_passwordDialog(passwordDialog), m_commandLine(std::move(commandLine)),
      m_tray(kTrayId, kMsgTray), m_module(*this, devices, std::move(library), std::move(recordsPath)),
      m_deviceCheck(devices, [this] { m_module.Stop(); })
{
    // Only its own commands end the window: Escape and Enter do nothing.
    IgnoreEndKeys();
    // The tray icon's menu answers while the window is shown.
    SetModalToWindowSystem(false);
    SetDialogFont(DialogFont());
    SetTemplateSize(kWindowWidthDlu, kWindowHeightDlu);
    setFixedSize(size());
    auto *status = AddControl<QLabel>(kIdcStatus, DluRect{kStatusX, kStatusY, kStatusWidth, kStatusHeight});
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetWindowText(kWindowCaption);
    // The one connection attempt is over (connected and ended, failed,
    // stopped from the tray, by a removal or a suspend): the program ends.
    m_module.SetCloseRequest([handle = Handle()] { handle.PostMessage(kMsgModuleEnded); });
}

CQuickDialDlg::~CQuickDialDlg()
{
    // Both watches are reset first, so their threads stop posting before the client ender runs and
    // before the members are destroyed.
    m_deviceWatch.reset();
    m_suspendWatch.reset();
    if (m_endVenturi) m_endVenturi();
}

void CQuickDialDlg::OnInitDialog()
{
    const QImage picture = ProgramBitmap(kIconApplication);
    const QIcon icon = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
    setWindowIcon(icon);
    m_tray.Add(Handle(), icon, kTrayTip);
    // The watches are created before the lock check, so a refused start still closes through
    // WM_CLOSE with them in place.
    m_deviceWatch = std::make_unique<CDeviceChangeWatch>(m_devices, Handle());
    m_suspendWatch = std::make_unique<carddash::CSuspendWatch>([window = Handle()] { window.PostMessage(kMsgSuspend); });

    if (!LockAllowsStart(m_passwordDialog, carddash::CLockCodeStore::Instance())) {
        // The module was never started here, so OnClose's wait does not time out and the window
        // ends.
        PostMessage(WM_CLOSE);
        return;
    }
    m_module.Start();
    StartVenturiConfigurator(m_opener);
    ApplyDialogFont(this);
}

void CQuickDialDlg::ShowStatus(const std::string &text)
{
    {
        std::lock_guard<std::mutex> guard(m_statusLock);
        // Callers on other threads only store the text. The label is set on the window's thread,
        // so several quick calls leave the label showing the last text.
        m_status = text;
    }
    PostMessage(kMsgStatusChanged);
}

std::string CQuickDialDlg::StatusText() const
{
    std::lock_guard<std::mutex> guard(m_statusLock);
    return m_status;
}

void CQuickDialDlg::OnConnected()
{
    // The minimise is posted, so the window's own thread runs it through SysCommand, which sends
    // the window to the tray.
    PostMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    OpenAfterConnectAddress(m_commandLine, m_opener);
}

bool CQuickDialDlg::OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result)
{
    switch (message) {
    case kMsgStatusChanged:
        SetDlgItemText(kIdcStatus, StatusText());
        return true;
    case kMsgTray:
        // lParam carries the tray icon's mouse message. Other mouse messages are swallowed with no
        // action.
        if (lParam == WM_LBUTTONDOWN || lParam == WM_LBUTTONDBLCLK)
            SysCommand(SC_RESTORE);
        else if (lParam == WM_RBUTTONDOWN)
            ShowTrayMenu();
        return true;
    case WM_SYSCOMMAND:
        // The low four bits of a system command code are masked off, so a minimise command with
        // extra bits set still matches SC_MINIMIZE.
        SysCommand(static_cast<unsigned>(wParam & 0xFFF0));
        return true;
    case kMsgDeviceChange:
        if (m_deviceWatch)
            for (const auto &[broadcast, port] : m_deviceWatch->Take())
                m_deviceCheck.OnDeviceChange(broadcast, port);
        // A nonzero wParam is a broadcast code given directly, with no port, and it is checked
        // after the queued ones.
        if (wParam != 0) m_deviceCheck.OnDeviceChange(wParam, {});
        result = 1;
        return true;
    case kMsgModuleEnded:
        // Posted as the thread's last step: it has returned or is returning.
        m_module.Wait(platform::kInfinite);
        m_tray.Delete();
        EndDialog(IDC_CANCEL);
        result = 1;
        return true;
    case kMsgSuspend:
        // The connection ends rather than sleep with the card.
        m_module.Stop();
        // The close waits up to kCloseWaitMs; if the thread is still running, the window goes to
        // the tray and ends later on kMsgModuleEnded.
        PostMessage(WM_CLOSE);
        result = 1;
        return true;
    default:
        return CDialogBase::OnMessage(message, wParam, lParam, result);
    }
}

void CQuickDialDlg::ShowTrayMenu()
{
    CPopupMenu menu;
    // The flag is true when the window is showing; an item whose command is 0 stands for a
    // separator.
    for (const TrayMenuItem &item : TrayMenuItems(!InTray())) {
        if (item.command == 0) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(item.command, item.text);
        menu.Enable(item.command, item.enabled);
    }
    // Track returns 0 when the menu is dismissed without a choice.
    if (const unsigned command = menu.Track(QCursor::pos(), this)) OnCommand(static_cast<int>(command));
}

void CQuickDialDlg::OnCommand(int id)
{
    switch (id) {
    case SC_RESTORE:
    case SC_MINIMIZE:
    case SC_CLOSE:
        SysCommand(static_cast<unsigned>(id));
        break;
    case kCmdDisconnect:
        m_module.Stop();
        break;
    case kCmdAddressSettings: {
        COptionsDialog dialog(this);
        // A dialog set through SetAddressDialog takes precedence; otherwise the local dialog,
        // owned by this window, is used.
        EditStoredAddress(m_addressDialog ? *m_addressDialog : dialog);
        break;
    }
    default:
        break; // Enter and Escape (IDOK, IDCANCEL) never close the window
    }
}

void CQuickDialDlg::SysCommand(unsigned code)
{
    switch (code) {
    case kCmdAboutSystem:
        break;
    case SC_MINIMIZE:
        GoToTray();
        break;
    case SC_RESTORE:
        // Raising and activating the window after showNormal brings it in front, as well as
        // undoing a hidden or minimised state.
        showNormal();
        raise();
        activateWindow();
        break;
    case SC_CLOSE:
        OnClose();
        break;
    default:
        break;
    }
}

void CQuickDialDlg::GoToTray()
{
    // Only the tray icon stays; without a notification area the window is
    // minimised instead, so that it can still be reached.
    if (m_tray.IsAdded())
        hide();
    else
        showMinimized();
}

bool CQuickDialDlg::InTray() const
{
    // For example, with a tray icon a minimised but visible window does not count as being in the
    // tray.
    return m_tray.IsAdded() ? isHidden() : isMinimized();
}

void CQuickDialDlg::OnClose()
{
    // A thread that never started counts as ended.
    if (m_module.Wait(kCloseWaitMs) != platform::kWaitTimeout) {
        m_tray.Delete();
        EndDialog(IDC_CANCEL);
        return;
    }
    GoToTray();
}

void CQuickDialDlg::changeEvent(QEvent *event)
{
    CDialogBase::changeEvent(event);
    // The title bar's minimise button: as the minimise command, the window
    // goes to the tray (after the window system has finished minimising).
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray.IsAdded())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) SysCommand(SC_MINIMIZE);
        });
}

} // namespace quickdial
