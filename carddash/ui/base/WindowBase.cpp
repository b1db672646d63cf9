// Posted messages, timers, numbered controls and the modal run of the
// window base.
#include "carddash/ui/WindowBase.h"

#include "carddash/ui/QtText.h"
#include "platform/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>
#include <QWindow>

#include <climits>
#include <cstdlib>
#include <condition_variable>

namespace carddash::ui {
namespace {

const char *const kControlIdProperty = "carddashControlId";

// The end-to-end runs find controls on the accessibility bus by their
// numbers: under their switch each numbered control describes itself as
// "#<number>" (its tool tip stays its description otherwise).
bool AccessibleIds()
{
    static const bool on = [] {
        const char *value = std::getenv("CARDDASH_ACCESSIBLE_IDS");
        return value && std::string(value) == "1";
    }();
    return on;
}

// The answer of a sent message, waited for by the sender.
struct Reply {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false; // guarded by lock
    intptr_t result = 0;   // guarded by lock
    void Answer(intptr_t value)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (answered) return;
        answered = true;
        result = value;
        done.notify_all();
    }
};

class MessageEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const int type = QEvent::registerEventType();
        return static_cast<QEvent::Type>(type);
    }
    MessageEvent(unsigned message, uintptr_t wParam, intptr_t lParam, std::shared_ptr<Reply> reply = {})
        : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam), reply(std::move(reply))
    {
    }
    // A sent message whose window went before handling it answers 0, so
    // that its sender does not wait for ever (Qt deletes the pending events
    // of a deleted object).
    ~MessageEvent() override
    {
        if (reply) reply->Answer(0);
    }
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
    std::shared_ptr<Reply> reply;
};

} // namespace

// ---- CWindowHandle

bool CWindowHandle::IsWindow() const
{
    if (!m_target) return false;
    std::lock_guard<std::mutex> guard(m_target->lock);
    return m_target->window != nullptr;
}

bool CWindowHandle::PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    if (!m_target) return false;
    std::lock_guard<std::mutex> guard(m_target->lock);
    if (!m_target->window) return false;
    QCoreApplication::postEvent(m_target->window, new MessageEvent(message, wParam, lParam));
    return true;
}

intptr_t CWindowHandle::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    if (!m_target) return 0;
    auto reply = std::make_shared<Reply>();
    {
        std::unique_lock<std::mutex> guard(m_target->lock);
        CDialogBase *window = m_target->window;
        if (!window) return 0;
        if (window->thread() == QThread::currentThread()) {
            guard.unlock();
            intptr_t result = 0;
            window->Dispatch(message, wParam, lParam, result);
            return result;
        }
        QCoreApplication::postEvent(window, new MessageEvent(message, wParam, lParam, reply));
    }
    std::unique_lock<std::mutex> wait(reply->lock);
    reply->done.wait(wait, [&] { return reply->answered; });
    return reply->result;
}

// ---- CDialogBase

namespace {

// A dialog of a template has a title, a system menu and a close box, and
// no maximise box: the window system is told so, and the window keeps the
// size of its template when shown (FixTemplateSize). Windows that chose
// their own hints keep them.
Qt::WindowFlags TemplateWindowFlags(Qt::WindowFlags flags)
{
    const bool plainDialog =
        (flags & Qt::WindowType_Mask) == Qt::Dialog && !(flags & (Qt::FramelessWindowHint | Qt::CustomizeWindowHint));
    if (!plainDialog) return flags;
    return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

} // namespace

CDialogBase::CDialogBase(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_target(std::make_shared<CWindowHandle::Target>())
{
    // QDialog makes every window of no type a dialog: look at what it made.
    if (windowFlags() != TemplateWindowFlags(windowFlags())) setWindowFlags(TemplateWindowFlags(windowFlags()));
    m_target->window = this;
    m_timerWake.setSingleShot(true);
    m_timerWake.setTimerType(Qt::PreciseTimer);
    connect(&m_timerWake, &QTimer::timeout, this, [this] { RunDueTimers(); });
    m_baseUnits = BaseUnitsOf(font());
}

CDialogBase::~CDialogBase()
{
    std::lock_guard<std::mutex> guard(m_target->lock);
    m_target->window = nullptr;
}

bool CDialogBase::PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    return Handle().PostMessage(message, wParam, lParam);
}

intptr_t CDialogBase::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam) const
{
    return Handle().SendMessage(message, wParam, lParam);
}

bool CDialogBase::event(QEvent *event)
{
    if (event->type() == MessageEvent::EventType()) {
        auto *message = static_cast<MessageEvent *>(event);
        intptr_t result = 0;
        Dispatch(message->message, message->wParam, message->lParam, result);
        if (message->reply) message->reply->Answer(result);
        return true;
    }
    return QDialog::event(event);
}

void CDialogBase::Dispatch(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result)
{
    if (OnMessage(message, wParam, lParam, result)) return;
    if (message == WM_CLOSE)
        OnClose();
    else if (message == WM_COMMAND)
        OnCommand(static_cast<int>(wParam & 0xFFFF));
}

bool CDialogBase::OnMessage(unsigned, uintptr_t, intptr_t, intptr_t &)
{
    return false;
}

void CDialogBase::OnCommand(int id)
{
    if (id == IDC_OK)
        OnOK();
    else if (id == IDC_CANCEL)
        OnCancel();
}

// ---- Timers

void CDialogBase::SetTimer(unsigned id, uint32_t periodMs)
{
    m_timers.Set(id, periodMs, platform::GetTickCount64());
    ScheduleTimers();
}

void CDialogBase::KillTimer(unsigned id)
{
    m_timers.Kill(id);
    ScheduleTimers();
}

void CDialogBase::RunDueTimers()
{
    uint64_t now = platform::GetTickCount64();
    QPointer<CDialogBase> alive(this);
    while (auto id = m_timers.TakeDue(now)) {
        OnTimer(*id);
        if (!alive) return;
    }
    ScheduleTimers();
}

void CDialogBase::ScheduleTimers()
{
    std::optional<uint64_t> due = m_timers.NextDue();
    if (!due) {
        m_timerWake.stop();
        return;
    }
    uint64_t now = platform::GetTickCount64();
    uint64_t wait = *due > now ? *due - now : 0;
    m_timerWake.start(static_cast<int>(std::min<uint64_t>(wait, INT_MAX)));
}

// ---- Controls

void CDialogBase::SetControlId(QWidget *control, int id)
{
    control->setObjectName(QString::number(id));
    control->setProperty(kControlIdProperty, id);
    if (AccessibleIds()) control->setAccessibleDescription(QStringLiteral("#%1").arg(id));
    m_controls[id] = control;
    // Labels show card and file data (names, senders, numbers): never as
    // rich text, which a name written as HTML would otherwise become.
    if (auto *label = qobject_cast<QLabel *>(control)) label->setTextFormat(Qt::PlainText);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
}

QWidget *CDialogBase::GetDlgItem(int id) const
{
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second.data();
}

int CDialogBase::ControlId(const QWidget *control)
{
    QVariant id = control ? control->property(kControlIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : 0;
}

void CDialogBase::SetDlgItemText(int id, const std::string &text)
{
    QWidget *control = GetDlgItem(id);
    QString value = FromAnsi(text);
    if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(value);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(value);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->setPlainText(value);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setPlainText(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(value);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(value);
}

std::string CDialogBase::GetDlgItemText(int id) const
{
    QWidget *control = GetDlgItem(id);
    QString value;
    if (auto *label = qobject_cast<QLabel *>(control))
        value = label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        value = edit->text();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        value = plain->toPlainText();
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        value = rich->toPlainText();
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        value = button->text();
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        value = group->title();
    return ToAnsi(value);
}

void CDialogBase::ShowItem(int id, bool show)
{
    if (QWidget *control = GetDlgItem(id)) control->setVisible(show);
}

void CDialogBase::EnableItem(int id, bool enable)
{
    if (QWidget *control = GetDlgItem(id)) control->setEnabled(enable);
}

void CDialogBase::SetWindowText(const std::string &text)
{
    setWindowTitle(FromAnsi(text));
}

// ---- Dialog units

void CDialogBase::SetDialogFont(const QFont &font)
{
    setFont(font);
    m_baseUnits = BaseUnitsOf(font);
}

void CDialogBase::PlaceItem(QWidget *control, const DluRect &rect)
{
    control->setGeometry(MapDialogRect(rect));
}

void CDialogBase::SetTemplateSize(int cx, int cy)
{
    QRect client = MapDialogRect(DluRect{0, 0, cx, cy});
    resize(client.size());
}

// ---- Modal run

int CDialogBase::DoModal()
{
    m_ended = false;
    m_result = 0;
    OnInitDialog();
    if (m_ended) return m_result;
    m_inModal = true;
    // What QDialog::exec does, with a loop that a hidden window leaves only
    // through EndDialog.
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowModal, m_modalToWindowSystem);
    QPointer<CDialogBase> self(this);
    show();
    if (!m_ended) {
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
    }
    if (!self) return m_result;
    m_modalLoop = nullptr;
    m_inModal = false;
    setAttribute(Qt::WA_ShowModal, false);
    if (deleteOnClose) deleteLater();
    return m_result;
}

void CDialogBase::Create()
{
    m_ended = false;
    OnInitDialog();
    if (!m_ended) show();
}

void CDialogBase::EndDialog(int result)
{
    m_ended = true;
    m_result = result;
    QDialog::done(result);
    if (m_modalLoop) m_modalLoop->exit();
}

void CDialogBase::setVisible(bool visible)
{
    // QDialog leaves its event loop when it is hidden.
    if (!visible && m_inModal && !m_ended) {
        QWidget::setVisible(false);
        return;
    }
    if (visible) FixTemplateSize();
    QDialog::setVisible(visible);
}

void CDialogBase::FixTemplateSize()
{
    // A framed window of ours is as big as its template: the window manager
    // then offers neither a maximise box nor resizing edges.
    if (!isWindow() || (windowFlags() & Qt::FramelessWindowHint)) return;
    const Qt::WindowType type = windowType();
    if (type != Qt::Dialog && type != Qt::Window) return;
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    // A dialog narrower than its title grows to show it whole (the window
    // manager would cut it), its controls kept in the middle.
    const int title = type == Qt::Dialog && !windowTitle().isEmpty() ? WholeTitleWidth(windowTitle()) : 0;
    if (title > width()) {
        const int shift = (title - width()) / 2;
        for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) child->move(child->pos() + QPoint(shift, 0));
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(title, height());
    }
    setFixedSize(size());
}

int WholeTitleWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kTitleBarExtras = 140;
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

namespace {

bool IsEndKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Escape || event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

void CDialogBase::keyReleaseEvent(QKeyEvent *event)
{
    if (m_ignoreEndKeys && IsEndKey(*event)) return event->accept();
    QDialog::keyReleaseEvent(event);
}

void CDialogBase::keyPressEvent(QKeyEvent *event)
{
    if (m_ignoreEndKeys && IsEndKey(*event)) return event->accept();
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        OnCommand(IDC_CANCEL);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnCommand(IDC_OK);
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDialogBase::closeEvent(QCloseEvent *event)
{
    if (m_ended) {
        QDialog::closeEvent(event);
        return;
    }
    // The dialog decides itself whether a close request ends it.
    event->ignore();
    OnClose();
}

// ---- Painting before a long step

void PaintNow(QWidget *window)
{
    if (!window) return;
    // What the events run meanwhile may open a modal box whose own loop
    // runs the window's timers: the window may be gone when they return.
    QPointer<QWidget> alive(window);
    window->show();
    // A window that was just mapped is painted only once the window system
    // has exposed it: wait for that (briefly), so that what the window
    // shows is on the screen before the window thread goes into a step that
    // blocks it.
    if (QPointer<QWindow> handle = window->windowHandle()) {
        const uint64_t deadline = platform::GetTickCount64() + kExposeWaitMs;
        QTimer wake;
        wake.start(kExposeWakeMs);
        while (handle && !handle->isExposed() && platform::GetTickCount64() < deadline)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    if (!alive) return;
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace carddash::ui
