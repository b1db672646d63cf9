// The user guide: the desktop's browser, else a window of our own.
#include "carddash/ui/UserGuide.h"

#include "card/CoreNames.h"
#include "card/TextTable.h"
#include "carddash/ui/QtText.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

extern char **environ;

namespace carddash::ui {
namespace {

constexpr int kTextHelp = 344;
constexpr int kTextGuideMissing = 642; // "%s": the guide's path

QString g_launcher = QStringLiteral("xdg-open");
QPointer<QWidget> g_window;
std::atomic<int> g_watching{0}; // launchers whose end has not been taken yet

// The window thread's object that a finished launcher reports to. The
// launcher's watch thread may outlive the application: it reports only
// while the object lives.
std::mutex g_reportLock;
QObject *g_reportTo = nullptr; // guarded by g_reportLock

QObject *ReportTarget()
{
    std::lock_guard<std::mutex> guard(g_reportLock);
    if (!g_reportTo && QCoreApplication::instance()) {
        g_reportTo = new QObject(QCoreApplication::instance());
        QObject::connect(g_reportTo, &QObject::destroyed, [] {
            std::lock_guard<std::mutex> inner(g_reportLock);
            g_reportTo = nullptr;
        });
    }
    return g_reportTo;
}

// Starts the launcher with the file as its one argument; false when it
// cannot be started (no such program).
bool StartLauncher(const QString &launcher, const QString &file, pid_t &pid)
{
    const std::string program = launcher.toStdString();
    const std::string argument = file.toStdString();
    std::vector<char *> argv = {const_cast<char *>(program.c_str()), const_cast<char *>(argument.c_str()), nullptr};
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

QSize GuideSize(QWidget *parent)
{
    QSize size(820, 640);
    QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    return size;
}

} // namespace

void CUserGuide::SetLauncher(const QString &program)
{
    g_launcher = program;
}

QString CUserGuide::Launcher()
{
    return g_launcher;
}

int CUserGuide::WatchedLaunchers()
{
    return g_watching.load();
}

QWidget *CUserGuide::OwnWindow()
{
    return g_window.data();
}

QWidget *CUserGuide::ShowOwnWindow(const QString &path, QWidget *parent)
{
    if (!g_window) {
        // A window of its own (not a child of the caller's), so that the
        // guide can stay open beside the dashboard.
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("userGuide"));
        window->setWindowTitle(FromAnsi(carddash::GetText(kTextHelp)) + QStringLiteral(" - ") +
                               FromAnsi(carddash::GetText(kTextAppTitle)));
        if (parent) window->setWindowIcon(parent->windowIcon());
        auto *browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("userGuideText"));
        browser->setOpenExternalLinks(true);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        window->resize(GuideSize(parent));
        g_window = window;
    }
    if (auto *browser = g_window->findChild<QTextBrowser *>()) browser->setSource(QUrl::fromLocalFile(path));
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window.data();
}

void CUserGuide::Open(const std::string &path, QWidget *parent)
{
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) {
        std::string text = carddash::GetText(kTextGuideMissing);
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, ToAnsi(file));
        else
            text += "\n" + ToAnsi(file); // the file is named whatever the table says
        carddash::ShowMessageText(text, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    pid_t pid = 0;
    if (!StartLauncher(g_launcher, file, pid)) {
        ShowOwnWindow(file, parent);
        return;
    }
    // The launcher ends with a status that tells whether it found a program
    // for the file (xdg-open: 0 when it did); it may also run as long as the
    // browser does, so it is waited for on a thread of its own and left
    // running when the dashboard ends.
    QObject *target = ReportTarget();
    QPointer<QWidget> owner(parent);
    ++g_watching;
    std::thread([pid, target, file, owner] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::lock_guard<std::mutex> guard(g_reportLock);
            if (target && g_reportTo == target)
                QMetaObject::invokeMethod(
                    target,
                    [file, owner] {
                        ShowOwnWindow(file, owner.data());
                        --g_watching;
                    },
                    Qt::QueuedConnection);
            else
                --g_watching;
            return;
        }
        --g_watching;
    }).detach();
}

} // namespace carddash::ui
