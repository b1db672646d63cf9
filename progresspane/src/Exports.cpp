// The seven exported functions. A handle points at a record that carries the
// tag 6901 while it is valid; a pointer without the tag is ignored.
#include <ProgressPane.h>

#include "PaneConstants.h"
#include "PrgDlg.h"
#include "QtPrgDlgWindow.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#define PANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace progresspane {
namespace {

struct TPaneRecord {
    uint32_t tag = kHandleTag;
    CPrgDlg window;
};

TPaneRecord *Checked(HPROGRESSDLG handle)
{
    auto *record = static_cast<TPaneRecord *>(handle);
    return record != nullptr && record->tag == kHandleTag ? record : nullptr;
}

bool NoDisplayNamed()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Whether the window system the environment names can be opened. Qt ends a
// program whose display cannot be opened (a fatal error, an abort), so a
// child process tries it first; its reason reaches the standard error.
bool WindowSystemUsable()
{
    if (QCoreApplication::instance() != nullptr || NoDisplayNamed()) return true;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal") return true;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const rlimit noCore{0, 0}; // a display Qt cannot open ends the child with an abort
        setrlimit(RLIMIT_CORE, &noCore);
        static int argc = 1;
        static char name[] = "ProgressPane";
        static char *argv[] = {name, nullptr};
        QGuiApplication application(argc, argv);
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The library brings its own window system context: a console program that
// calls it has no application object of its own. Without a display it runs
// the window offscreen and asks its questions on the console.
void EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr) return;
    if (NoDisplayNamed()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        SetConsoleMessageBoxes(true);
    }
    static int argc = 1;
    static char name[] = "ProgressPane";
    static char *argv[] = {name, nullptr};
    static QApplication *application = new QApplication(argc, argv);
    (void)application;
}

// The demonstration's work: three steps with their messages.
void DemoWork(void *handle)
{
    ProgressDlg_SetMessage(handle, u"Copying files...");
    platform::Sleep(3000);
    ProgressDlg_SetMessage(handle, u"Installing .Net Framework...");
    platform::Sleep(13000);
    ProgressDlg_SetMessage(handle, u"Installing device driver...");
    platform::Sleep(3000);
}

} // namespace
} // namespace progresspane

using namespace progresspane;

// Null when the window system cannot be started (the caller's fatal error).
PANE_EXPORT HPROGRESSDLG ProgressDlg_Create(void)
{
    if (!WindowSystemUsable()) return nullptr;
    return new TPaneRecord();
}

PANE_EXPORT void ProgressDlg_Destroy(HPROGRESSDLG handle)
{
    TPaneRecord *record = Checked(handle);
    if (record == nullptr) return;
    record->tag = 0;
    delete record;
}

PANE_EXPORT void ProgressDlg_Excute(HPROGRESSDLG handle, ProgressWorkFunction work, void *argument)
{
    TPaneRecord *record = Checked(handle);
    if (record == nullptr) return;
    EnsureApplication();
    record->window.Excute(work, argument);
}

PANE_EXPORT int ProgressDlg_MessageBox(HPROGRESSDLG handle, const char16_t *text, const char16_t *caption,
                                       unsigned style)
{
    TPaneRecord *record = Checked(handle);
    if (record == nullptr) return kForeignHandleResult;
    return record->window.MessageBox(text, caption, style);
}

PANE_EXPORT void ProgressDlg_SetFont(HPROGRESSDLG handle, HPANEFONT font)
{
    if (TPaneRecord *record = Checked(handle)) record->window.SetFont(font);
}

PANE_EXPORT void ProgressDlg_SetMessage(HPROGRESSDLG handle, const char16_t *text)
{
    if (TPaneRecord *record = Checked(handle)) record->window.SetMessage(text);
}

PANE_EXPORT void Test(void)
{
    HPROGRESSDLG handle = ProgressDlg_Create();
    ProgressDlg_Excute(handle, DemoWork, handle);
    ProgressDlg_Destroy(handle);
}
