// CDlgProgressEx: the modal progress dialog that runs one worker
// (carddash/ProgressThread.h): a line of text over a bar, and a Cancel
// button when the work may be cancelled. The worker reports its steps into
// it from its own thread and waits while they are shown; the dialog closes
// when the worker's close request arrives and the worker has ended.
// CQtProgressRunner runs the workflows' workers behind it.
#pragma once

#include "card/ProgressThread.h"
#include "card/UserPrompts.h"
#include "carddash/ui/WindowBase.h"

#include <memory>

class QProgressBar;

namespace carddash::ui {

// The template both progress windows share (the start-up window and the
// workers' dialog): 219 x 36 units, the program's icon, a centred line of
// text over a bar of 0 to 100. Returns the bar.
QProgressBar *BuildProgressTemplate(CDialogBase &dialog);

class CDlgProgressEx : public CDialogBase, private carddash::IProgressDialog {
public:
    CDlgProgressEx(carddash::CPrgressThread &worker, QWidget *parent, bool cancellable);
    ~CDlgProgressEx() override;

    QProgressBar *Bar() const;
    QString Text() const;
    bool Cancellable() const { return m_core.Cancellable(); }

protected:
    void OnInitDialog() override;
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    // OK, Cancel, Escape, Enter and the close request alike.
    void OnOK() override { HandleCancel(); }
    void OnCancel() override { HandleCancel(); }
    void paintEvent(QPaintEvent *event) override;

private:
    // The worker's side, called on its thread.
    void SetProgress(int position, int range, const std::string &text) override;
    void PostClose() override;
    void HandleCancel();

    carddash::CPrgressThread &m_worker;
    carddash::CProgressDialogCore m_core;
};

class CQtProgressRunner : public carddash::IProgressRunner {
public:
    void RunModal(carddash::CPrgressThread &worker, bool cancellable, bool withParent = true) override;
};

} // namespace carddash::ui
