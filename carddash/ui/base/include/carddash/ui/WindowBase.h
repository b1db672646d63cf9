// The window base of the dashboard's windows on Qt: what every window of the
// programs expects of its window system, in the terms its windows are
// written in.
//
//   - numbered messages with two parameters, posted from any thread
//     (CWindowHandle::PostMessage) and handled in order on the window's
//     thread (OnMessage); a message posted after the window is gone is lost;
//   - numbered timers on the process clock (SetTimer, KillTimer, OnTimer);
//   - controls reached by their numbers (each control's object name is its
//     number, so tests find them too; with CARDDASH_ACCESSIBLE_IDS=1 its
//     accessible description is "#<number>" for the end-to-end runs), with
//     their texts in the ANSI code page;
//   - placement in dialog units of the dialog's font;
//   - commands: buttons, Enter (IDOK), Escape (IDCANCEL) and the close
//     request (WM_CLOSE) reach OnCommand, whose default ends a modal run.
#pragma once

#include "carddash/ui/DialogUnits.h"
#include "carddash/ui/TimerTable.h"
#include "carddash/ui/WindowMessages.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace carddash::ui {

class CDialogBase;

// A window as other threads hold it: it stays valid after the window is
// destroyed, and then posts nothing.
class CWindowHandle {
public:
    CWindowHandle() = default;
    // True while the window exists.
    bool IsWindow() const;
    // Queues the message for the window's thread; false when the window is gone.
    bool PostMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) const;
    // Runs the message's handler on the window's thread and returns its
    // result; the calling thread waits (directly on the window's own
    // thread). 0 when the window is gone or goes before handling it.
    intptr_t SendMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) const;

private:
    friend class CDialogBase;
    struct Target {
        std::mutex lock;
        CDialogBase *window = nullptr; // guarded by lock; null once destroyed
    };
    explicit CWindowHandle(std::shared_ptr<Target> target) : m_target(std::move(target)) {}
    std::shared_ptr<Target> m_target;
};

class CDialogBase : public QDialog {
public:
    explicit CDialogBase(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~CDialogBase() override;

    CWindowHandle Handle() const { return CWindowHandle(m_target); }
    // Shorthands for Handle().PostMessage / SendMessage.
    bool PostMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) const;
    intptr_t SendMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) const;

    // ---- Timers on the process clock.
    void SetTimer(unsigned id, uint32_t periodMs);
    void KillTimer(unsigned id);
    bool HasTimer(unsigned id) const { return m_timers.IsSet(id); }
    std::optional<uint32_t> TimerPeriod(unsigned id) const { return m_timers.Period(id); }
    // Runs the handlers of the timers due on the clock now. The window calls
    // it itself when a timer becomes due; tests call it after moving a
    // TestClock.
    void RunDueTimers();

    // ---- Controls by number.
    // Gives the widget its number (and object name); a button's clicks
    // become OnCommand(id).
    void SetControlId(QWidget *control, int id);
    QWidget *GetDlgItem(int id) const;
    template <class T> T *Item(int id) const { return dynamic_cast<T *>(GetDlgItem(id)); }
    static int ControlId(const QWidget *control);
    // Texts of labels, edits, buttons, check boxes and group boxes, in the
    // ANSI code page.
    void SetDlgItemText(int id, const std::string &text);
    std::string GetDlgItemText(int id) const;
    void ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    void SetWindowText(const std::string &text);

    // ---- Dialog units of the dialog's font.
    // Sets the font of the dialog (inherited by its controls) and the base
    // units its templates are measured in.
    void SetDialogFont(const QFont &font);
    DialogBaseUnits BaseUnits() const { return m_baseUnits; }
    QRect MapDialogRect(const DluRect &rect) const { return carddash::ui::MapDialogRect(rect, m_baseUnits); }
    // Places a control at a template rectangle.
    void PlaceItem(QWidget *control, const DluRect &rect);
    // Gives the dialog the client size of its template.
    void SetTemplateSize(int cx, int cy);
    // Creates a child control of a template: number, place and parent set.
    template <class T, class... Args> T *AddControl(int id, const DluRect &rect, Args &&...args)
    {
        T *control = new T(std::forward<Args>(args)..., this);
        SetControlId(control, id);
        PlaceItem(control, rect);
        return control;
    }

    // ---- Modal run.
    // Calls OnInitDialog, then runs the dialog modally unless it already
    // ended; returns the result given to EndDialog. The run is a loop of
    // its own that only EndDialog ends (hiding the window does not).
    int DoModal();
    // A program's main window runs its modal loop without being modal to
    // the window system, so that its tray icon, menus and other windows
    // stay usable while it is shown.
    void SetModalToWindowSystem(bool modal) { m_modalToWindowSystem = modal; }
    // Calls OnInitDialog and shows the dialog without a modal run.
    void Create();
    void EndDialog(int result);
    bool Ended() const { return m_ended; }

protected:
    // One handler per concern; the defaults do what a plain dialog does.
    virtual void OnInitDialog() {}
    // A posted or sent message. Return true when handled (result: the
    // answer of SendMessage). Unhandled WM_CLOSE runs OnClose and WM_COMMAND
    // OnCommand(low word of wParam).
    virtual bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result);
    virtual void OnTimer(unsigned id) { (void)id; }
    // A button or key command: IDOK runs OnOK, IDCANCEL OnCancel.
    virtual void OnCommand(int id);
    virtual void OnOK() { EndDialog(IDC_OK); }
    virtual void OnCancel() { EndDialog(IDC_CANCEL); }
    // The close request (the window's close box, a posted WM_CLOSE): as
    // Cancel.
    virtual void OnClose() { OnCommand(IDC_CANCEL); }

    bool event(QEvent *event) override;
    // Fixes the size of a framed window to the one it has (its template's)
    // (setVisible calls it before the window is shown).
    void FixTemplateSize();
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape, Enter and Return do nothing in this window (a child panel,
    // or a window only its own commands end).
    void IgnoreEndKeys() { m_ignoreEndKeys = true; }

public:
    // Enter, Escape and QDialog's own paths become commands.
    void accept() override { OnCommand(IDC_OK); }
    void reject() override { OnCommand(IDC_CANCEL); }
    // Hiding a dialog does not end its modal run (a window hidden to the
    // tray runs on); only EndDialog does.
    void setVisible(bool visible) override;

private:
    friend class CWindowHandle;
    void Dispatch(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result);
    void ScheduleTimers();

    std::shared_ptr<CWindowHandle::Target> m_target;
    CTimerTable m_timers;
    QTimer m_timerWake;
    std::map<int, QPointer<QWidget>> m_controls;
    DialogBaseUnits m_baseUnits;
    bool m_ended = false;
    bool m_inModal = false;
    bool m_modalToWindowSystem = true;
    QPointer<QEventLoop> m_modalLoop;
    bool m_ignoreEndKeys = false;
    int m_result = 0;
};

// The width a window needs for its whole title: window managers write it in
// a bold face of about the application's size, beside an icon and two or
// three title buttons.
int WholeTitleWidth(const QString &title);

// Shows the window and paints it on the screen at once: for windows shown
// just before the window thread blocks in a long step (the splash, the
// start-up progress). Waits up to kExposeWaitMs on the process clock for the
// window system to expose a newly mapped window. The events it runs may
// destroy the window (a modal box opened meanwhile runs the window's
// timers): it is then left alone.
constexpr uint32_t kExposeWaitMs = 1000;
constexpr int kExposeWakeMs = 20; // the wait looks at the clock this often
void PaintNow(QWidget *window);

} // namespace carddash::ui
