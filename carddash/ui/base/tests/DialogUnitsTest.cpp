// Dialog units to pixels, with the base units of the classic 8-point dialog
// font (6 x 13) and of a larger font.
#include "carddash/ui/DialogUnits.h"

#include <gtest/gtest.h>

using namespace carddash::ui;

TEST(DialogUnitsTest, BaseUnitsRoundTheAverageWidthAsTheDialogManager)
{
    // 52 letters 312 pixels wide: 12 per pair, (12 + 1) / 2 = 6.
    EXPECT_EQ(BaseUnitsFromMetrics(312, 13), (DialogBaseUnits{6, 13}));
    // 338 pixels: 13 per pair, (13 + 1) / 2 = 7.
    EXPECT_EQ(BaseUnitsFromMetrics(338, 16), (DialogBaseUnits{7, 16}));
    // A font that measures nothing still gives usable units.
    EXPECT_EQ(BaseUnitsFromMetrics(0, 0), (DialogBaseUnits{1, 1}));
}

TEST(DialogUnitsTest, TemplateRectanglesMapToPixels)
{
    struct Case {
        DluRect rect;
        DialogBaseUnits base;
        QRect pixels;
    } cases[] = {
        // The deletion confirmation (171 x 71) and its OK button.
        {{0, 0, 171, 71}, {6, 13}, QRect(0, 0, 257, 115)},
        {{44, 51, 40, 14}, {6, 13}, QRect(66, 83, 60, 23)},
        // The progress dialog (219 x 36) and its bar at 32,23 181 x 8.
        {{0, 0, 219, 36}, {6, 13}, QRect(0, 0, 329, 59)},
        {{32, 23, 181, 8}, {6, 13}, QRect(48, 37, 272, 13)},
        // Edges are rounded, not sizes: neighbours never overlap or gap.
        {{7, 7, 25, 25}, {7, 16}, QRect(12, 14, 44, 50)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MapDialogRect(c.rect, c.base), c.pixels)
            << c.rect.x << "," << c.rect.y << " " << c.rect.cx << "x" << c.rect.cy;
    }
}
