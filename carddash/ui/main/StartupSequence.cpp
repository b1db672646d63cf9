// The dashboard's start-up sequence.
#include "carddash/ui/StartupSequence.h"

#include "card/TextTable.h"
#include "carddash/ui/MainNames.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace carddash::ui {

// The host is called in a fixed order: splash, progress window, steps at 0 and 30 percent, then
// the device is opened.
StartupResult RunStartup(IStartupHost &host, int lockType)
{
    StartupResult result;
    host.ShowSplash();
    host.OpenProgress();
    host.StepProgress(0, GetText(kTextLookingForCard));
    host.StepProgress(30, GetText(kTextLoadingSystem));

    std::string failure;
    // A non-empty failure text, from the device error or from a missing R-UIM, ends the start-up
    // below.
    if (!host.OpenDevice()) {
        failure = host.DeviceErrorText();
    } else {
        host.StepProgress(85, GetText(kTextCheckingSignal));
        // When the R-UIM is unsupported, noRuimMode keeps its default.
        result.ruimSupported = host.IsRuimSupported();
        if (!result.ruimSupported) {
            result.ruimPresent = false;
        } else if (host.IsRuimPresent()) {
            result.noRuimMode = false;
            result.ruimPresent = true;
        } else {
            // A slot without an R-UIM: nothing to ask at the close.
            result.noRuimMode = true;
            result.ruimPresent = false;
            result.quietClose = true;
            failure = GetText(kTextNoRuim);
        }
    }
    // The progress window closes on every path before any message is shown.
    host.CloseProgress();

    if (!failure.empty()) {
        // On failure: the message, the session's shutdown, a close posted to the window, then a
        // pause of kFailedStartPauseMs.
        host.ShowMessage(failure, platform::MB_OK | platform::MB_ICONWARNING);
        host.Shutdown();
        host.PostClose();
        platform::Sleep(kFailedStartPauseMs);
        result.outcome = StartupOutcome::Failed;
        return result;
    }

    if (result.ruimPresent) {
        // Only counts of exactly zero for both the PIN and the PUK make the R-UIM unusable.
        if (host.QueryPinCount() == 0 && host.QueryPukCount() == 0) {
            host.ShowMessage(GetText(kTextRuimUnusable), platform::MB_OK | platform::MB_ICONINFORMATION);
            result.outcome = StartupOutcome::RuimUnusable;
            return result;
        }
        result.ruimLocked = host.IsRuimLocked();
        // A locked R-UIM continues only if the PIN or PUK entry succeeds; otherwise no lock
        // warning is shown.
        if (result.ruimLocked && !host.EnterPinOrPuk()) {
            result.outcome = StartupOutcome::PinNotEntered;
            return result;
        }
    }

    // Lock types 1 and 2 each show their own warning; any other value shows none.
    if (lockType == 1)
        host.ShowMessage(GetText(kTextLockedWarning), platform::MB_OK | platform::MB_ICONWARNING);
    else if (lockType == 2)
        host.ShowMessage(GetText(kTextVoiceLocked), platform::MB_OK | platform::MB_ICONWARNING);
    result.outcome = StartupOutcome::Running;
    return result;
}

} // namespace carddash::ui
