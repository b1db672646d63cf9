// CPanelBase: a panel of the main window, a child dialog in one of its two
// panel areas on a white background that Escape and Enter cannot close.
// Every panel pair of the main window (connect, records, dial pad, call
// records, messages) derives from it.
#pragma once

#include "carddash/ui/WindowBase.h"

namespace carddash::ui {

// The panels' background.
constexpr ColorRef kPanelWhite = RGB(255, 255, 255);

class CPanelBase : public CDialogBase {
public:
    explicit CPanelBase(QWidget *parent);
    // Shows or hides the panel for a lock state (0, 1, 2) and the no-R-UIM
    // mode: hidden while the lock type is 1 or without an R-UIM.
    virtual void ApplyLockState(int lockType, bool noRuimMode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override {}
};

} // namespace carddash::ui
