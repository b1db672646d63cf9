// The watcher stand-in "WizWatch.dll": there are no new-hardware wizard or
// driver-signature dialogs to watch here. Its watcher thread only waits to
// be stopped; it reports zero wizard windows.
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex g_lock;
std::condition_variable g_stopped;
bool g_running = false; // guarded by g_lock
std::thread g_watcher;  // guarded by g_lock
int g_signature = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) void StartWatchWizard()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_running) return;
    g_running = true;
    g_watcher = std::thread([] {
        std::unique_lock<std::mutex> lock(g_lock);
        g_stopped.wait(lock, [] { return !g_running; });
    });
}

__attribute__((visibility("default"))) void StartWatchSignature() {}

// The watcher thread (a pthread handle); 0 when it does not run.
__attribute__((visibility("default"))) unsigned long WizardThreadHandle()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_running ? static_cast<unsigned long>(g_watcher.native_handle()) : 0;
}

__attribute__((visibility("default"))) void *SignatureHandle()
{
    return &g_signature;
}

__attribute__((visibility("default"))) int WizardWindowCount()
{
    return 0;
}

__attribute__((visibility("default"))) void StopWatchSignature() {}

__attribute__((visibility("default"))) void StopWatchWizard()
{
    std::thread watcher;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_running = false;
        watcher.swap(g_watcher);
    }
    g_stopped.notify_all();
    if (watcher.joinable()) watcher.join();
}

} // extern "C"
