// A notification-area icon in the terms the dashboard uses: added with a
// number, a callback message and a tip, modified, given a balloon, deleted.
// Clicks reach the owner window as its callback message (wParam: the icon's
// number, lParam: the mouse notification). Without a notification area
// (the offscreen platform, a desktop without a tray) every call does
// nothing and reports false, and the program goes on without the icon.
#pragma once

#include "carddash/ui/WindowBase.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <memory>
#include <string>

namespace carddash::ui {

// The tip is cut to the 127 characters a tray tip holds.
QString TrayTip(const QString &tip);
// The mouse notification of an activation: left click WM_LBUTTONDOWN,
// double click WM_LBUTTONDBLCLK, context click WM_RBUTTONDOWN, middle
// click WM_MBUTTONDOWN.
unsigned TrayMouseMessage(QSystemTrayIcon::ActivationReason reason);

enum class BalloonIcon { None, Information, Warning, Error };

class CTrayIcon {
public:
    CTrayIcon(unsigned id, unsigned callbackMessage) : m_id(id), m_callbackMessage(callbackMessage) {}
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon &) = delete;
    CTrayIcon &operator=(const CTrayIcon &) = delete;

    // Adds the icon (tips and texts in the ANSI code page); the callback
    // messages go to owner. Adding again replaces the icon.
    bool Add(const CWindowHandle &owner, const QIcon &icon, const std::string &tip);
    bool Modify(const QIcon &icon, const std::string &tip);
    bool ShowBalloon(const std::string &title, const std::string &text, BalloonIcon icon = BalloonIcon::Information,
                     int timeoutMs = 10000);
    void Delete();
    bool IsAdded() const { return m_icon != nullptr; }
    // The tip last given (for tests and for platforms without a tray).
    QString Tip() const { return m_tip; }
    unsigned Id() const { return m_id; }

private:
    unsigned m_id;
    unsigned m_callbackMessage;
    CWindowHandle m_owner;
    QString m_tip;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace carddash::ui
