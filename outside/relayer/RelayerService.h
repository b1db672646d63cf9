// The Relayer stand-in: the DevService root service on the card's
// interface-1 port, whose common service answers the audio-path and
// network-mode slots from the card instead of with fixed values.
#pragma once

#include "DMService.h"
#include "DevService.h"

namespace relayer {

// The common service of the Relayer family: every slot is that of the
// DevService common service except 21 to 23, which ask the card.
class CRelayerCommon final : public IDMCommon {
public:
    CRelayerCommon(IDMCommon &inner, MODULE_HANDLE module) : m_inner(inner), m_module(module) {}

    bool IsRUIMPresent(int *res) override { return m_inner.IsRUIMPresent(res); }
    bool IsRUIMSupported(int *res) override { return m_inner.IsRUIMSupported(res); }
    bool IsRUIMLocked(int *res) override { return m_inner.IsRUIMLocked(res); }
    int InputPin(const std::string &pin, int *res) override { return m_inner.InputPin(pin, res); }
    int QueryPinCount(int *res) override { return m_inner.QueryPinCount(res); }
    int QueryPukCount(int *res) override { return m_inner.QueryPukCount(res); }
    int UnlockPuk(const std::string &puk, const std::string &newPin, int *res) override
    {
        return m_inner.UnlockPuk(puk, newPin, res);
    }
    int ModifyPin(const std::string &oldPin, const std::string &newPin, int *res) override
    {
        return m_inner.ModifyPin(oldPin, newPin, res);
    }
    int EnablePin(const std::string &pin, int enable, int *res) override { return m_inner.EnablePin(pin, enable, res); }
    bool Reserved9(int *res) override { return m_inner.Reserved9(res); }
    TCDMATime QueryCDMATime(int *res) override { return m_inner.QueryCDMATime(res); }
    int QuerySignalLevel(int *res) override { return m_inner.QuerySignalLevel(res); }
    int QuerySystemMode(int *res) override { return m_inner.QuerySystemMode(res); }
    const char *QueryVersion(int *res) override { return m_inner.QueryVersion(res); }
    bool Reserved14(int *res) override { return m_inner.Reserved14(res); }
    void Reserved15(int value, int *res) override { m_inner.Reserved15(value, res); }
    int QueryBaud(int *res) override { return m_inner.QueryBaud(res); }
    int SetBaud(int baud, int *res) override { return m_inner.SetBaud(baud, res); }
    bool IsCallLocked(int which, int *res) override { return m_inner.IsCallLocked(which, res); }
    int SetCallLock(int which, bool lock, int *res) override { return m_inner.SetCallLock(which, lock, res); }
    void PowerOff(bool flag, int *res) override { m_inner.PowerOff(flag, res); }
    void QueryAudioPath(int32_t *value, int *res) override;
    int QueryNetworkMode(int *res) override;
    void SetNetworkMode(int mode, int *res) override;
    void Reserved24(int32_t *value, int *res) override { m_inner.Reserved24(value, res); }
    uint16_t Reserved25(int value) override { return m_inner.Reserved25(value); }
    int Reserved26(int code, void *buffer, int value) override { return m_inner.Reserved26(code, buffer, value); }
    void SetEventHandler(void *handler) override { m_inner.SetEventHandler(handler); }

private:
    IDMCommon &m_inner;
    MODULE_HANDLE m_module;
};

class CRelayerService final : public IDMService {
public:
    // Builds the DevService root and teaches its engine the family's answers.
    CRelayerService();
    bool Start(const std::string &port, int baud) { return m_service.Start(port, baud); }

    IDMCommon *GetCommonService() override { return &m_common; }
    IVoiceService *GetVoiceService() override { return m_service.GetVoiceService(); }
    ISMS *GetSMSService() override { return m_service.GetSMSService(); }
    IPhonebookService *GetPhonebookService() override { return m_service.GetPhonebookService(); }
    void EnableLog(bool enable) override { m_service.EnableLog(enable); }

private:
    devservice::CDevService m_service;
    CRelayerCommon m_common;
};

} // namespace relayer
