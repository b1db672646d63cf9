// The main window's voice view (panel pair 3): the left panel with the
// phone screen that shows every call text, and the right panel with the
// dial pad's keys, the three-way button, the volume slider and the mute box.
// Both are thin: the keys go to CDialPadKeys, the volume and mute to
// CDialVolume, and the texts come from the main window's call display.
#pragma once

#include "carddash/ui/DialPadControl.h"
#include "carddash/ui/PanelBase.h"

#include <QWidget>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QKeyEvent;

namespace carddash::ui {

class CxSkinButton;

// The phone screen: its text broken into lines at the width (a
// double-byte character is never split), in normal or large bold type.
class CPhoneScreen : public QWidget {
public:
    explicit CPhoneScreen(QWidget *parent = nullptr);
    void SetText(const std::string &text);      // normal type
    void SetTextLarge(const std::string &text); // large type
    const std::string &Text() const { return m_text; }
    bool IsLarge() const { return m_large; }
    void SetBackColor(ColorRef color);
    // The lines as the screen draws them now.
    std::vector<std::string> Lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont ScreenFont() const;
    std::string m_text;
    bool m_large = false;
    QColor m_back, m_fore;
};

class CDlgLeftPanelDialUp : public CPanelBase {
public:
    explicit CDlgLeftPanelDialUp(QWidget *parent);
    // Any thread: keeps the text and posts it to the panel's thread.
    void ShowText(const std::string &text, bool large);
    // Without an R-UIM the dial pad stays: emergency numbers can be called.
    void ApplyLockState(int lockType, bool noRuimMode) override;
    CPhoneScreen *Screen() const { return m_screen; }

protected:
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CPhoneScreen *m_screen;
    std::mutex m_lock;
    std::string m_text; // guarded by m_lock
};

class CDlgRightPanelDialUp : public CPanelBase {
public:
    // refresh: the main window's dial screen after a key; askNumber: the
    // third party's number dialog (title, number); audio: where the volume
    // and the mute go.
    CDlgRightPanelDialUp(QWidget *parent, voice::CCallManager &calls, ICallAudioControl &audio,
                         std::function<void()> refresh,
                         std::function<bool(const std::string &, std::string &)> askNumber);

    // Without an R-UIM the dial pad stays: emergency numbers can be called.
    void ApplyLockState(int lockType, bool noRuimMode) override;
    // A key character, as a key button or the keyboard gives it.
    void OnKey(char key) { m_keys.OnKey(key); }
    // A key of the keyboard (the main window forwards its keys while the
    // dial pad is shown): true when the table knows it.
    bool HandleKey(const QKeyEvent &event);
    // The three-way button's mode (the button shows in every mode but 0).
    void SetThreeWayMode(int mode);
    int ThreeWayMode() const { return m_keys.Mode(); }
    void EnableMute(bool enable);
    CDialVolume &Volume() { return m_volume; }
    // The key button of a character ('0'..'9', '*', '#', 'D', 'C', 'H', 'R').
    CxSkinButton *KeyButton(char key) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LayoutControls();
    void OnButton(int id);

    std::function<void()> m_refresh;
    CDialPadKeys m_keys;
    CDialVolume m_volume;
    uint64_t m_downMs = 0, m_upMs = 0; // the last left-button press and release
    bool m_starFlag = false;
};

// Maps a key event to the Windows virtual key of the keyboard table and the
// Shift state; 0 for keys outside the table's alphabet.
int VirtualKeyOf(const QKeyEvent &event, bool &shift);

} // namespace carddash::ui
