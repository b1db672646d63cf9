// The main window's decisions without a window.
#include "carddash/ui/MainRules.h"

#include "card/CoreNames.h"
#include "card/DateTimeText.h"
#include "card/DialThread.h"
#include "card/TextTable.h"
#include "carddash/ui/MainNames.h"
#include "platform/Locale.h"
#include "platform/Registry.h"

namespace carddash::ui {

std::vector<std::pair<int, bool>> ButtonEnabling(int lockType, bool noRuimMode)
{
    // The no-R-UIM list leaves out help and both portal buttons, so their previous enabled state
    // stays unchanged.
    if (noRuimMode) {
        // Without an R-UIM only the card's emergency numbers can be called.
        return {{kIdcConnect, false},      {kIdcVoice, true},        {kIdcPhonebook, false}, {kIdcReadMessage, false},
                {kIdcWriteMessage, false}, {kIdcCallRecords, false}, {kIdcRecords, false},   {kIdcSettings, false}};
    }
    // Locked (type 1) only emergency numbers may be called: the dial pad
    // stays for them, as without an R-UIM.
    const bool open = lockType != 1;
    return {{kIdcSettings, true},  {kIdcHelp, true},          {kIdcConnect, open},      {kIdcVoice, true},
            {kIdcPhonebook, open}, {kIdcReadMessage, open},   {kIdcWriteMessage, open}, {kIdcCallRecords, open},
            {kIdcRecords, open},   {kIdcPortalConnect, open}, {kIdcPortal, open}};
}

int SignalPicture(uintptr_t level, intptr_t noService)
{
    // level is unsigned, so a negative int level converts to a huge value above 5 and also shows
    // no service.
    if (noService == 1 || level > 5) return kIdcNoService;
    // Levels map in order. For example, level 3 gives kIdcSignalLevel1 + 2, the third bar picture.
    return level == 0 ? kIdcSignalLevel0 : kIdcSignalLevel1 + static_cast<int>(level) - 1;
}

int NetworkTypePicture(uintptr_t type)
{
    // A type above 2 yields 0, which ShowOnly matches to no picture, so all three are hidden.
    return type <= 2 ? kIdcNetworkType0 + static_cast<int>(type) : 0;
}

int TrafficKind(uint64_t receiveRate, uint64_t sendRate)
{
    // Both rates nonzero takes precedence over either one alone.
    if (receiveRate != 0 && sendRate != 0) return kTrafficBoth;
    if (receiveRate != 0) return kTrafficReceiving;
    if (sendRate != 0) return kTrafficSending;
    return kTrafficIdle;
}

int ConnectedTrayIcon(int osCode, int kind)
{
    static const int windows2000[] = {407, 409, 411, 410};
    static const int others[] = {414, 415, 408, 416};
    // Any kind outside the range is treated as idle before the tables are indexed.
    if (kind < kTrafficBoth || kind > kTrafficIdle) kind = kTrafficIdle;
    if (osCode == 3) return windows2000[kind];
    if (osCode == 6) return kind == kTrafficIdle ? 413 : 412;
    return others[kind];
}

ConnectedTrayTexts ConnectedTrayTextNumbers(int language, bool highSpeed)
{
    // Each triple gives the text numbers for the tip, title and text, chosen by UI language and by
    // whether the mode is high speed.
    if (language == platform::kLangChineseSimplified)
        return highSpeed ? ConnectedTrayTexts{610, 612, 614} : ConnectedTrayTexts{599, 601, 603};
    return highSpeed ? ConnectedTrayTexts{611, 613, 615} : ConnectedTrayTexts{600, 602, 604};
}

std::string IdleConnectionText(int dialState)
{
    switch (dialState) {
    case kDialIdle:
        // The leading line breaks move the idle text down inside the connection panel.
        return "\r\n\r\n\r\n" + GetText(kTextNotConnected);
    case kDialDialing:
        return GetText(kTextConnecting);
    case kDialHangingUp:
        return GetText(kTextDisconnecting);
    default:
        // Other states give empty text.
        return {};
    }
}

std::string ClockText(int64_t time)
{
    return FormatDateTime(time, kDateTimeNoSeconds);
}

OperatorPages ReadOperatorPages()
{
    OperatorPages pages{kDefaultHomePage, kDefaultPortalPage, kDefaultDownloadPage};
    platform::RegistryKey key;
    // A missing configuration key keeps all three defaults.
    if (!key.Open(platform::RegHive::LocalMachine, kConfigKey)) return pages;
    std::string value;
    // Each value replaces its default only when it is present and non-empty.
    if (key.QueryString("HomePage", value) && !value.empty()) pages.home = value;
    if (key.QueryString("PortalPage", value) && !value.empty()) pages.portal = value;
    if (key.QueryString("DownloadPage", value) && !value.empty()) pages.download = value;
    return pages;
}

} // namespace carddash::ui
