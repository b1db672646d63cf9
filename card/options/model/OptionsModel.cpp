// The options sheet's values, address texts, network modes and command.
#include "card/OptionsModel.h"

#include "DevService.h"
#include "card/RasConnection.h"
#include "card/TextTable.h"
#include "platform/Ras.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace carddash {

std::string ModeTextOfCode(int code)
{
    switch (code) {
    case kNetworkModeHsdOnly:
        return GetText(kTextModeHsdOnly);
    case kNetworkMode1xOnly:
        return GetText(kTextMode1xOnly);
    default:
        return GetText(kTextModeHybrid);
    }
}

int ModeCodeOfText(const std::string &text)
{
    if (text == GetText(kTextModeHsdOnly)) return kNetworkModeHsdOnly;
    if (text == GetText(kTextMode1xOnly)) return kNetworkMode1xOnly;
    return kNetworkModeHybrid;
}

int ModeItemOfText(const std::string &text)
{
    if (text == GetText(kTextMode1xOnly)) return 0;
    if (text == GetText(kTextModeHsdOnly)) return 1;
    return 2;
}

std::string ModeTextOfItem(int item)
{
    static constexpr int kItems[] = {kTextMode1xOnly, kTextModeHsdOnly, kTextModeHybrid};
    return GetText(kItems[item < 0 || item > 2 ? 2 : item]);
}

IpFields IpFieldsOfText(const std::string &text)
{
    IpFields fields;
    if (text.empty()) return fields;
    // The dotted numbers as the C library reads them: each field a
    // decimal number, a missing one 0.
    int numbers[4] = {0, 0, 0, 0};
    std::sscanf(text.c_str(), "%d.%d.%d.%d", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
    if (numbers[0] == 0) return fields;
    for (int i = 0; i < 4; ++i)
        fields[i] = numbers[i] < 0 ? 0 : (numbers[i] > 255 ? 255 : numbers[i]);
    return fields;
}

std::string IpTextOfFields(const IpFields &fields)
{
    for (const std::optional<int> &field : fields)
        if (!field) return {};
    return std::to_string(*fields[0]) + "." + std::to_string(*fields[1]) + "." + std::to_string(*fields[2]) + "." +
           std::to_string(*fields[3]);
}

NetworkPageValues PageValuesOf(const CConnectionSettings &settings)
{
    NetworkPageValues page;
    page.userName = settings.userName;
    page.password = settings.password;
    page.phoneNumber = settings.phoneNumber;
    page.connectAtStartup = settings.connectAtStartup;
    page.reconnectAutomatically = settings.reconnectAutomatically;
    page.modeText = settings.networkMode;
    page.requireChap = settings.requireChap;
    page.requirePap = settings.requirePap;
    page.useStaticIp = settings.useStaticIp;
    page.staticIp = IpTextOfFields(IpFieldsOfText(settings.staticIp));
    page.useDnsServers = settings.useDnsServers;
    page.primaryDns = IpTextOfFields(IpFieldsOfText(settings.primaryDns));
    page.secondaryDns = IpTextOfFields(IpFieldsOfText(settings.secondaryDns));
    return page;
}

bool PageDiffers(const NetworkPageValues &page, const CConnectionSettings &settings)
{
    if (page.userName != settings.userName || page.password != settings.password ||
        page.phoneNumber != settings.phoneNumber)
        return true;
    if (page.connectAtStartup != settings.connectAtStartup ||
        page.reconnectAutomatically != settings.reconnectAutomatically)
        return true;
    if (page.modeText != settings.networkMode) return true;
    if (page.requireChap != settings.requireChap || page.requirePap != settings.requirePap) return true;
    if (page.useStaticIp) {
        if (!settings.useStaticIp || page.staticIp != settings.staticIp) return true;
    } else if (settings.useStaticIp) {
        return true;
    }
    if (page.useDnsServers) {
        if (!settings.useDnsServers || page.primaryDns != settings.primaryDns ||
            page.secondaryDns != settings.secondaryDns)
            return true;
    } else if (settings.useDnsServers) {
        return true;
    }
    return false;
}

void StorePageValues(const NetworkPageValues &page, CConnectionSettings &settings)
{
    settings.password = page.password;
    settings.phoneNumber = page.phoneNumber;
    settings.userName = page.userName;
    settings.connectAtStartup = page.connectAtStartup;
    settings.reconnectAutomatically = page.reconnectAutomatically;
    settings.useDnsServers = page.useDnsServers;
    settings.useStaticIp = page.useStaticIp;
    settings.requireChap = page.requireChap;
    settings.requirePap = page.requirePap;
    settings.primaryDns = page.useDnsServers ? page.primaryDns : std::string();
    settings.secondaryDns = page.useDnsServers ? page.secondaryDns : std::string();
    settings.staticIp = page.useStaticIp ? page.staticIp : std::string();
}

void TakeOverSettings(const CConnectionSettings &working, CConnectionSettings &live)
{
    live.entryName = working.entryName;
    live.phoneNumber = working.phoneNumber;
    live.userName = working.userName;
    live.password = working.password;
    live.primaryDns = working.primaryDns;
    live.secondaryDns = working.secondaryDns;
    live.staticIp = working.staticIp;
    live.useDnsServers = working.useDnsServers;
    live.useStaticIp = working.useStaticIp;
    live.connectAtStartup = working.connectAtStartup;
    live.reconnectAutomatically = working.reconnectAutomatically;
    live.networkMode = working.networkMode;
    live.requireChap = working.requireChap;
    live.requirePap = working.requirePap;
}

bool CCommonServiceNetworkModes::QueryNetworkMode(int &code)
{
    IDMCommon *common = m_common ? m_common() : nullptr;
    if (!common) return false;
    // A library that cannot tell leaves the result as preset.
    int result = kDMResultFailed;
    const int answer = common->QueryNetworkMode(&result);
    if (result != kDMResultOk) return false;
    code = answer;
    return true;
}

void CCommonServiceNetworkModes::SetNetworkMode(int code)
{
    IDMCommon *common = m_common ? m_common() : nullptr;
    int result = kDMResultFailed;
    if (common) common->SetNetworkMode(code, &result);
}

void RunSettingsCommand(CConnectionSettings &live, INetworkModeService &modes, IOptionsSheet &sheet)
{
    CConnectionSettings working;
    working.Load();
    std::string previous = working.networkMode;
    int code = 0;
    if (modes.QueryNetworkMode(code)) {
        working.networkMode = ModeTextOfCode(code);
        previous = working.networkMode;
    }
    std::string sheetMode;
    if (sheet.Run(working, sheetMode)) {
        TakeOverSettings(working, live);
        live.Save();
    }
    if (!sheetMode.empty() && sheetMode != previous) modes.SetNetworkMode(ModeCodeOfText(sheetMode));
}

bool DialCanUseAddress(const std::string &text)
{
    const std::array<uint8_t, 4> parsed = ParseDottedQuad(text);
    const uint8_t address[4] = {parsed[0], parsed[1], parsed[2], parsed[3]};
    return !platform::IsUnusableDialAddress(address);
}

std::string UnusableAddressOf(const NetworkPageValues &page)
{
    std::vector<const std::string *> stored;
    if (page.useStaticIp) stored.push_back(&page.staticIp);
    if (page.useDnsServers) stored.insert(stored.end(), {&page.primaryDns, &page.secondaryDns});
    for (const std::string *address : stored)
        if (!address->empty() && !DialCanUseAddress(*address)) return *address;
    return {};
}

std::string RefusedAddressText(const std::string &address)
{
    // The translator's text is no printf format: "%s" takes the address.
    std::string text = GetText(kTextAddressRefused);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, address);
    else
        text += " " + address;
    return text;
}

} // namespace carddash
