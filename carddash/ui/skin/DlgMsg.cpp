// The sliding notice.
#include "carddash/ui/DlgMsg.h"

#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinNames.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace carddash::ui {
namespace {

// There is one notice for the program; the QPointer turns null once its widget is deleted.
QPointer<CDlgMsg> g_notice;

// The notice's text colour (Windows colour value 0x804000: a deep blue).
constexpr ColorRef kNoticeTextColor = 0x804000;

} // namespace

// All three timers are stopped before the rise starts, so a Show during a hold or fall restarts
// the slide. m_height is left as it stands.
CNoticeSlide::Step CNoticeSlide::Show() const
{
    Step step;
    step.kill = {kTimerNoticeRise, kTimerNoticeFall, kTimerNoticeHold};
    step.start = {{kTimerNoticeRise, kNoticeStepMs}};
    return step;
}

CNoticeSlide::Step CNoticeSlide::OnTimer(unsigned id, const QRect &workArea)
{
    Step step;
    // The notice sits at the bottom right of the work area. With a work area of 0,0,1024x768, the
    // top edge is 768 minus the shown height.
    int left = workArea.x() + workArea.width() - kWidth;
    int bottom = workArea.y() + workArea.height();
    if (id == kTimerNoticeRise) {
        // Each rise tick adds kStep. Once the height is past kHeight, the hold timer replaces the
        // rise; the window never grows taller than kHeight.
        if (m_height > kHeight) {
            step.kill = {kTimerNoticeRise};
            step.start = {{kTimerNoticeHold, kNoticeHoldMs}};
        } else {
            m_height += kStep;
            // Full size, rising out of the bottom edge.
            step.geometry = QRect(left, bottom - std::min(m_height, kHeight), kWidth, kHeight);
        }
    } else if (id == kTimerNoticeHold) {
        step.kill = {kTimerNoticeHold};
        step.start = {{kTimerNoticeFall, kNoticeStepMs}};
    } else if (id == kTimerNoticeFall) {
        // The fall stops only once m_height is negative, so the last step shown is clamped to 0
        // and Apply raises it to one pixel.
        if (m_height < 0) {
            step.kill = {kTimerNoticeFall};
            step.close = true;
        } else {
            m_height -= kStep;
            // Shrinking into the bottom edge (never a negative size).
            int shown = std::clamp(m_height, 0, kHeight);
            step.geometry = QRect(left, bottom - shown, kWidth, shown);
        }
    }
    return step;
}

CNoticeSlide &CDlgMsg::Slide()
{
    // The slide state is one static object: it outlives each notice window, and each window shares
    // it.
    static CNoticeSlide slide;
    return slide;
}

CDlgMsg &CDlgMsg::Instance(const QFont *font, QWidget *owner)
{
    if (!g_notice) {
        if (!owner) owner = ApplicationMainWindow();
        g_notice = new CDlgMsg(owner);
        // The font is applied only when the window is created; later calls ignore theirs.
        if (font) g_notice->setFont(*font);
    }
    return *g_notice;
}

CDlgMsg *CDlgMsg::Existing()
{
    return g_notice.data();
}

CDlgMsg::CDlgMsg(QWidget *owner)
    : CDialogBase(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_title(QStringLiteral("Monitor Messager")), m_message(QStringLiteral("The Message To Prompt..."))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_background.LoadImage(ProgramBitmap(kBmpNoticeBackground));
    resize(CNoticeSlide::kWidth, CNoticeSlide::kHeight);
}

QRect CDlgMsg::WorkArea() const
{
    // A work area set on the notice wins; otherwise the primary screen's available area is used,
    // and 800x600 if no screen exists.
    if (m_workArea.isValid()) return m_workArea;
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

void CDlgMsg::Show()
{
    // Show clears the detail, so SetDetail has to follow Show.
    Apply(Slide().Show());
    m_detail.clear();
    update();
}

void CDlgMsg::SetTitle(const std::string &text)
{
    m_title = FromAnsi(text);
    update();
}

void CDlgMsg::SetMessage(const std::string &text)
{
    m_message = FromAnsi(text);
    update();
}

void CDlgMsg::SetDetail(const std::string &text)
{
    m_detail = FromAnsi(text);
    update();
}

void CDlgMsg::OnTimer(unsigned id)
{
    Apply(Slide().OnTimer(id, WorkArea()));
}

void CDlgMsg::Apply(const CNoticeSlide::Step &step)
{
    // Kills run before starts, so a timer in both lists is restarted.
    for (unsigned id : step.kill)
        KillTimer(id);
    for (const auto &[id, period] : step.start)
        SetTimer(id, period);
    if (step.geometry) {
        // A window of no height cannot exist: one pixel below the edge.
        QRect place = *step.geometry;
        if (place.height() < 1) place = QRect(place.x(), place.y(), place.width(), 1);
        setGeometry(place);
        update();
    }
    // Closing is posted, so it happens after this timer handler returns.
    if (step.close) PostMessage(WM_CLOSE);
}

void CDlgMsg::OnClose()
{
    // The window goes; the next Instance() makes a new one.
    KillTimer(kTimerNoticeRise);
    KillTimer(kTimerNoticeFall);
    KillTimer(kTimerNoticeHold);
    // The global is cleared only if it still points to this window, not to a newer one.
    if (g_notice == this) g_notice = nullptr;
    hide();
    deleteLater();
}

void CDlgMsg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.IsNull())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    else
        painter.drawImage(rect(), m_background.Image());
    QFont impact(QStringLiteral("Impact"));
    impact.setFamilies({QStringLiteral("Impact"), font().family(), QStringLiteral("WenQuanYi Micro Hei")});
    impact.setPointSize(9);
    painter.setFont(impact);
    painter.setPen(ToQColor(kNoticeTextColor));
    QFontMetrics metrics(impact);
    // The baseline sits at 10 plus the ascent, so the top of the title is at y 10.
    painter.drawText(QPoint(30, 10 + metrics.ascent()), m_title);
    painter.drawText(QRect(4, 30, width() - 8, 30), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_message);
    painter.drawText(QRect(4, 60, width() - 8, height() - 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     m_detail);
}

} // namespace carddash::ui
