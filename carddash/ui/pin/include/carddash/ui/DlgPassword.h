// CDlgPassword: asks for the lock code (template 274): one password-style
// edit, OK and Cancel. Used by the dashboard's lock flows and by the
// quick-connect program at its start.
#pragma once

#include "card/LockCodePrompt.h"
#include "carddash/ui/WindowBase.h"

#include <string>

namespace carddash::ui {

class CDlgPassword : public CDialogBase {
public:
    // An empty caption gives text 327 ("please enter the password").
    explicit CDlgPassword(QWidget *parent = nullptr, const std::string &caption = {});
    ~CDlgPassword() override;

    // The text entered, once the dialog ended with OK; the caller wipes it
    // (carddash::WipeText) when done.
    std::string &Password() { return m_password; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::string m_caption;
    std::string m_password;
};

// The dialog as the lock flows' password question (carddash/LockCodePrompt.h),
// owned by the given window (else the application's main window).
class CPasswordDialog : public carddash::IPasswordDialog {
public:
    explicit CPasswordDialog(QWidget *owner = nullptr) : m_owner(owner) {}
    bool AskPassword(const std::string &caption, std::string &password) override;

private:
    QWidget *m_owner;
};

} // namespace carddash::ui
