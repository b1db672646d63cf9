// What the progress window shows, computed without a window: the bar's
// four-gradient image, its scrolling, and the template's layout in pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace progresspane {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};

// The five colours at x = 0, W/4, W/2, 3W/4 and W; the first and last are
// equal, so the image repeats without a seam.
inline constexpr std::array<Rgb, 5> kBarColours{{
    {0xAF, 0x85, 0x55},
    {0x55, 0xAF, 0x55},
    {0x5F, 0x55, 0xAF},
    {0xAF, 0xAF, 0xF5},
    {0xAF, 0x85, 0x55},
}};

// The image width for a client width: reduced to a multiple of 4.
int BarImageWidth(int clientWidth);

// The colour of each column of the bar image (every row is the same): four
// horizontal gradients of W/4 columns each, each from its left colour to
// the next.
std::vector<Rgb> BarImageColumns(int imageWidth);

// One copy of the image onto the bar.
struct BarCopy {
    int destX;
    int sourceX;
    int width;
    bool operator==(const BarCopy &) const = default;
};

// The scroll offset of the bar: each animation step adds 5 pixels; drawing
// wraps it round and splits the image into two copies.
class CBarScroll {
public:
    void Step();
    int Offset() const { return m_offset; }
    // Wraps the offset (at W or beyond it becomes offset modulo W/4) and
    // returns the copies: the image's left part to x = offset, its right
    // part to x = 0.
    std::array<BarCopy, 2> Layout(int imageWidth);

private:
    int m_offset = 0;
};

// A rectangle in pixels.
struct PixelRect {
    int x, y, width, height;
    bool operator==(const PixelRect &) const = default;
};

// Dialog base units of a font: the average width of the Latin letters and the
// line height, as the window system measures them.
struct DialogBaseUnits {
    int x;
    int y;
};
DialogBaseUnits BaseUnitsFromFont(int widthOf52Letters, int lineHeight);
PixelRect DialogUnitsToPixels(int x, int y, int width, int height, DialogBaseUnits units);

struct PaneLayout {
    int width, height; // the dialog
    PixelRect message; // control 3000
    PixelRect bar;     // child 1234
};
PaneLayout ComputePaneLayout(DialogBaseUnits units);

} // namespace progresspane
