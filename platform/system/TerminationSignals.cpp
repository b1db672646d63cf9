/*
 * Turns SIGTERM and SIGHUP into bytes on a pipe, so a loop can wait on Fd alongside other
 * descriptors and learn with Take which signal came. The pipe and the saved handlers are globals
 * shared by every instance.
 */
#include "platform/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];

void OnSignal(int number)
{
    const int saved = errno;
    // errno is saved and restored because the interrupted code may be reading it.
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CTerminationSignals::CTerminationSignals()
{
    // Non-blocking ends keep the handler from stalling and let Take stop once the pipe is empty.
    // On failure no handler is installed, and Fd returns -1.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

CTerminationSignals::~CTerminationSignals()
{
    if (g_pipe[0] < 0) return;
    // The old handlers come back before the pipe closes, so the handler never writes to a closed
    // descriptor.
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int CTerminationSignals::Fd() const
{
    return g_pipe[0];
}

int CTerminationSignals::Take()
{
    int last = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = g_pipe[0] < 0 ? -1 : read(g_pipe[0], bytes, sizeof bytes);
        if (n > 0) {
            // Drains the pipe and returns the last signal number, or 0 when none was waiting.
            last = bytes[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return last;
    }
}

} // namespace platform
