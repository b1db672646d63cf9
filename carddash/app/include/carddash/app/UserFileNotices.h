// Telling the user what happened to their files (platform/UserFiles.h): a
// file that could not be read whole and was kept aside, a save that failed.
// Each notice is shown once, in a message box on the window thread, in the
// language of the text table (texts 593 and 594).
#pragma once

#include "platform/UserFiles.h"

#include <QObject>

#include <string>

namespace carddash {

constexpr int kTextFileKeptAside = 593; // file, the copy it is kept in
constexpr int kTextFileNotSaved = 594;  // file, the reason

// The message of a notice (ANSI code page, as the text table's texts).
std::string UserFileNoticeText(const platform::UserFileNotice &notice);

// Listens for notices from any thread for its lifetime (one at a time) and
// shows them on the thread that made it.
class CUserFileNoticePresenter {
public:
    // Notices already waiting are shown as soon as the thread's event loop runs.
    CUserFileNoticePresenter();
    ~CUserFileNoticePresenter();
    CUserFileNoticePresenter(const CUserFileNoticePresenter &) = delete;
    CUserFileNoticePresenter &operator=(const CUserFileNoticePresenter &) = delete;

    // Shows every notice waiting now, one box each (the window thread),
    // unless the notices are held.
    void ShowWaiting();

    // While held, notices wait (the dashboard's start-up: they come after
    // its splash, over its window); Release shows what waits, from the
    // thread's event loop.
    void Hold();
    void Release();

private:
    QObject m_context; // the queued calls go to its thread and end with it
    bool m_showing = false;
    bool m_held = false;
};

} // namespace carddash
