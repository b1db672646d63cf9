// QuickDial: the one-click connection program (CQuickDialApp). One
// dashboard or quick-connect program per user at a time: started while
// another runs, it ends at once (a line on standard error says why, and the
// running program shows its window). Otherwise its window runs
// until the connection thread has ended, or until SIGTERM or SIGHUP (a
// logout) ends it; its records and settings are on disk either way.
#include "card/ServiceLibrary.h"
#include "carddash/app/InstanceLock.h"
#include "carddash/app/ShowRequests.h"
#include "carddash/app/TerminationWatch.h"
#include "carddash/app/UserFileNotices.h"
#include "carddash/ui/DlgPassword.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtMessageBox.h"
#include "platform/CommandLine.h"
#include "platform/DeviceEnumerator.h"
#include "platform/Processes.h"
#include "platform/UserFiles.h"
#include "quickdial/QuickDialDlg.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char *kUsage =
    "Usage: QuickDial [ADDRESS]\n"
    "       QuickDial --help | --version\n"
    "Connects to the internet through the Velmar data card with one click and\n"
    "opens ADDRESS (or the configured page) once connected. It needs a desktop\n"
    "(DISPLAY or WAYLAND_DISPLAY).\n";

// The whole command line after the program's name (what Qt took for itself
// removed), its arguments joined by single spaces: the fallback address.
std::string CommandLine(int argc, char **argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    return line;
}

// The application object: holds the one-instance semaphore while the
// program runs and runs the window modally.
class CQuickDialApp {
public:
    // The whole program; returns the exit code.
    int InitInstance(int argc, char **argv)
    {
        std::setlocale(LC_ALL, "");
        // Another quick-connect program or the dashboard runs: end at once
        // (one line on standard error says which).
        m_semaphore = carddash::TakeInstanceLock("QuickDial");
        if (!m_semaphore) return 0;
        if (!carddash::ui::CheckDisplay("QuickDial")) return 1;

        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        carddash::ui::CScopedQtMessageBoxHost boxes;
        carddash::CUserFileNoticePresenter notices;
        carddash::CTerminationWatch termination([](int) { carddash::SaveAndQuit(); });

        std::unique_ptr<platform::IDeviceEnumerator> devices = platform::CreateDeviceEnumerator();
        quickdial::CDesktopOpener opener;
        carddash::ui::CPasswordDialog password;
        quickdial::CQuickDialDlg window(*devices, std::make_unique<carddash::CServiceLibrary>(), opener, password,
                                        CommandLine(argc, argv));
        carddash::ui::SetApplicationMainWindow(&window);
        // A second start of either program shows this window again.
        carddash::CShowRequests secondStarts(m_semaphore->Folder(),
                                             [&window] { window.SysCommand(carddash::ui::SC_RESTORE); });
        window.DoModal();
        platform::SaveAllUserFiles();
        carddash::ui::SetApplicationMainWindow(nullptr);
        return 0;
    }
    // Releases the semaphore.
    void ExitInstance() { m_semaphore.reset(); }

private:
    std::unique_ptr<platform::CSingleInstanceLock> m_semaphore;
};

} // namespace

int main(int argc, char **argv)
{
    // Answered before the lock, the card and the window system.
    if (platform::AnswerInfoRequest(platform::InfoRequestOf(argc, argv), "QuickDial", kUsage)) return 0;
    CQuickDialApp app;
    const int code = app.InitInstance(argc, argv);
    app.ExitInstance();
    return code;
}
