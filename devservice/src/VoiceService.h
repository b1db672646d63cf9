// CVoiceService: the voice service of the root service. It wraps the
// engine's call commands and forwards the call events it receives through
// the process-wide call callback record to the program's handler.
#pragma once

#include "DevService.h"
#include "ModemKit.h"
#include "ServiceGate.h"

#include <atomic>

namespace devservice {

class CVoiceService final : public IVoiceService {
public:
    // Makes this service the target of the process-wide call record and
    // configures the record on the module. The gate is the root service's
    // (none for a service made on its own).
    explicit CVoiceService(MODULE_HANDLE module, CServiceGate *gate = nullptr);
    ~CVoiceService();
    CVoiceService(const CVoiceService &) = delete;
    CVoiceService &operator=(const CVoiceService &) = delete;

    int Call(const std::string &number, int *res) override;
    int AcceptCall(int *res) override;
    int HangupCall(int *res) override;
    int SendFlash(const std::string &digits, int *res) override;
    int PlainFlash4(int *res) override { return PlainFlash(res); }
    int PlainFlash5(int *res) override { return PlainFlash(res); }
    int PlainFlash6(int *res) override { return PlainFlash(res); }
    int PlainFlash7(int *res) override { return PlainFlash(res); }
    int SendDTMF(char digit, int *res) override;
    int PlayTone(int frequency, unsigned durationMs, int *res) override;
    int Reserved10(int *res) override;
    int SetSpeakerVolume(uint8_t level, int *res) override;
    int SetMicVolume(uint8_t level, int *res) override;
    int SetMute(int value, int *res) override;
    bool Reserved14(int *res) override;
    // Once it returns, no event reaches the old handler any more: the
    // events are forwarded under the same lock (which the notification
    // thread holds while a handler runs, so a handler may call this).
    void SetEventHandler(IVoiceEventHandler *handler) override;

    // The handler in force, or null (events are then dropped).
    IVoiceEventHandler *EventHandler() const { return m_handler; }

private:
    int PlainFlash(int *res);

    MODULE_HANDLE m_module;
    CServiceGate *m_gate;
    // Set by the program, read on the notification thread.
    std::atomic<IVoiceEventHandler *> m_handler{nullptr};
};

} // namespace devservice
