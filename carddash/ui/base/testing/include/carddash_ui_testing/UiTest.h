// Helpers of the window tests: one QApplication per test program on the
// offscreen platform (unless QT_QPA_PLATFORM names another), screenshots
// into the build's ui-shots/ folder, the shipped Chinese or English text
// table, and waiting for a window state while the event loop runs.
#pragma once

#include "card/TextTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace carddash_ui_testing {

inline QApplication &App()
{
    static int argc = 1;
    static char name[] = "carddash-ui-tests";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop until the condition holds; false when it did not
// within guardMs of real time (a test failure, never a pass).
inline bool WaitUntil(const std::function<bool()> &condition, int guardMs = 10000)
{
    QElapsedTimer guard;
    guard.start();
    while (!condition()) {
        if (guard.elapsed() > guardMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the action on the modal dialog of type T once it is up, from
// inside its event loop (for dialogs that a call under test opens).
template <class T> void WhenModal(std::function<void(T &)> act)
{
    auto *watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [watch, act] {
        T *dialog = dynamic_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        watch->stop();
        watch->deleteLater();
        act(*dialog);
    });
    watch->start(0);
}

// Saves the widget's picture as ui-shots/<name>.png in the build folder, as
// the user would see it: layouts that are due (scroll bars that come or go)
// are done first; nothing else that is queued runs.
inline void SaveShot(QWidget &widget, const QString &name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QDir().mkpath(QStringLiteral(CARDDASH_UI_SHOT_DIR));
    QString path = QStringLiteral(CARDDASH_UI_SHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

// The build's shipped text tables (code page 936 for Chinese).
enum class Language { Chinese, English };
inline void LoadShippedTexts(Language language)
{
    std::string path = std::string(CARDDASH_UI_LOCALIZE_DIR) +
                       (language == Language::Chinese ? "/resource/resource.txt" : "/en/resource.txt");
    ASSERT_TRUE(carddash::TextTable().LoadFile(path)) << path;
}

// Sets LANG for the scope (the user's language of platform/Locale.h and of
// the texts), with no other locale variable or language choice in its way.
class ScopedLang {
public:
    explicit ScopedLang(const char *lang)
    {
        for (Saved &saved : m_saved) {
            const char *old = std::getenv(saved.name);
            saved.had = old != nullptr;
            if (old) saved.value = old;
            unsetenv(saved.name);
        }
        setenv("LANG", lang, 1);
    }
    ~ScopedLang()
    {
        for (const Saved &saved : m_saved) {
            if (saved.had)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
    }
    ScopedLang(const ScopedLang &) = delete;
    ScopedLang &operator=(const ScopedLang &) = delete;

private:
    struct Saved {
        const char *name;
        bool had = false;
        std::string value;
    };
    Saved m_saved[4] = {
        {"LANG", false, {}}, {"LC_ALL", false, {}}, {"LC_MESSAGES", false, {}}, {"CARDDASH_LANG", false, {}}};
};

} // namespace carddash_ui_testing
