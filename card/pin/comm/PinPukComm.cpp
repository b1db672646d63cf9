// The R-UIM's PIN operations with their messages.
#include "card/PinPukComm.h"

#include "DevService.h"
#include "card/PinNames.h"
#include "card/TextTable.h"

#include <cstdio>

namespace carddash {

std::string FormatCountText(int textNumber, int count)
{
    const std::string format = GetText(textNumber);
    // The table's texts carry at most one "%d"; anything else is shown as it is.
    std::string text;
    size_t at = format.find("%d");
    if (at == std::string::npos) return format;
    text = format.substr(0, at) + std::to_string(count) + format.substr(at + 2);
    return text;
}

CPinPukComm::CPinPukComm(std::function<IDMCommon *()> common, platform::IMessageBoxHost &boxes)
    : m_common(std::move(common)), m_boxes(boxes)
{
}

bool CPinPukComm::Refused(int result, int caption)
{
    // The code never reached the card: no attempt was used, and telling the
    // attempts left would blame a wrong code.
    if (result != kDMResultNotSupported) return false;
    Show(kTextCodeRefused, caption);
    return true;
}

void CPinPukComm::Show(int text, int caption, int count)
{
    const std::string message = count >= 0 ? FormatCountText(text, count) : GetText(text);
    m_boxes.ShowMessageBox(message, GetText(caption), platform::MB_OK | platform::MB_ICONINFORMATION);
}

int CPinPukComm::ReadPinAttempts()
{
    IDMCommon *common = Common();
    int result = kDMResultFailed;
    const int count = common ? common->QueryPinCount(&result) : 0;
    m_pinQueryFailed = result != kDMResultOk;
    m_pinAttempts = m_pinQueryFailed ? 0 : count;
    return m_pinAttempts;
}

void CPinPukComm::ShowCardUnusable()
{
    m_boxes.ShowMessageBox(GetText(kTextCardUnusable), GetText(kTextPinCaption),
                           platform::MB_OK | platform::MB_ICONINFORMATION);
}

int CPinPukComm::ReadPukAttempts()
{
    IDMCommon *common = Common();
    int result = kDMResultFailed;
    const int count = common ? common->QueryPukCount(&result) : 0;
    m_pukAttempts = result == kDMResultOk ? count : 0;
    return m_pukAttempts;
}

bool CPinPukComm::VerifyPin(const std::string &pin)
{
    IDMCommon *common = Common();
    int result = kDMResultFailed;
    if (common) common->InputPin(pin, &result);
    if (result == kDMResultOk) return true;
    if (Refused(result, kTextPinCaption)) return false;
    const int left = ReadPinAttempts();
    if (left != 0)
        Show(kTextWrongPinCount, kTextPinCaption, left);
    else
        Show(kTextPinBlocked, kTextPinCaption);
    return false;
}

bool CPinPukComm::UnlockWithPuk(const std::string &puk, const std::string &newPin)
{
    IDMCommon *common = Common();
    int result = kDMResultFailed;
    if (common) common->UnlockPuk(puk, newPin, &result);
    if (Refused(result, kTextUnblockCaption)) return false;
    if (result == kDMResultOk) {
        // A PUK unlock leaves the PIN asked for at power-up.
        m_lockKnownOn = true;
        Show(kTextUnblocked, kTextUnblockCaption);
        return true;
    }
    const int left = ReadPukAttempts();
    if (left != 0)
        Show(kTextWrongPinCount, kTextUnblockCaption, left);
    else
        Show(kTextCardUnusable, kTextUnblockCaption);
    return false;
}

bool CPinPukComm::ChangePin(const std::string &current, const std::string &newPin)
{
    IDMCommon *common = Common();
    int result = kDMResultFailed;
    // A ready R-UIM refuses a PIN entry ("not allowed"), so the current PIN
    // is entered first only while the R-UIM waits for it; otherwise the
    // change command checks it, using up an attempt when it is wrong.
    const bool waiting = common && common->IsRUIMLocked(&result) && result == kDMResultOk;
    if (waiting && !VerifyPin(current)) return false;
    const int before = ReadPinAttempts();
    result = kDMResultFailed;
    if (common) common->ModifyPin(current, newPin, &result);
    if (Refused(result, kTextChangePinCaption)) return false;
    if (result == kDMResultOk) {
        Show(kTextPinSaved, kTextChangePinCaption);
        return true;
    }
    const int left = ReadPinAttempts();
    if (left < before) {
        // The current PIN was wrong: as for a wrong PIN entry.
        if (left != 0)
            Show(kTextWrongPinCount, kTextPinCaption, left);
        else
            Show(kTextPinBlocked, kTextPinCaption);
        return false;
    }
    Show(kTextChangePinFailed, kTextChangePinCaption);
    return false;
}

bool CPinPukComm::IsPinLockOn()
{
    IDMCommon *common = Common();
    int result = kDMResultFailed;
    const bool waiting = common && common->IsRUIMLocked(&result) && result == kDMResultOk;
    return waiting || m_lockKnownOn;
}

bool CPinPukComm::SetPinLock(const std::string &pin, bool enable)
{
    const bool wasOn = IsPinLockOn();
    IDMCommon *common = Common();
    int result = kDMResultFailed;
    if (common) common->EnablePin(pin, enable ? 1 : 0, &result);
    if (Refused(result, kTextPinCaption)) return false;
    if (result == kDMResultOk) {
        m_lockKnownOn = enable;
        Show(wasOn ? kTextPinDisabled : kTextPinEnabled, kTextPinCaption);
        return true;
    }
    const int left = ReadPinAttempts();
    if (left != 0)
        Show(wasOn ? kTextDisablePinFailed : kTextEnablePinFailed, kTextPinCaption, left);
    else
        Show(kTextPinBlocked, kTextPinCaption);
    return false;
}

} // namespace carddash
