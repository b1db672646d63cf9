// CardDash: the dashboard program. One dashboard (or quick-connect program)
// per user at a time; the card is switched from its CD-ROM face to its
// modem face; then the main window runs until it is closed, or until
// SIGTERM or SIGHUP (a logout) ends it. What the user changed is on disk
// when it ends either way. What happened to the user's files is told once
// the window runs (or, when its start-up failed, as the program ends).
#include "card/DeviceDetection.h"
#include "card/ServiceLibrary.h"
#include "card/SoundKitLibrary.h"
#include "carddash/app/InstanceLock.h"
#include "carddash/app/TerminationWatch.h"
#include "carddash/app/UserFileNotices.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtMessageBox.h"
#include "platform/CommandLine.h"
#include "platform/DeviceEnumerator.h"
#include "platform/Processes.h"
#include "platform/UserFiles.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *kUsage =
    "Usage: CardDash [--help | --version]\n"
    "The dashboard of the Velmar CDMA 1x / EV-DO data card: internet connection,\n"
    "messages, phonebook, voice calls, PIN and lock code. It needs a desktop\n"
    "(DISPLAY or WAYLAND_DISPLAY); CARDDASH_LANG=zh or en chooses the language.\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before the lock, the card and the window system.
    if (platform::AnswerInfoRequest(platform::InfoRequestOf(argc, argv), "CardDash", kUsage)) return 0;
    std::setlocale(LC_ALL, "");
    // Another dashboard or the quick-connect program runs: end at once
    // (one line on standard error says which).
    const auto instance = carddash::TakeInstanceLock("CardDash");
    if (!instance) return 0;
    if (!carddash::ui::CheckDisplay("CardDash")) return 1;

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    carddash::ui::CScopedQtMessageBoxHost boxes;
    carddash::CUserFileNoticePresenter notices;
    bool ending = false;
    carddash::CTerminationWatch termination([&ending](int) {
        ending = true;
        carddash::SaveAndQuit();
    });

    std::unique_ptr<platform::IDeviceEnumerator> devices = platform::CreateDeviceEnumerator();
    carddash::SwitchCardToModem(*devices);

    carddash::ui::CCardDashDlg window(*devices, std::make_unique<carddash::CServiceLibrary>(),
                                      std::make_unique<carddash::CSoundKitLibrary>());
    carddash::ui::SetApplicationMainWindow(&window);
    window.HoldNoticesUntilStarted(notices);
    window.ListenForSecondStarts(instance->Folder());
    window.DoModal();
    // A start-up that failed closed the window before it could carry them.
    if (!ending) {
        notices.Release();
        notices.ShowWaiting();
    }
    // What a failed save left in memory gets its last chance.
    platform::SaveAllUserFiles();
    carddash::ui::SetApplicationMainWindow(nullptr);
    return 0;
}
