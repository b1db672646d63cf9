// The modal progress dialog of the workers.
#include "carddash/ui/ProgressDialog.h"
#include "card/CoreNames.h"
#include "card/DashEvents.h"

#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QWindow>
#include <qdrawutil.h>

namespace carddash::ui {
namespace {

// A step of the worker, handed to the window thread by a sent message.
struct ProgressStepData {
    int position;
    int range;
    const std::string *text;
};

// The Cancel button's place below the bar.
constexpr int kCancelGrowth = 37;
constexpr int kCancelWidth = 80;
constexpr int kCancelHeight = 30;

} // namespace

QProgressBar *BuildProgressTemplate(CDialogBase &dialog)
{
    dialog.SetDialogFont(DialogFont());
    dialog.SetTemplateSize(219, 36);
    auto *icon = dialog.AddControl<QLabel>(kIdcProgressIcon, DluRect{5, 16, 20, 20});
    icon->resize(32, 32);
    icon->setPixmap(ScaledPicture(ProgramBitmap(kIconApplication), QSize(32, 32)));
    auto *text = dialog.AddControl<QLabel>(kIdcProgressText, DluRect{32, 4, 181, 10});
    text->setAlignment(Qt::AlignCenter);
    auto *bar = dialog.AddControl<QProgressBar>(kIdcProgressBar, DluRect{32, 23, 181, 8});
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

CDlgProgressEx::CDlgProgressEx(carddash::CPrgressThread &worker, QWidget *parent, bool cancellable)
    : CDialogBase(parent, Qt::Dialog | Qt::FramelessWindowHint), m_worker(worker), m_core(worker, *this, cancellable)
{
    QProgressBar *bar = BuildProgressTemplate(*this);
    // From the first paint the window says what it waits for, and its bar
    // runs until the worker's first step gives it a range and a position.
    const std::string waiting = worker.WaitingText();
    SetDlgItemText(kIdcProgressText, waiting.empty() ? carddash::GetText(kTextPleaseWait) : waiting);
    bar->setRange(0, 0);
}

CDlgProgressEx::~CDlgProgressEx()
{
    // The worker has ended before a modal run returns; one that never ran
    // keeps no pointer to a dialog that is gone.
    m_worker.SetDialog(nullptr);
}

QProgressBar *CDlgProgressEx::Bar() const
{
    return Item<QProgressBar>(kIdcProgressBar);
}

QString CDlgProgressEx::Text() const
{
    auto *label = Item<QLabel>(kIdcProgressText);
    return label ? label->text() : QString();
}

void CDlgProgressEx::OnInitDialog()
{
    if (m_core.Cancellable()) {
        resize(width(), height() + kCancelGrowth);
        auto *cancel = new CMyButton(this);
        SetControlId(cancel, IDC_CANCEL);
        cancel->setText(carddash::ui::Text(kTextCancel));
        cancel->setGeometry(width() / 2 - kCancelWidth / 2, height() - 34, kCancelWidth, kCancelHeight);
        cancel->show();
    }
    if (QWidget *parent = parentWidget(); parent && parent->isVisible())
        move(parent->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // The window system sees the dialog as the main window's even when it
    // is asked without a parent: no taskbar entry of its own.
    SetWindowText(carddash::GetText(kTextAppTitle));
    if (QWidget *main = ApplicationMainWindow(); main && !parentWidget() && main->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(main->windowHandle());
    }
    // When no thread can be made there is nothing to wait for.
    if (!m_core.Start()) {
        EndDialog(IDC_CANCEL);
        return;
    }
    ApplyDialogFont(this);
}

void CDlgProgressEx::SetProgress(int position, int range, const std::string &text)
{
    ProgressStepData step{position, range, &text};
    SendMessage(kMsgSetProgress, 0, reinterpret_cast<intptr_t>(&step));
}

void CDlgProgressEx::PostClose()
{
    PostMessage(WM_CLOSE);
}

bool CDlgProgressEx::OnMessage(unsigned message, uintptr_t, intptr_t lParam, intptr_t &)
{
    if (message != kMsgSetProgress) return false;
    const auto *step = reinterpret_cast<const ProgressStepData *>(lParam);
    QProgressBar *bar = Bar();
    // The bar's range is a 16-bit value.
    bar->setRange(0, static_cast<uint16_t>(step->range));
    bar->setValue(std::clamp(step->position, 0, static_cast<int>(static_cast<uint16_t>(step->range))));
    if (!step->text->empty()) SetDlgItemText(kIdcProgressText, *step->text);
    return true;
}

void CDlgProgressEx::HandleCancel()
{
    if (m_core.OnCancel()) EndDialog(IDC_CANCEL);
}

void CDlgProgressEx::paintEvent(QPaintEvent *event)
{
    CDialogBase::paintEvent(event);
    // The frame of a dialog without a caption.
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}

void CQtProgressRunner::RunModal(carddash::CPrgressThread &worker, bool cancellable, bool withParent)
{
    CDlgProgressEx dialog(worker, withParent ? ApplicationMainWindow() : nullptr, cancellable);
    dialog.DoModal();
}

} // namespace carddash::ui
