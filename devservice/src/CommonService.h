// CCommonService: the common device functions of the root service (R-UIM
// state, PIN and PUK, network time, signal, version, port speed, call
// barring, power-off) over the card engine, with the fixed answers of the
// slots this library does not serve.
#pragma once

#include "DevService.h"
#include "ModemKit.h"
#include "ServiceGate.h"

namespace devservice {

class CCommonService final : public IDMCommon {
public:
    // The gate is the root service's (none for a service made on its own).
    explicit CCommonService(MODULE_HANDLE module, CServiceGate *gate = nullptr) : m_module(module), m_gate(gate) {}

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

    void *EventHandler() const { return m_handler; }

private:
    // A query whose answer is an engine flag: true only when it succeeded and said 1.
    bool FlagQuery(int (*query)(MODULE_HANDLE, int *), int *res);
    int CountQuery(int (*query)(MODULE_HANDLE, int *), int *res);

    MODULE_HANDLE m_module;
    CServiceGate *m_gate;
    void *m_handler = nullptr; // stored only
};

// The signal level 0..5 of a "+CSQ" value: 99 (unknown) is 0, any other
// value counts one level per 6.
int SignalLevel(int csq);

} // namespace devservice
