// Where the main window's controls sit in its template (102, 387 x 263
// dialog units). The background picture (129) is drawn for these places:
// the title band behind the caption buttons, the dark toolbar behind the
// big buttons, the status well behind the signal, network, message and lock
// pictures and the clock, white cards behind the two panel areas and the
// dock of the view buttons. The background is stretched over the window,
// so these rectangles meet their drawn places whatever the dialog font.
//
// Picture sizes (pixels) the places are made for are given beside them.
#pragma once

#include "carddash/ui/DialogUnits.h"

namespace carddash::ui::main_layout {

constexpr DluRect kWindow{0, 0, 387, 263};

// The title band with the product name; the caption buttons (19 x 19,
// pictures 139/140 and 142/144, at their own size) sit on it.
constexpr DluRect kTitleBand{0, 0, 387, 15};
constexpr DluRect kMinimise{357, 2, 11, 10};
constexpr DluRect kClose{371, 2, 11, 10};

// The toolbar: the voice button (1002) keeps this place and takes 60 x 53
// pixels; connect (1014), settings (1008) and help (1009) follow to its
// right, 80 pixels apart, as the window lays them out.
constexpr DluRect kToolbar{0, 15, 387, 38};
constexpr DluRect kVoiceButton{8, 18, 34, 28};
constexpr int kToolbarButtonWidth = 60, kToolbarButtonHeight = 53, kToolbarButtonPitch = 80;

// The status well at the right of the toolbar and what it holds.
constexpr DluRect kStatusWell{188, 20, 193, 26};
constexpr DluRect kSignal{193, 25, 23, 15};      // 1105..1110 and no service: 40 x 26
constexpr DluRect kNetworkType{218, 27, 30, 11}; // three pictures, 52 x 20
constexpr DluRect kNewMessage{251, 27, 15, 11};  // 26 x 20
constexpr DluRect kVoiceMail{267, 27, 15, 11};   // 26 x 20
constexpr DluRect kLock{283, 27, 11, 11};        // 20 x 20
// The clock button (1099) before its first update moves it 24 pixels left;
// its face (177, 136 x 24) is drawn at its own size from the left edge and
// the button writes the time on it in the button text colour.
constexpr DluRect kClock{311, 26, 64, 13};

// The panel areas (controls 1017 and 1013) on their white cards.
constexpr DluRect kLeftArea{8, 58, 126, 137};
constexpr DluRect kRightArea{141, 58, 202, 168};

// The dock of view buttons at the right edge, top to bottom: connection
// records (1001), call records (1003), write message (1004), read message
// (1005), phonebook (1006); pictures 60 x 56, stretched to the buttons.
constexpr DluRect kDockButton[5] = {
    {349, 58, 32, 30}, {349, 92, 32, 30}, {349, 126, 32, 30}, {349, 160, 32, 30}, {349, 194, 32, 30},
};

// The portal buttons (1000 while not connected, 1007 while connected) in
// one place under the left area, at their own size (60 x 56).
constexpr DluRect kPortal{8, 202, 34, 30};

} // namespace carddash::ui::main_layout
