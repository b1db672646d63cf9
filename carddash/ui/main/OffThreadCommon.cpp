/*
 * Runs each IDMCommon card query on the card worker thread while the window thread waits for the
 * answer. RunOffWindowThread posts the work to the worker and spins a local event loop, with user
 * input excluded, until the worker marks the work done. COffThreadCommon::Call runs each query
 * under the card lock, and returns the given fallback when no common service exists. Every public
 * method wraps one IDMCommon call this way and passes the caller's res pointer through to the
 * card.
 */
#include "carddash/ui/OffThreadCommon.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

namespace carddash::ui {

void RunOffWindowThread(CCardWorker &worker, const std::function<void()> &work)
{
    // The work runs inline on the worker thread itself, because waiting there for its own queue
    // would never end. It also runs inline when there is no application object to run an event
    // loop.
    if (worker.IsWorkerThread() || !QCoreApplication::instance()) {
        work();
        return;
    }
    struct State {
        std::atomic<bool> done{false};
        QPointer<QEventLoop> loop; // the window thread's only
    };
    // The state is shared so that the posted task and the queued quit keep it alive even if this
    // function has already returned.
    auto state = std::make_shared<State>();
    QObject *app = QCoreApplication::instance();
    // work is captured by reference. This is only sound because the function does not return until
    // done is set or the work has run inline.
    const bool queued = worker.Post([state, &work, app] {
        work();
        state->done = true;
        // Wakes the waiting loop on its own thread (it may not have begun yet).
        QMetaObject::invokeMethod(
            app,
            [state] {
                // The QPointer is null once the waiting loop is gone, so a late quit does nothing.
                if (state->loop) state->loop->quit();
            },
            Qt::QueuedConnection);
    });
    // If the worker refused the task, the work runs here on the window thread instead, so the
    // caller still gets its answer.
    if (!queued) {
        work();
        return;
    }
    QEventLoop loop;
    state->loop = &loop;
    while (!state->done) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

template <class R> R COffThreadCommon::Call(int *res, R fallback, const std::function<R(IDMCommon &)> &call)
{
    // answer stays at the fallback unless the card call actually ran. For example, with no service
    // a Call<int>(res, 0, ...) returns 0.
    R answer = fallback;
    bool ran = false;
    RunOffWindowThread(m_manager.Worker(), [&] {
        // Each query holds the card lock for its whole length. The lock is a recursive_mutex, so a
        // thread that already holds it can take it again.
        std::lock_guard<std::recursive_mutex> card(m_manager.CardLock());
        IDMService *service = m_manager.Service();
        IDMCommon *common = service ? service->GetCommonService() : nullptr;
        if (!common) return;
        answer = call(*common);
        ran = true;
    });
    // Without a service the query failed.
    if (!ran && res) *res = kDMResultFailed;
    return answer;
}

void COffThreadCommon::CallVoid(int *res, const std::function<void(IDMCommon &)> &call)
{
    // The 1 only lets CallVoid reuse Call's path. Call's return value is discarded, and res still
    // reports a missing service.
    Call<int>(res, 0, [&](IDMCommon &common) {
        call(common);
        return 1;
    });
}

bool COffThreadCommon::IsRUIMPresent(int *res)
{
    return Call<bool>(res, false, [res](IDMCommon &c) { return c.IsRUIMPresent(res); });
}
bool COffThreadCommon::IsRUIMSupported(int *res)
{
    return Call<bool>(res, false, [res](IDMCommon &c) { return c.IsRUIMSupported(res); });
}
bool COffThreadCommon::IsRUIMLocked(int *res)
{
    return Call<bool>(res, false, [res](IDMCommon &c) { return c.IsRUIMLocked(res); });
}
int COffThreadCommon::InputPin(const std::string &pin, int *res)
{
    return Call<int>(res, 0, [&](IDMCommon &c) { return c.InputPin(pin, res); });
}
int COffThreadCommon::QueryPinCount(int *res)
{
    return Call<int>(res, 0, [res](IDMCommon &c) { return c.QueryPinCount(res); });
}
int COffThreadCommon::QueryPukCount(int *res)
{
    return Call<int>(res, 0, [res](IDMCommon &c) { return c.QueryPukCount(res); });
}
int COffThreadCommon::UnlockPuk(const std::string &puk, const std::string &newPin, int *res)
{
    return Call<int>(res, 0, [&](IDMCommon &c) { return c.UnlockPuk(puk, newPin, res); });
}
int COffThreadCommon::ModifyPin(const std::string &oldPin, const std::string &newPin, int *res)
{
    return Call<int>(res, 0, [&](IDMCommon &c) { return c.ModifyPin(oldPin, newPin, res); });
}
int COffThreadCommon::EnablePin(const std::string &pin, int enable, int *res)
{
    return Call<int>(res, 0, [&](IDMCommon &c) { return c.EnablePin(pin, enable, res); });
}
bool COffThreadCommon::Reserved9(int *res)
{
    return Call<bool>(res, false, [res](IDMCommon &c) { return c.Reserved9(res); });
}
TCDMATime COffThreadCommon::QueryCDMATime(int *res)
{
    // With no service the time stays zero-initialised and res reports the failure.
    TCDMATime time{};
    CallVoid(res, [&](IDMCommon &c) { time = c.QueryCDMATime(res); });
    return time;
}
int COffThreadCommon::QuerySignalLevel(int *res)
{
    return Call<int>(res, 0, [res](IDMCommon &c) { return c.QuerySignalLevel(res); });
}
int COffThreadCommon::QuerySystemMode(int *res)
{
    return Call<int>(res, 0, [res](IDMCommon &c) { return c.QuerySystemMode(res); });
}
const char *COffThreadCommon::QueryVersion(int *res)
{
    // The card's text is copied while the card lock is held. The pointer returned below stays
    // valid until the next QueryVersion on this object, and it is empty when the service is
    // missing or the card gives no text.
    std::string version;
    CallVoid(res, [&](IDMCommon &c) {
        const char *text = c.QueryVersion(res);
        if (text) version = text;
    });
    m_version = version;
    return m_version.c_str();
}
bool COffThreadCommon::Reserved14(int *res)
{
    return Call<bool>(res, false, [res](IDMCommon &c) { return c.Reserved14(res); });
}
void COffThreadCommon::Reserved15(int value, int *res)
{
    CallVoid(res, [&](IDMCommon &c) { c.Reserved15(value, res); });
}
int COffThreadCommon::QueryBaud(int *res)
{
    return Call<int>(res, 0, [res](IDMCommon &c) { return c.QueryBaud(res); });
}
int COffThreadCommon::SetBaud(int baud, int *res)
{
    return Call<int>(res, 0, [&](IDMCommon &c) { return c.SetBaud(baud, res); });
}
bool COffThreadCommon::IsCallLocked(int which, int *res)
{
    return Call<bool>(res, false, [&](IDMCommon &c) { return c.IsCallLocked(which, res); });
}
int COffThreadCommon::SetCallLock(int which, bool lock, int *res)
{
    return Call<int>(res, 0, [&](IDMCommon &c) { return c.SetCallLock(which, lock, res); });
}
void COffThreadCommon::PowerOff(bool flag, int *res)
{
    CallVoid(res, [&](IDMCommon &c) { c.PowerOff(flag, res); });
}
void COffThreadCommon::QueryAudioPath(int32_t *value, int *res)
{
    CallVoid(res, [&](IDMCommon &c) { c.QueryAudioPath(value, res); });
}
int COffThreadCommon::QueryNetworkMode(int *res)
{
    return Call<int>(res, 0, [res](IDMCommon &c) { return c.QueryNetworkMode(res); });
}
void COffThreadCommon::SetNetworkMode(int mode, int *res)
{
    CallVoid(res, [&](IDMCommon &c) { c.SetNetworkMode(mode, res); });
}
void COffThreadCommon::Reserved24(int32_t *value, int *res)
{
    CallVoid(res, [&](IDMCommon &c) { c.Reserved24(value, res); });
}
uint16_t COffThreadCommon::Reserved25(int value)
{
    // No res is passed, so a missing service just yields 0. The card's value is carried through
    // int and narrowed back to 16 bits.
    return static_cast<uint16_t>(
        Call<int>(nullptr, 0, [&](IDMCommon &c) { return static_cast<int>(c.Reserved25(value)); }));
}
int COffThreadCommon::Reserved26(int code, void *buffer, int value)
{
    // buffer is passed straight to the card call on the worker thread. The caller's buffer must
    // therefore stay valid for the whole wait, which it does because this call blocks.
    return Call<int>(nullptr, 0, [&](IDMCommon &c) { return c.Reserved26(code, buffer, value); });
}
void COffThreadCommon::SetEventHandler(void *handler)
{
    CallVoid(nullptr, [&](IDMCommon &c) { c.SetEventHandler(handler); });
}

} // namespace carddash::ui
