// The splash window.
#include "carddash/ui/Splash.h"

#include "carddash/ui/SkinNames.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace carddash::ui {
namespace {

// Off by default: ShowSplash does nothing until EnableSplash(true).
bool g_splashEnabled = false;
// QPointer turns null when the window is destroyed, so Current and the checks below then see no
// splash.
QPointer<CSplashWnd> g_splash;

} // namespace

void CSplashWnd::EnableSplash(bool enable)
{
    g_splashEnabled = enable;
}

CSplashWnd *CSplashWnd::Current()
{
    return g_splash.data();
}

CSplashWnd::CSplashWnd(QWidget *mainWindow)
    : CDialogBase(mainWindow, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_mainWindow(mainWindow)
{
    // Deletion is left to HideSplash's deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void CSplashWnd::ShowSplash(QWidget *mainWindow)
{
    // Only one splash exists at a time. If the picture fails to load, the window is deleted before
    // it is shown.
    if (!g_splashEnabled || g_splash) return;
    auto *splash = new CSplashWnd(mainWindow);
    if (!splash->m_picture.LoadSkinBitmap(kBmpSplash)) {
        delete splash;
        return;
    }
    splash->resize(splash->m_picture.Size());
    // Centred over the main window when it is on screen, else on the screen.
    QRect over;
    if (mainWindow && mainWindow->isVisible() && !mainWindow->isMinimized())
        over = mainWindow->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    // Example: an area centred at (500,400) and a 300x200 splash put its top-left at (350,300).
    if (over.isValid()) splash->move(over.center() - QPoint(splash->width() / 2, splash->height() / 2));
    g_splash = splash;
    // The timer hides the splash after kSplashMs, and PaintNow draws it right away instead of
    // waiting for the event loop.
    splash->SetTimer(kTimerSplash, kSplashMs);
    PaintNow(splash);
}

void CSplashWnd::HideSplash()
{
    if (!g_splash) return;
    // The pointer is kept before the splash goes, so the main window can repaint the area the
    // splash covered.
    QPointer<QWidget> mainWindow = g_splash->m_mainWindow;
    g_splash->KillTimer(kTimerSplash);
    g_splash->hide();
    g_splash->deleteLater();
    g_splash = nullptr;
    if (mainWindow) mainWindow->update();
}

void CSplashWnd::OnTimer(unsigned id)
{
    if (id == kTimerSplash) HideSplash();
}

void CSplashWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture.Image());
}

} // namespace carddash::ui
