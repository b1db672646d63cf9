// The dashboard's start-up once its main window exists: the progress steps,
// the device session's opening, the R-UIM checks with their failure texts,
// the PIN flow, and the lock warnings, in their fixed order. The window
// runs it from its initialisation and builds itself when it ends in the
// running state.
#pragma once

#include <string>

namespace carddash::ui {

// What the start-up asks of the window and the device session.
class IStartupHost {
public:
    // The splash picture over the main window.
    virtual void ShowSplash() = 0;
    // The start-up progress window.
    virtual void OpenProgress() = 0;
    virtual void StepProgress(int percent, const std::string &text) = 0;
    virtual void CloseProgress() = 0;
    // CMobileManager::OpenDevice and its error text.
    virtual bool OpenDevice() = 0;
    virtual std::string DeviceErrorText() = 0;
    // The common service's answers: false for a failed query, and -1 for a
    // count that could not be read (which is not "no tries left").
    virtual bool IsRuimSupported() = 0;
    virtual bool IsRuimPresent() = 0;
    virtual int QueryPinCount() = 0;
    virtual int QueryPukCount() = 0;
    virtual bool IsRuimLocked() = 0;
    // PIN entry, then PUK entry when the PIN tries are used up; true when a
    // code was accepted.
    virtual bool EnterPinOrPuk() = 0;
    // A message box with caption text 561.
    virtual int ShowMessage(const std::string &text, unsigned type) = 0;
    // CMobileManager::Shutdown, and a close request posted to the window.
    virtual void Shutdown() = 0;
    virtual void PostClose() = 0;

protected:
    ~IStartupHost() = default;
};

enum class StartupOutcome {
    Running,      // build the window, start its timers and tray icon
    Failed,       // the failure was shown; the window closes
    RuimUnusable, // text 573 was shown; the window stays without timers
    PinNotEntered // the PIN flow did not end with a code: the program ends
};

struct StartupResult {
    StartupOutcome outcome = StartupOutcome::Failed;
    bool ruimSupported = true;
    bool ruimPresent = true;
    bool noRuimMode = false;
    bool quietClose = false;
    bool ruimLocked = false;
};

// Runs the start-up. lockType: the lock-code store's (1 and 2 warn).
StartupResult RunStartup(IStartupHost &host, int lockType);

} // namespace carddash::ui
