// The bar image, its scrolling and the dialog layout.
#include "PaneModel.h"

#include "PaneConstants.h"

#include <cstddef>

namespace progresspane {

int BarImageWidth(int clientWidth)
{
    // A client width is cut down to the multiple of 4 at or below it, so 403 gives 400; zero or
    // negative widths give 0.
    return clientWidth <= 0 ? 0 : clientWidth - clientWidth % 4;
}

std::vector<Rgb> BarImageColumns(int imageWidth)
{
    std::vector<Rgb> columns;
    // Each of the four gradients is W/4 columns wide, so a width under 4 yields no columns and the
    // vector has 4*(W/4) entries.
    const int part = imageWidth / 4;
    if (part <= 0) return columns;
    columns.reserve(static_cast<std::size_t>(imageWidth));
    auto blend = [part](uint8_t from, uint8_t to, int x) {
        // Linear blend with truncating integer division; x runs 0 to part-1, so a segment never
        // reaches its right colour, which instead starts the next segment (W=400, x=50 in segment
        // 2: 0x5F + 80*50/100 = 0x87).
        return static_cast<uint8_t>(from + (static_cast<int>(to) - from) * x / part);
    };
    for (int segment = 0; segment < 4; ++segment) {
        const Rgb &from = kBarColours[static_cast<std::size_t>(segment)];
        const Rgb &to = kBarColours[static_cast<std::size_t>(segment) + 1];
        for (int x = 0; x < part; ++x)
            columns.push_back({blend(from.r, to.r, x), blend(from.g, to.g, x), blend(from.b, to.b, x)});
    }
    return columns;
}

void CBarScroll::Step()
{
    m_offset += kBarStepPixels;
}

std::array<BarCopy, 2> CBarScroll::Layout(int imageWidth)
{
    // Widths under 4 return two empty copies, which also keeps the W/4 modulo below from dividing
    // by zero.
    if (imageWidth < 4) return {BarCopy{0, 0, 0}, BarCopy{0, 0, 0}};
    // Example: offset 405 on width 404 becomes 405 % 101 = 1; offset 400 on width 400 becomes 0.
    if (m_offset >= imageWidth) m_offset %= imageWidth / 4;
    // At offset 0 the second copy has width 0.
    return {BarCopy{m_offset, 0, imageWidth - m_offset}, BarCopy{0, imageWidth - m_offset, m_offset}};
}

DialogBaseUnits BaseUnitsFromFont(int widthOf52Letters, int lineHeight)
{
    // Half the 52-letter width rounded to nearest: (364/26 + 1)/2 = 7.
    return {(widthOf52Letters / 26 + 1) / 2, lineHeight};
}

PixelRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits units)
{
    // One horizontal dialog unit is a quarter of base x and one vertical unit an eighth of base y,
    // truncated: 230*7/4 = 402 and 13*15/8 = 24.
    auto horizontal = [&](int value) { return value * units.x / 4; };
    auto vertical = [&](int value) { return value * units.y / 8; };
    return {horizontal(x), vertical(y), horizontal(width), vertical(height)};
}

PaneLayout ComputePaneLayout(DialogBaseUnits units)
{
    PaneLayout layout{};
    PixelRect dialog = DialogUnitsToPixels(0, 0, kDialogWidthDlu, kDialogHeightDlu, units);
    layout.width = dialog.width;
    layout.height = dialog.height;
    layout.message = DialogUnitsToPixels(kMessageXDlu, kMessageYDlu, kMessageWidthDlu, kMessageHeightDlu, units);
    // With base units 7 and 15 the bar's top is 3 + 24 + 4 = 31.
    layout.bar = {layout.message.x, layout.message.y + layout.message.height + kBarGapPixels, layout.message.width,
                  kBarHeightPixels};
    return layout;
}

} // namespace progresspane
