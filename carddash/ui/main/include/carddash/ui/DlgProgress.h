// CDlgProgress: the modeless window of the main window's start-up steps
// (template 265: the application icon, a line of text over a bar), one per
// process, centred over the main window (right under the splash while that
// is shown, so that the splash never covers it).
#pragma once

#include "carddash/ui/WindowBase.h"

#include <string>

class QProgressBar;

namespace carddash::ui {

class CDlgProgress : public CDialogBase {
public:
    // The window shown, or null.
    static CDlgProgress *Current();
    QProgressBar *Bar() const;
    QString Text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The window cannot be closed by the user.
    void OnCancel() override {}
    void OnOK() override {}

private:
    friend void OpenProgress(int range);
    explicit CDlgProgress(QWidget *owner);
};

// Creates the window when there is none (range 0 keeps 0 to 100) and shows it.
void OpenProgress(int range);
// Opens the window when needed, sets the bar and, when given, the text.
void StepProgress(int position, const std::string &text);
// Destroys the window.
void CloseProgress();

} // namespace carddash::ui
