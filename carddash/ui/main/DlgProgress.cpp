// The start-up progress window.
#include "carddash/ui/DlgProgress.h"

#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/ProgressDialog.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"
#include "carddash/ui/Splash.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <qdrawutil.h>

namespace carddash::ui {
namespace {

QPointer<CDlgProgress> g_progress; // the window thread's only

// Shows what changed before the window thread goes back to its long steps.
void Repaint(QWidget *window)
{
    if (!window) return;
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The splash stays on top while the window thread is blocked in the long
// steps: the progress window goes right under it, or above it when the
// screen has no room below, never behind it.
void PlaceBeside(QWidget &progress, const QRect &splash, const QRect &screen)
{
    constexpr int kGap = 8;
    const QSize size = progress.frameGeometry().size();
    const int x = splash.center().x() - (size.width() - 1) / 2;
    int y = splash.bottom() + 1 + kGap;
    if (y + size.height() > screen.bottom() + 1) y = splash.top() - kGap - size.height();
    if (y < screen.top()) y = screen.bottom() + 1 - size.height(); // no room: at the screen's foot
    progress.move(x, y);
}

} // namespace

CDlgProgress::CDlgProgress(QWidget *owner) : CDialogBase(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    BuildProgressTemplate(*this);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CDlgProgress *CDlgProgress::Current()
{
    return g_progress.data();
}

QProgressBar *CDlgProgress::Bar() const
{
    return Item<QProgressBar>(kIdcProgressBar);
}

QString CDlgProgress::Text() const
{
    auto *label = Item<QLabel>(kIdcProgressText);
    return label ? label->text() : QString();
}

void CDlgProgress::paintEvent(QPaintEvent *event)
{
    CDialogBase::paintEvent(event);
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}

void OpenProgress(int range)
{
    if (!g_progress) {
        QWidget *main = ApplicationMainWindow();
        Repaint(main);
        g_progress = new CDlgProgress(main);
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRect(0, 0, 800, 600);
        const QRect over = main && main->isVisible() ? main->frameGeometry() : screen;
        g_progress->move(over.center() - QPoint(g_progress->width() / 2, g_progress->height() / 2));
        if (CSplashWnd *splash = CSplashWnd::Current()) PlaceBeside(*g_progress, splash->frameGeometry(), screen);
    }
    if (range != 0) g_progress->Bar()->setRange(0, range);
    PaintNow(g_progress);
}

void StepProgress(int position, const std::string &text)
{
    if (!g_progress) OpenProgress(0);
    g_progress->Bar()->setValue(position);
    if (!text.empty()) g_progress->SetDlgItemText(kIdcProgressText, text);
    Repaint(g_progress);
}

void CloseProgress()
{
    delete g_progress.data();
}

} // namespace carddash::ui
