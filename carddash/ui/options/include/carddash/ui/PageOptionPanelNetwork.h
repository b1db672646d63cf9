// CPageOptionPanelNetwork: the options sheet's network page (template 165):
// the dial-up user name, password and number, a static address, the DNS
// servers, connecting at start-up, reconnecting, the network mode and the
// CHAP and PAP choices, edited against the sheet's working copy of the
// connection settings. COptionsSheet (OptionsSheet.h) runs the sheet with
// this page for the Settings command.
#pragma once

#include "card/OptionsModel.h"
#include "carddash/ui/MySheet.h"

class QComboBox;

namespace carddash::ui {

class CIpAddressCtrl;

// Controls of the page.
constexpr int kIdcNetDialGroup = 1179;
constexpr int kIdcNetUserNameLabel = 1180, kIdcNetUserName = 1145;
constexpr int kIdcNetPasswordLabel = 1181, kIdcNetPassword = 1146;
constexpr int kIdcNetPhoneLabel = 1182, kIdcNetPhone = 1102;
constexpr int kIdcNetUseStaticIp = 1230, kIdcNetStaticIpLabel = 1232, kIdcNetStaticIp = 1147;
constexpr int kIdcNetUseDns = 1144, kIdcNetPrimaryDnsLabel = 1183, kIdcNetPrimaryDns = 1143;
constexpr int kIdcNetSecondaryDnsLabel = 1184, kIdcNetSecondaryDns = 1142;
constexpr int kIdcNetConnectAtStartup = 1194, kIdcNetReconnect = 1195;
constexpr int kIdcNetModeLabel = 1275, kIdcNetMode = 1273;
constexpr int kIdcNetChap = 1234, kIdcNetPap = 1278;

class CPageOptionPanelNetwork : public CMyPage {
public:
    CPageOptionPanelNetwork(carddash::CConnectionSettings *settings, CMySheet *sheet);

    void Reload() override;
    void CheckModified() override;
    void OnPageOK() override;
    // OK and Apply: an address no dial can use is refused with its own
    // text (719), its control gets the focus, and the sheet stays.
    bool OnKillActive() override;

    // What the page holds now (its controls' values once exchanged).
    const carddash::NetworkPageValues &Values() const { return m_values; }
    CIpAddressCtrl *AddressControl(int id) const;
    QComboBox *ModeList() const;

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;

private:
    // Puts the members into the controls, and the settings' address texts
    // into the address controls.
    void ShowValues();
    void SelectMode();
    void ApplyDnsBox();
    void ApplyStaticIpBox();
    // The controls' values into the members.
    void ReadControls();
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);

    carddash::CConnectionSettings *m_settings;
    CMySheet *m_sheet;
    carddash::NetworkPageValues m_values;
};

} // namespace carddash::ui
