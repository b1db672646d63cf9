// The installer's progress window: the ProgressPane library's window.
#include "Installer.h"

namespace installer {
namespace {

// Each window owns one handle of the ProgressPane library from construction to destruction; every
// call is passed on to that handle, with the u16string texts handed over as their null-terminated
// buffers.
class PaneWindow : public IProgressWindow {
public:
    PaneWindow() : m_handle(ProgressDlg_Create()) {}
    ~PaneWindow() override { ProgressDlg_Destroy(m_handle); }
    bool IsValid() const { return m_handle != nullptr; }
    void Execute(ProgressWorkFunction work, void *argument) override { ProgressDlg_Excute(m_handle, work, argument); }
    void SetMessage(const std::u16string &text) override { ProgressDlg_SetMessage(m_handle, text.c_str()); }
    void SetFont(HPANEFONT font) override { ProgressDlg_SetFont(m_handle, font); }
    int MessageBox(const std::u16string &text, const std::u16string &caption, unsigned style) override
    {
        return ProgressDlg_MessageBox(m_handle, text.c_str(), caption.c_str(), style);
    }

private:
    HPROGRESSDLG m_handle;
};

} // namespace

std::unique_ptr<IProgressWindow> CreatePaneWindow()
{
    auto window = std::make_unique<PaneWindow>();
    // Without a handle the library could not make its window: the caller gets null, and main then
    // ends the run with 1.
    if (!window->IsValid()) return nullptr;
    return window;
}

} // namespace installer
