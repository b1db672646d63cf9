// Dialog units to pixels.
#include "carddash/ui/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

namespace carddash::ui {
namespace {

// a * b / c rounded half away from zero, as the system's MulDiv rounds.
int MulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so a large a * b cannot overflow. For example, 2 * 7 / 4 =
    // 3.5 gives 4, and -3 * 7 / 4 = -5.25 gives (-21 - 2) / 4 = -5.
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

} // namespace

DialogBaseUnits BaseUnitsFromMetrics(int alphabetWidth, int height)
{
    DialogBaseUnits units;
    // The width of 52 letters divided by 26 is twice the average letter width. Adding 1 and
    // halving rounds it, so 364 / 26 = 14 becomes (14 + 1) / 2 = 7.
    units.cx = (alphabetWidth / 26 + 1) / 2;
    units.cy = height;
    // A font with no width or height still gives 1 pixel per base unit.
    if (units.cx < 1) units.cx = 1;
    if (units.cy < 1) units.cy = 1;
    return units;
}

DialogBaseUnits BaseUnitsOf(const QFont &font)
{
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnitsFromMetrics(width, metrics.height());
}

int DluToPixelsX(int units, const DialogBaseUnits &base)
{
    // Four horizontal units per cx. With cx 7, 10 units give 70 / 4 = 17.5, rounded to 18.
    return MulDiv(units, base.cx, 4);
}

int DluToPixelsY(int units, const DialogBaseUnits &base)
{
    return MulDiv(units, base.cy, 8);
}

QRect MapDialogRect(const DluRect &rect, const DialogBaseUnits &base)
{
    // Edges are converted and then subtracted, so rectangles that touch in dialog units still
    // touch in pixels, with no rounding gap.
    int left = DluToPixelsX(rect.x, base);
    int top = DluToPixelsY(rect.y, base);
    int right = DluToPixelsX(rect.x + rect.cx, base);
    int bottom = DluToPixelsY(rect.y + rect.cy, base);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace carddash::ui
