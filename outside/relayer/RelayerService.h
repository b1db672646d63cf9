// The Relayer stand-in: the DevService root service on the card's
// interface-1 port, whose common service answers the audio-path and
// network-mode slots from the card instead of with fixed values. It is
// built on public interfaces only: the service code through its embedding
// header, the card through the engine's generic command export.
#pragma once

#include "DevService.h"
#include "ModemKit.h"

#include <string>

namespace relayer {

// The common service of the Relayer family: every slot is that of the
// DevService common service except 21 to 23, which ask the card. No slot
// touches the object after its call into the root service or the engine,
// so that a release on another thread may free it meanwhile (the root and
// the engine keep themselves alive for calls inside them).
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
    // Builds on a new DevService root; throws std::bad_alloc when there is
    // none to be had.
    CRelayerService();
    CRelayerService(const CRelayerService &) = delete;
    CRelayerService &operator=(const CRelayerService &) = delete;

    bool Start(const std::string &port, int baud);
    // ReleaseDMService: releases the root (which ends the calls waiting on
    // the card) and frees this object.
    void Release();

    IDMCommon *GetCommonService() override { return &m_common; }
    IVoiceService *GetVoiceService() override { return m_root->GetVoiceService(); }
    ISMS *GetSMSService() override { return m_root->GetSMSService(); }
    IPhonebookService *GetPhonebookService() override { return m_root->GetPhonebookService(); }
    void EnableLog(bool enable) override { m_root->EnableLog(enable); }

private:
    ~CRelayerService() = default; // freed by Release

    IDMService *m_root;
    CRelayerCommon m_common;
};

} // namespace relayer
