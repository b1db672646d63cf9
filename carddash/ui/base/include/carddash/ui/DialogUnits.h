// Dialog units: the dashboard's dialog templates give positions and sizes in
// units of the dialog font (a quarter of its average character width across,
// an eighth of its height down). These convert them to pixels.
#pragma once

#include <QRect>

class QFont;

namespace carddash::ui {

struct DialogBaseUnits {
    int cx = 6;  // average character width in pixels
    int cy = 13; // character height in pixels
    bool operator==(const DialogBaseUnits &) const = default;
};

// A rectangle of a template: left, top, width, height in dialog units.
struct DluRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// The base units from the font's metrics: the width of the 52 letters
// "A".."Z" "a".."z" and the character height. The average width is
// rounded as the dialog manager rounds it: (width / 26 + 1) / 2.
DialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int height);
// The same measured from a font.
DialogBaseUnits BaseUnitsOf(const QFont &font);

// Horizontal and vertical dialog units to pixels (rounded to nearest).
int DluToPixelsX(int units, const DialogBaseUnits &base);
int DluToPixelsY(int units, const DialogBaseUnits &base);
QRect MapDialogRect(const DluRect &rect, const DialogBaseUnits &base);

} // namespace carddash::ui
