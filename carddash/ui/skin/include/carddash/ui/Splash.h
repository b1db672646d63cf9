// CSplashWnd: the start-up picture ("Splash.bmp" of the skin), shown
// centred for 750 ms from when the event loop runs, then gone.
#pragma once

#include "carddash/ui/SkinStore.h"
#include "carddash/ui/WindowBase.h"

namespace carddash::ui {

class CSplashWnd : public CDialogBase {
public:
    static void EnableSplash(bool enable);
    // Creates and paints the splash over the main window unless splash is
    // disabled, one is shown, or the picture is missing.
    static void ShowSplash(QWidget *mainWindow);
    // Destroys the splash and repaints the main window.
    static void HideSplash();
    // The splash shown, or null.
    static CSplashWnd *Current();

    const CMyBitmap &Picture() const { return m_picture; }

protected:
    void OnTimer(unsigned id) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit CSplashWnd(QWidget *mainWindow);
    CMyBitmap m_picture;
    QPointer<QWidget> m_mainWindow;
};

} // namespace carddash::ui
