#include "carddash/app/UserFileNotices.h"

#include "card/TextTable.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <cstring>

namespace carddash {
namespace {

// File names and the system's error texts are UTF-8; the texts are ANSI.
std::string AnsiOfUtf8(const std::string &text)
{
    return platform::WideToAnsi(platform::Utf8ToUtf16(text));
}

// Each "%s" of the text in turn gets the next value (a translator's text is
// never used as a printf format).
std::string Fill(std::string text, std::initializer_list<std::string> values)
{
    size_t at = 0;
    for (const std::string &value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

std::string ErrorText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace

std::string UserFileNoticeText(const platform::UserFileNotice &notice)
{
    if (notice.kind == platform::UserFileNotice::Kind::SaveFailed)
        return Fill(GetText(kTextFileNotSaved), {AnsiOfUtf8(notice.path), AnsiOfUtf8(ErrorText(notice.error))});
    return Fill(GetText(kTextFileKeptAside), {AnsiOfUtf8(notice.path), AnsiOfUtf8(notice.aside)});
}

CUserFileNoticePresenter::CUserFileNoticePresenter()
{
    platform::SetUserFileNoticeListener([this] {
        QMetaObject::invokeMethod(
            &m_context, [this] { ShowWaiting(); }, Qt::QueuedConnection);
    });
}

CUserFileNoticePresenter::~CUserFileNoticePresenter()
{
    platform::SetUserFileNoticeListener({});
}

void CUserFileNoticePresenter::Hold()
{
    m_held = true;
}

void CUserFileNoticePresenter::Release()
{
    m_held = false;
    QMetaObject::invokeMethod(
        &m_context, [this] { ShowWaiting(); }, Qt::QueuedConnection);
}

void CUserFileNoticePresenter::ShowWaiting()
{
    // A box's own event loop may run the next queued call: the outer one
    // shows what came meanwhile.
    if (m_showing || m_held) return;
    m_showing = true;
    for (std::vector<platform::UserFileNotice> notices; !(notices = platform::TakeUserFileNotices()).empty();)
        for (const platform::UserFileNotice &notice : notices)
            ShowMessageText(UserFileNoticeText(notice), platform::MB_OK | platform::MB_ICONWARNING);
    m_showing = false;
}

} // namespace carddash
