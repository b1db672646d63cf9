// The notification-area icon over QSystemTrayIcon.
#include "carddash/ui/TrayIcon.h"

#include "carddash/ui/QtText.h"

namespace carddash::ui {

// Cuts the tip to 127 UTF-16 units; when unit 127 is a high surrogate, the cut moves to 126, so a
// 130-unit tip whose pair starts there keeps 126.
QString TrayTip(const QString &tip)
{
    constexpr int kMaxTip = 127;
    if (tip.size() <= kMaxTip) return tip;
    int cut = kMaxTip;
    // Never leave half of a surrogate pair behind.
    if (tip.at(cut - 1).isHighSurrogate()) --cut;
    return tip.left(cut);
}

// Translates Qt's activation reasons into the Windows mouse messages the owner expects; Trigger
// and any other reason answer a left-button press.
unsigned TrayMouseMessage(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONDOWN;
    case QSystemTrayIcon::Trigger:
    default:
        return WM_LBUTTONDOWN;
    }
}

CTrayIcon::~CTrayIcon()
{
    Delete();
}

bool CTrayIcon::Add(const CWindowHandle &owner, const QIcon &icon, const std::string &tip)
{
    m_owner = owner;
    m_tip = TrayTip(FromAnsi(tip));
    // Any earlier icon goes first, so a repeated Add replaces it; without a tray the call answers
    // false and leaves no icon.
    Delete();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(m_tip);
    // Each activation posts the callback message to the owner with the icon's id as wParam and the
    // mouse message as lParam; resetting m_icon ends the connection.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        m_owner.PostMessage(m_callbackMessage, m_id, static_cast<intptr_t>(TrayMouseMessage(reason)));
    });
    m_icon->show();
    return true;
}

bool CTrayIcon::Modify(const QIcon &icon, const std::string &tip)
{
    // The tip is kept even without an icon, though the call then answers false.
    m_tip = TrayTip(FromAnsi(tip));
    if (!m_icon) return false;
    m_icon->setIcon(icon);
    m_icon->setToolTip(m_tip);
    return true;
}

bool CTrayIcon::ShowBalloon(const std::string &title, const std::string &text, BalloonIcon icon, int timeoutMs)
{
    if (!m_icon) return false;
    // Any balloon kind other than these three shows no icon.
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    if (icon == BalloonIcon::Information) kind = QSystemTrayIcon::Information;
    if (icon == BalloonIcon::Warning) kind = QSystemTrayIcon::Warning;
    if (icon == BalloonIcon::Error) kind = QSystemTrayIcon::Critical;
    m_icon->showMessage(FromAnsi(title), FromAnsi(text), kind, timeoutMs);
    return true;
}

void CTrayIcon::Delete()
{
    // Can be called again and again; without an icon only the reset runs.
    if (m_icon) m_icon->hide();
    m_icon.reset();
}

} // namespace carddash::ui
