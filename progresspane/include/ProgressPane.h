// ProgressPane: a small modal progress window (a one-line message above an
// animated bar) that runs a caller's work function on a worker thread.
// A flat C interface; texts are UTF-16 strings ending with a zero.
//
// Calling order: ProgressDlg_Create, then ProgressDlg_Excute once;
// ProgressDlg_SetMessage, ProgressDlg_SetFont and ProgressDlg_MessageBox from
// within the work function (only then does the window exist);
// ProgressDlg_Destroy after ProgressDlg_Excute has returned.
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A font as the window system describes it; a font handle points at one.
// The description is copied when it is handed over, so the caller may free
// its own afterwards. An empty face name stands for the system's sans font;
// a size of 0 or less keeps the window's own size.
enum { PANE_FACESIZE = 32 };
typedef struct PaneFont {
    char16_t faceName[PANE_FACESIZE];
    int32_t pointSize;
    int32_t weight; // 400 normal, 700 bold
    int32_t italic; // non-zero: italic
} PaneFont;
typedef const PaneFont *HPANEFONT;

typedef void *HPROGRESSDLG;
typedef void (*ProgressWorkFunction)(void *argument);

// Null when the window system the environment names (DISPLAY,
// WAYLAND_DISPLAY, QT_QPA_PLATFORM) cannot be opened; without any, the
// window runs offscreen and asks its questions on the console.
HPROGRESSDLG ProgressDlg_Create(void);
void ProgressDlg_Destroy(HPROGRESSDLG handle);
void ProgressDlg_Excute(HPROGRESSDLG handle, ProgressWorkFunction work, void *argument);
// Message-box types and results are those of the platform's message boxes
// (MB_ICONWARNING 0x30, MB_ICONINFORMATION 0x40; IDOK 1, IDCANCEL 2, ...).
int ProgressDlg_MessageBox(HPROGRESSDLG handle, const char16_t *text, const char16_t *caption, unsigned style);
void ProgressDlg_SetFont(HPROGRESSDLG handle, HPANEFONT font);
void ProgressDlg_SetMessage(HPROGRESSDLG handle, const char16_t *text);
void Test(void);

#ifdef __cplusplus
}
#endif
