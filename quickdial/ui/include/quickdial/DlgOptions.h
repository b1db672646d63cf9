// CDlgOptions: the address settings of the quick-connect program (template
// 282): the web address opened after connecting, in one edit, with OK and
// Cancel.
#pragma once

#include "carddash/ui/WindowBase.h"
#include "quickdial/QuickDialRules.h"

#include <string>

namespace quickdial {

class CDlgOptions : public carddash::ui::CDialogBase {
public:
    CDlgOptions(QWidget *parent, std::string address);

    // The edited address, once the dialog ended with OK.
    const std::string &Address() const { return m_address; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_address;
};

// The dialog as the address question, owned by the given window.
class COptionsDialog : public IAddressDialog {
public:
    explicit COptionsDialog(QWidget *owner) : m_owner(owner) {}
    bool EditAddress(std::string &address) override;

private:
    QWidget *m_owner;
};

} // namespace quickdial
