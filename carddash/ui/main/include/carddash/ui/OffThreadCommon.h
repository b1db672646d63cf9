// The card's common service as the window's own flows (PIN and lock
// commands, the voice button's mode check, the options sheet's network
// mode) use it: every call runs on the session's card thread, under the
// card lock, on the service open at that moment, while the window's thread
// keeps handling its events (not the user's input). A card that does not
// answer keeps the flow waiting for its answer, not the window: it stays
// painted, its tray and timers answer, the card's events reach it.
#pragma once

#include "DevService.h"
#include "card/MobileManager.h"

#include <functional>

namespace carddash::ui {

// Runs work on the worker and waits for it while the calling thread's
// event loop runs (without user input). On the worker itself, or when the
// worker no longer takes work, it runs here.
void RunOffWindowThread(CCardWorker &worker, const std::function<void()> &work);

class COffThreadCommon final : public IDMCommon {
public:
    explicit COffThreadCommon(CMobileManager &manager) : m_manager(manager) {}

    bool IsRUIMPresent(int *res) override;
    bool IsRUIMSupported(int *res) override;
    bool IsRUIMLocked(int *res) override;
    int InputPin(const std::string &pin, int *res) override;
    int QueryPinCount(int *res) override;
    int QueryPukCount(int *res) override;
    int UnlockPuk(const std::string &puk, const std::string &newPin, int *res) override;
    int ModifyPin(const std::string &oldPin, const std::string &newPin, int *res) override;
    int EnablePin(const std::string &pin, int enable, int *res) override;
    bool Reserved9(int *res) override;
    TCDMATime QueryCDMATime(int *res) override;
    int QuerySignalLevel(int *res) override;
    int QuerySystemMode(int *res) override;
    // The text is copied on the card thread and kept here until the next call.
    const char *QueryVersion(int *res) override;
    bool Reserved14(int *res) override;
    void Reserved15(int value, int *res) override;
    int QueryBaud(int *res) override;
    int SetBaud(int baud, int *res) override;
    bool IsCallLocked(int which, int *res) override;
    int SetCallLock(int which, bool lock, int *res) override;
    void PowerOff(bool flag, int *res) override;
    void QueryAudioPath(int32_t *value, int *res) override;
    int QueryNetworkMode(int *res) override;
    void SetNetworkMode(int mode, int *res) override;
    void Reserved24(int32_t *value, int *res) override;
    uint16_t Reserved25(int value) override;
    int Reserved26(int code, void *buffer, int value) override;
    void SetEventHandler(void *handler) override;

private:
    // Runs call on the open service's common service; without one, res
    // says "failed" and the answer is the fallback.
    template <class R> R Call(int *res, R fallback, const std::function<R(IDMCommon &)> &call);
    void CallVoid(int *res, const std::function<void(IDMCommon &)> &call);

    CMobileManager &m_manager;
    std::string m_version;
};

} // namespace carddash::ui
