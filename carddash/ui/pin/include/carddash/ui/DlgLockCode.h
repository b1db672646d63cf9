// CDlgLockCode: sets or clears the dashboard's lock code (template 275):
// the new code twice (hidden, four characters at most), what it locks
// (everything; the voice-service choice is kept hidden), and whether it
// takes effect now or at the next start.
#pragma once

#include "card/LockCodeFlows.h"
#include "carddash/ui/WindowBase.h"

namespace carddash::ui {

class CDlgLockCode : public CDialogBase {
public:
    explicit CDlgLockCode(platform::IMessageBoxHost &boxes, QWidget *parent = nullptr);
    ~CDlgLockCode() override;
    // What was chosen, once the dialog ended with OK; the caller wipes the code.
    carddash::LockCodeEntry &Entry() { return m_entry; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    platform::IMessageBoxHost &m_boxes;
    carddash::LockCodeEntry m_entry;
};

// The dialog as the lock flows' lock-code dialog.
class CLockCodeDialog : public carddash::ILockCodeDialog {
public:
    explicit CLockCodeDialog(QWidget *owner = nullptr, platform::IMessageBoxHost *boxes = nullptr)
        : m_owner(owner), m_boxes(boxes)
    {
    }
    bool AskNewLockCode(carddash::LockCodeEntry &entry) override;

private:
    QWidget *m_owner;
    platform::IMessageBoxHost *m_boxes;
};

} // namespace carddash::ui
