// The progress window on Qt Widgets.
#include "QtPrgDlgWindow.h"

#include "ConsoleQuestion.h"
#include "MyProgressBar.h"
#include "PaneConstants.h"

#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace progresspane {
namespace {

// Each hook is copied out under this lock and called after it is released, so a hook may block or
// set hooks again without deadlocking.
std::mutex g_hookLock;
MessageBoxHook g_messageBoxHook;   // guarded by g_hookLock
WindowShownHook g_windowShownHook; // guarded by g_hookLock
// Atomic because MessageBox reads it on the worker thread.
std::atomic<bool> g_consoleMessageBoxes{false};

QString ToQString(const std::u16string &text)
{
    // The length comes from the string itself, so no terminator is needed.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// "MS Shell Dlg" 9: the system's sans font.
QFont DialogFont()
{
    // The style hint lets font matching fall back to a sans face when no family is named "Sans
    // Serif".
    QFont font(QStringLiteral("Sans Serif"), kDialogFontPoints);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogBaseUnits MeasureBaseUnits(const QFont &font)
{
    QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return BaseUnitsFromFont(metrics.horizontalAdvance(letters), metrics.height());
}

QRect ToQRect(const PixelRect &rect)
{
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard lock(g_hookLock);
    g_messageBoxHook = std::move(hook);
}

void SetConsoleMessageBoxes(bool console)
{
    g_consoleMessageBoxes = console;
}

void SetWindowShownHook(WindowShownHook hook)
{
    std::lock_guard lock(g_hookLock);
    g_windowShownHook = std::move(hook);
}

// Lives on RunAndWait's stack; the queue holds only its address, which stays valid because the
// caller does not return before done is set.
struct CWindowCallQueue::PendingCall {
    const std::function<void()> *call;
    bool done = false; // guarded by the queue's m_lock
};

// The notifier is made on the constructing thread and the slot uses the window as context, so
// RunPending runs on the window's thread.
CWindowCallQueue::CWindowCallQueue(QObject *window) : m_eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    m_notifier = std::make_unique<QSocketNotifier>(m_eventFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, window, [this] { RunPending(); });
}

CWindowCallQueue::~CWindowCallQueue()
{
    // The notifier goes first so it stops watching the descriptor before it is closed.
    m_notifier.reset();
    if (m_eventFd >= 0) close(m_eventFd);
}

void CWindowCallQueue::RunAndWait(const std::function<void()> &call)
{
    PendingCall pending{&call};
    {
        std::lock_guard lock(m_lock);
        m_pending.push_back(&pending);
    }
    const uint64_t one = 1;
    if (write(m_eventFd, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
        // The counter cannot overflow with one call per waiting thread; a
        // failed write would leave the call to the next wake-up.
    }
    std::unique_lock lock(m_lock);
    // The predicate covers a notify that comes before this thread starts waiting.
    m_callDone.wait(lock, [&pending] { return pending.done; });
}

void CWindowCallQueue::RunPending()
{
    uint64_t count = 0;
    // Reading an eventfd returns the counter and resets it to zero, so several writes wake this
    // only once; the loop below then drains every queued call.
    if (read(m_eventFd, &count, sizeof count) < 0) {
        // Nothing to read: another wake-up took the calls already.
    }
    for (;;) {
        PendingCall *pending = nullptr;
        {
            std::lock_guard lock(m_lock);
            if (m_pending.empty()) return;
            pending = m_pending.front();
            m_pending.pop_front();
        }
        // A call may run a nested loop (a message box) that comes back here.
        (*pending->call)();
        std::lock_guard lock(m_lock);
        pending->done = true;
        // notify_all because all waiting callers share one condition variable; each checks only
        // its own done flag.
        m_callDone.notify_all();
    }
}

std::unique_ptr<IPrgDlgWindow> CreateQtPrgDlgWindow(CPrgDlg &dialog)
{
    return std::make_unique<CQtPrgDlgWindow>(dialog);
}

CQtPrgDlgWindow::CQtPrgDlgWindow(CPrgDlg &owner)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_owner(owner), m_calls(this)
{
    setObjectName(QString::number(kDialogTemplateId));
    setModal(true);
    setFont(DialogFont());
    // The dialog and its children are sized from base units measured on the font actually set.
    const PaneLayout layout = ComputePaneLayout(MeasureBaseUnits(font()));
    setFixedSize(layout.width, layout.height);

    m_message = new QLabel(this);
    m_message->setObjectName(QString::number(kMessageControlId));
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Plain text keeps messages from being read as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setGeometry(ToQRect(layout.message));

    // Initialisation: the bar below the message, same left edge and width.
    m_bar = new CMyProgressBar(this);
    m_bar->setGeometry(ToQRect(layout.bar));

    m_closeTimer.setInterval(kCloseTimerMs);
    // Every 30 ms OnCancel ends the dialog once the worker has ended, which it checks with a 10 ms
    // wait.
    m_closeTimer.callOnTimeout(this, [this] { m_owner.OnCancel(); });

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CQtPrgDlgWindow::~CQtPrgDlgWindow() = default;

void CQtPrgDlgWindow::OnWindowThread(const std::function<void()> &call)
{
    // A call from the window's own thread must run directly: queuing it would wait for the very
    // loop it blocks.
    if (QThread::currentThread() == thread())
        call();
    else
        m_calls.RunAndWait(call);
}

void CQtPrgDlgWindow::RunModal()
{
    // The worker starts before exec; its window calls wait in the queue until exec's event loop
    // reads the eventfd.
    m_owner.OnInitDialog();
    // A zero-delay timer fires only once exec's event loop is running.
    QTimer::singleShot(0, this, [this] {
        WindowShownHook hook;
        {
            std::lock_guard lock(g_hookLock);
            hook = g_windowShownHook;
        }
        if (hook) hook(*this);
    });
    exec();
}

void CQtPrgDlgWindow::EndDialog()
{
    // Stops a StartCloseTimer that arrives later from restarting the timer.
    m_ending = true;
    m_closeTimer.stop();
    QDialog::done(QDialog::Rejected);
}

// Enter, Escape and close requests go to the owner instead of closing the dialog; only EndDialog
// ends it.
void CQtPrgDlgWindow::accept()
{
    m_owner.OnOK();
}

void CQtPrgDlgWindow::reject()
{
    m_owner.OnCancel();
}

void CQtPrgDlgWindow::SetMessage(const std::u16string &text)
{
    OnWindowThread([this, text] { m_message->setText(ToQString(text)); });
}

void CQtPrgDlgWindow::SetFont(const PaneFont &description)
{
    OnWindowThread([this, description] {
        QFont font = m_message->font();
        // An empty face name keeps the current family and a size of 0 or less keeps the current
        // size; weight 600 and up is bold.
        if (description.faceName[0] != u'\0') font.setFamily(QString::fromUtf16(description.faceName));
        if (description.pointSize > 0) font.setPointSize(description.pointSize);
        font.setWeight(description.weight >= 600 ? QFont::Bold : QFont::Normal);
        font.setItalic(description.italic != 0);
        m_message->setFont(font);
        m_message->update();
    });
}

int CQtPrgDlgWindow::MessageBox(const std::u16string &text, const std::u16string &caption, unsigned style)
{
    // Console answers are given on the calling thread and never touch the window.
    if (g_consoleMessageBoxes)
        return ConsoleQuestion().Ask(platform::Utf16ToUtf8(text), platform::Utf16ToUtf8(caption), style);
    int result = platform::IDOK;
    OnWindowThread([&] {
        QMessageBox box(this);
        box.setWindowTitle(ToQString(caption));
        box.setText(ToQString(text));
        ConfigureMessageBox(box, style);
        MessageBoxHook hook;
        {
            std::lock_guard lock(g_hookLock);
            hook = g_messageBoxHook;
        }
        // With a hook the box is built but never shown, and the hook's value is the result.
        if (hook) {
            result = hook(box);
            return;
        }
        box.exec();
        result = MessageBoxResult(box);
    });
    return result;
}

void CQtPrgDlgWindow::StartBarAnimation()
{
    OnWindowThread([this] { m_bar->StartAnimation(); });
}

void CQtPrgDlgWindow::StopBarAnimation()
{
    OnWindowThread([this] { m_bar->StopAnimation(); });
}

void CQtPrgDlgWindow::StartCloseTimer()
{
    OnWindowThread([this] {
        if (!m_ending) m_closeTimer.start();
    });
}

void CQtPrgDlgWindow::paintEvent(QPaintEvent *)
{
    // A captionless popup with a modal frame: a raised edge round the face.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    DrawRaisedEdge(painter, rect());
}

void ConfigureMessageBox(QMessageBox &box, unsigned style)
{
    // Bits 0xF0 choose the icon and bits 0x0F the buttons; unknown values give no icon and an OK
    // button only.
    switch (style & 0xF0u) {
    case platform::MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case platform::MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case platform::MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case platform::MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QMessageBox::StandardButtons buttons;
    switch (style & 0x0Fu) {
    case platform::MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case platform::MB_ABORTRETRYIGNORE:
        buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    case platform::MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case platform::MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case platform::MB_RETRYCANCEL:
        buttons = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    default:
        buttons = QMessageBox::Ok;
        break;
    }
    box.setStandardButtons(buttons);
    // The default button: the first, second or third in the order Windows
    // lays the buttons out (OK Cancel, Abort Retry Ignore, Yes No Cancel, ...).
    const QMessageBox::StandardButton order[] = {QMessageBox::Ok,    QMessageBox::Yes, QMessageBox::Abort,
                                                 QMessageBox::Retry, QMessageBox::No,  QMessageBox::Ignore,
                                                 QMessageBox::Cancel};
    // Example: MB_YESNOCANCEL with MB_DEFBUTTON2 gives Yes, No, Cancel, so No becomes the default.
    std::vector<QMessageBox::StandardButton> present;
    for (QMessageBox::StandardButton button : order)
        if (buttons.testFlag(button)) present.push_back(button);
    size_t index = (style & platform::MB_DEFBUTTON3) ? 2 : (style & platform::MB_DEFBUTTON2) ? 1 : 0;
    // An index past the buttons present leaves the default unset.
    if (index < present.size()) box.setDefaultButton(present[index]);
}

int MessageBoxResult(QMessageBox &box)
{
    // Any other button, or none at all, counts as IDCANCEL.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return platform::IDOK;
    case QMessageBox::Cancel:
        return platform::IDCANCEL;
    case QMessageBox::Abort:
        return platform::IDABORT;
    case QMessageBox::Retry:
        return platform::IDRETRY;
    case QMessageBox::Ignore:
        return platform::IDIGNORE;
    case QMessageBox::Yes:
        return platform::IDYES;
    case QMessageBox::No:
        return platform::IDNO;
    default:
        return platform::IDCANCEL;
    }
}

} // namespace progresspane
