// The installer's objects: CProgressDlg (the progress window it runs in),
// CInstallerBase (the text object, the run and the removal) and
// CUpdateInstaller (the installation).
#pragma once

#include "InterfaceTable.h"
#include "localize/Localizer.h"

#include <ProgressPane.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Library;
}

namespace installer {

// The progress window as the installer uses it; the real one is the
// ProgressPane library's, tests may give their own.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual void Execute(ProgressWorkFunction work, void *argument) = 0;
    virtual void SetMessage(const std::u16string &text) = 0;
    virtual void SetFont(HPANEFONT font) = 0;
    virtual int MessageBox(const std::u16string &text, const std::u16string &caption, unsigned style) = 0;
};

// The ProgressPane window: ProgressDlg_Create at construction,
// ProgressDlg_Destroy at destruction.
std::unique_ptr<IProgressWindow> CreatePaneWindow();

class CProgressDlg {
public:
    explicit CProgressDlg(std::unique_ptr<IProgressWindow> window);
    virtual ~CProgressDlg();
    virtual void Run() = 0;
    // Runs Run inside the window; returns when the window has closed.
    void Execute();

protected:
    IProgressWindow &Window() { return *m_window; }

private:
    std::unique_ptr<IProgressWindow> m_window;
};

// Linux steps done beside the driver work (the dial-up set-up, the desktop
// entries); the installer calls them at a successful installation and at
// the removal.
class ISystemSteps {
public:
    virtual ~ISystemSteps() = default;
    // False with what went wrong (for the user) when the set-up could not be made.
    virtual bool Install(std::string &error) = 0;
    // Removes the system's set-up of the dial-up entry of that name; false
    // with what stays and why.
    virtual bool Remove(const std::string &entryName, std::string &error) = 0;
};

class CInstallerBase : public CProgressDlg {
public:
    CInstallerBase(bool install, std::unique_ptr<IProgressWindow> window, ISystemSteps *steps = nullptr);
    void Run() override;
    virtual void Install() = 0;
    // After the run: whether it did what it was started for, and if not the
    // first thing that went wrong (the text the user was shown).
    bool Succeeded() const { return m_failure.empty(); }
    const std::string &FailureText() const { return m_failure; }

protected:
    std::u16string Text(const char16_t *key, const char16_t *section = u"Setup") const;
    void ShowProgress(const char16_t *key);
    int ShowMessage(const std::u16string &text, unsigned style);
    void Remove();
    // Notes the run's failure (the first one is kept).
    void Fail(const std::u16string &text);

    bool m_install;
    std::string m_failure;
    localize::CLocalizer m_texts;
    ISystemSteps *m_steps;
};

class CUpdateInstaller : public CInstallerBase {
public:
    using CInstallerBase::CInstallerBase;
    void Install() override;

private:
    bool WaitForDevice();
    std::vector<TInterfaceRow> Collect();
    // Interface rows; the driver installers they use are m_drivers.
    std::vector<TInterfaceRow> m_rows;
    IDriverInstaller *m_drivers[kDriverInstallerCount] = {};
};

// Timings of the flow (milliseconds), named as the flow uses them.
constexpr uint32_t kDeviceWaitMs = 120000;
constexpr uint32_t kDeviceRoundMs = 200;
constexpr uint32_t kSwitchSettleMs = 1000;
constexpr uint32_t kInterfacePollMs = 300;
constexpr uint32_t kInterfaceWaitMs = 120000;
constexpr int kWizardPolls = 1000;
constexpr uint32_t kWizardPollMs = 15;
constexpr uint32_t kWizardSettleMs = 1000;
constexpr uint32_t kAfterDriverMs = 700;

constexpr unsigned kIconWarning = 48;
constexpr unsigned kIconInformation = 64;

} // namespace installer
