// The options sheet without windows: the network page's values and how they
// compare with and go into the connection settings, the address texts of
// its address controls, the network-mode texts and codes, and the Settings
// command that runs the sheet on a working copy, takes it over on OK and
// sends the chosen network mode to the card after the sheet has closed.
#pragma once

#include "card/ConnectionSettings.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class IDMCommon;

namespace carddash {

// ---- Texts and numbers of the sheet.
constexpr int kTextSettingsTitle = 200;
constexpr int kTextNetworkPage = 319;
constexpr int kTextDialInfo = 320;
constexpr int kTextUserName = 321;
constexpr int kTextPasswordLabel = 322;
constexpr int kTextPhoneNumber = 323;
constexpr int kTextUseDns = 324;
constexpr int kTextPrimaryDns = 325;
constexpr int kTextSecondaryDns = 326;
constexpr int kTextConnectAtStartup = 347;
constexpr int kTextReconnect = 348;
constexpr int kTextUseStaticIp = 443;
constexpr int kTextIpAddress = 444;
constexpr int kTextMode = 605;
constexpr int kTextMode1xOnly = 606;
constexpr int kTextModeHsdOnly = 607;
constexpr int kTextModeHybrid = 608;
constexpr int kTextChap = 617;
constexpr int kTextPap = 618;

// Network-mode codes of the card.
constexpr int kNetworkModeHsdOnly = 0;
constexpr int kNetworkMode1xOnly = 1;
constexpr int kNetworkModeHybrid = 2;

// The mode text of a card's code: 0 text 607, 1 text 606, anything else 608.
std::string ModeTextOfCode(int code);
// The code of a mode text: text 607 gives 0, text 606 gives 1, any other 2.
int ModeCodeOfText(const std::string &text);
// The list's item of a mode text: 0 for text 606, 1 for text 607, 2 otherwise;
// and the mode text of an item.
int ModeItemOfText(const std::string &text);
std::string ModeTextOfItem(int item);

// ---- Address texts: four fields of an address control, each blank or 0..255.
using IpFields = std::array<std::optional<int>, 4>;
// An empty text, or one whose first number is 0, gives four blank fields;
// otherwise the four numbers of the dotted text.
IpFields IpFieldsOfText(const std::string &text);
// "%d.%d.%d.%d" when all four fields are filled, else empty.
std::string IpTextOfFields(const IpFields &fields);

// ---- The network page's values.
struct NetworkPageValues {
    std::string userName, password, phoneNumber;
    bool connectAtStartup = false;
    bool reconnectAutomatically = false;
    std::string modeText;
    bool requireChap = false, requirePap = false;
    bool useStaticIp = false;
    std::string staticIp; // the address control's text
    bool useDnsServers = false;
    std::string primaryDns, secondaryDns;
};

// The page's values as the settings give them (the address texts as their
// controls would show them).
NetworkPageValues PageValuesOf(const CConnectionSettings &settings);
// Whether the page differs from the settings, compared in the page's order.
bool PageDiffers(const NetworkPageValues &page, const CConnectionSettings &settings);
// The page's OK step: everything but the mode text into the settings; the
// address texts only while their boxes are checked, else empty.
void StorePageValues(const NetworkPageValues &page, CConnectionSettings &settings);

// ---- Addresses a dial cannot use (loopback, multicast, broadcast and the
// reserved class, 0.x.x.x): the dial-up back end would refuse them.
constexpr int kTextAddressRefused = 719; // "%s": the address
// Whether a dial can use the dotted address text.
bool DialCanUseAddress(const std::string &text);
// The first address the page would store (its box checked, the text not
// empty) that a dial cannot use: the static address, then the name
// servers; empty when there is none.
std::string UnusableAddressOf(const NetworkPageValues &page);
// Text 719 with the address.
std::string RefusedAddressText(const std::string &address);

// ---- The Settings command.
class INetworkModeService {
public:
    virtual ~INetworkModeService() = default;
    // The card's mode code; false when the card (or its library) cannot tell.
    virtual bool QueryNetworkMode(int &code) = 0;
    // The request; its result is not looked at.
    virtual void SetNetworkMode(int code) = 0;
};

// The mode query and request through a common service (slots 22 and 23).
class CCommonServiceNetworkModes : public INetworkModeService {
public:
    // common gives the service, or null while there is none.
    explicit CCommonServiceNetworkModes(std::function<IDMCommon *()> common) : m_common(std::move(common)) {}
    bool QueryNetworkMode(int &code) override;
    void SetNetworkMode(int code) override;

private:
    std::function<IDMCommon *()> m_common;
};

class IOptionsSheet {
public:
    virtual ~IOptionsSheet() = default;
    // Runs the sheet modally on the working copy; true when it ended with
    // OK. sheetMode receives the sheet's mode text at its end (empty when no
    // page's OK step or restore gave one).
    virtual bool Run(CConnectionSettings &working, std::string &sheetMode) = 0;
};

// Copies what the sheet edits (the stored values and the network mode) into
// the live settings; the detection results and MTU values stay.
void TakeOverSettings(const CConnectionSettings &working, CConnectionSettings &live);

// Menu command 32780 on the live settings of the device session.
void RunSettingsCommand(CConnectionSettings &live, INetworkModeService &modes, IOptionsSheet &sheet);

} // namespace carddash
