/*
 * Shows a message box through a host object that can be replaced at run time. Without one, a
 * console host writes the message to standard error and answers at once with the default button
 * for the box type.
 */
#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

ConsoleMessageBoxHost g_consoleHost;
std::atomic<IMessageBoxHost *> g_host{nullptr};

} // namespace

int DefaultButton(unsigned type)
{
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    unsigned kind = type & 0xF;
    if (kind > 5) kind = 0;
    // MB_DEFBUTTON3 is tested first; a kind of 3 with MB_DEFBUTTON2 yields buttons[3][1], which is
    // IDNO.
    unsigned index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    return buttons[kind][index];
}

int ConsoleMessageBoxHost::ShowMessageBox(const std::string &text, const std::string &caption, unsigned type)
{
    std::string line = "[" + Utf16ToUtf8(AnsiToWide(caption)) + "] " + Utf16ToUtf8(AnsiToWide(text)) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return DefaultButton(type);
}

IMessageBoxHost &CurrentMessageBoxHost()
{
    IMessageBoxHost *host = g_host.load(std::memory_order_acquire);
    return host ? *host : g_consoleHost;
}

void SetMessageBoxHost(IMessageBoxHost *host)
{
    // The host is not owned, so a host that is set must outlive its use; passing null restores the
    // console host.
    g_host.store(host, std::memory_order_release);
}

} // namespace platform
