// The numbers of the progress window: its handle tag, control and timer
// identifiers, periods and the dialog template's geometry in dialog units.
#pragma once

#include <cstdint>

namespace progresspane {

constexpr uint32_t kHandleTag = 6901;

// Dialog template 3000: a popup without caption bar, 238 x 39 dialog units,
// font "MS Shell Dlg" 9, one centred static text 3000 at 4,2 sized 230 x 13.
constexpr int kDialogTemplateId = 3000;
constexpr int kDialogWidthDlu = 238;
constexpr int kDialogHeightDlu = 39;
constexpr int kDialogFontPoints = 9;
constexpr int kMessageControlId = 3000;
constexpr int kMessageXDlu = 4;
constexpr int kMessageYDlu = 2;
constexpr int kMessageWidthDlu = 230;
constexpr int kMessageHeightDlu = 13;

// The bar: child 1234, 4 pixels below the message, 20 pixels high.
constexpr int kBarControlId = 1234;
constexpr int kBarGapPixels = 4;
constexpr int kBarHeightPixels = 20;

// Timers: the dialog's closing timer and the bar's animation timer.
constexpr int kCloseTimerId = 123;
constexpr int kCloseTimerMs = 30;
constexpr int kBarTimerId = 1001;
constexpr int kBarTimerMs = 50;
constexpr int kBarStepPixels = 5;

// OK and Cancel end the dialog only when the worker ends within this wait.
constexpr uint32_t kWorkerEndWaitMs = 10;

// Message-box result for a handle without the tag.
constexpr int kForeignHandleResult = 1;

} // namespace progresspane
