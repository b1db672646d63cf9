// The progress dialog object: the worker thread's body and the rules for
// opening and closing the window around it.
#include "PrgDlg.h"

#include "PaneConstants.h"

#include "platform/MessageBox.h"

namespace progresspane {

CPrgDlg::CPrgDlg(PrgDlgWindowFactory factory)
    : m_factory(factory ? std::move(factory) : PrgDlgWindowFactory(CreateQtPrgDlgWindow))
{
}

// The dialog ends only after the worker, so the thread has ended here.
CPrgDlg::~CPrgDlg()
{
    Wait(platform::kInfinite);
}

void CPrgDlg::Excute(ProgressWorkFunction work, void *argument)
{
    m_work = work;
    m_argument = argument;
    std::unique_ptr<IPrgDlgWindow> window = m_factory(*this);
    {
        std::lock_guard lock(m_windowLock);
        m_window = window.get();
    }
    window->RunModal();
    {
        std::lock_guard lock(m_windowLock);
        m_window = nullptr;
    }
    Wait(platform::kInfinite);
}

void CPrgDlg::OnInitDialog()
{
    Start();
}

uint32_t CPrgDlg::Run()
{
    if (m_work != nullptr) {
        WithWindow([](IPrgDlgWindow &window) { window.StartBarAnimation(); });
        m_work(m_argument);
        WithWindow([](IPrgDlgWindow &window) { window.StopBarAnimation(); });
    }
    WithWindow([](IPrgDlgWindow &window) { window.StartCloseTimer(); });
    return 0;
}

bool CPrgDlg::WorkerHasEnded()
{
    return Wait(kWorkerEndWaitMs) == platform::kWaitObject0;
}

void CPrgDlg::OnOK()
{
    if (WorkerHasEnded()) WithWindow([](IPrgDlgWindow &window) { window.EndDialog(); });
}

void CPrgDlg::OnCancel()
{
    if (WorkerHasEnded()) WithWindow([](IPrgDlgWindow &window) { window.EndDialog(); });
}

template <typename Call> bool CPrgDlg::WithWindow(Call call)
{
    std::lock_guard lock(m_windowLock);
    if (m_window == nullptr) return false;
    call(*m_window);
    return true;
}

void CPrgDlg::SetMessage(const char16_t *text)
{
    std::u16string message = text != nullptr ? std::u16string(text) : std::u16string();
    WithWindow([&](IPrgDlgWindow &window) { window.SetMessage(message); });
}

void CPrgDlg::SetFont(HPANEFONT font)
{
    if (font == nullptr) return;
    PaneFont copy = *font; // the caller keeps (and may free) its own
    copy.faceName[PANE_FACESIZE - 1] = u'\0';
    WithWindow([&](IPrgDlgWindow &window) { window.SetFont(copy); });
}

int CPrgDlg::MessageBox(const char16_t *text, const char16_t *caption, unsigned style)
{
    std::u16string boxText = text != nullptr ? std::u16string(text) : std::u16string();
    std::u16string boxCaption = caption != nullptr ? std::u16string(caption) : std::u16string();
    int result = platform::IDOK;
    // The box blocks this thread; the window must stay while it is up.
    WithWindow([&](IPrgDlgWindow &window) { result = window.MessageBox(boxText, boxCaption, style); });
    return result;
}

} // namespace progresspane
