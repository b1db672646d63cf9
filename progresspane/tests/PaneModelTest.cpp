// The bar image, its scrolling and the dialog layout.
#include "PaneModel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace progresspane;

namespace {

TEST(PaneModelTest, ImageWidthIsAMultipleOfFour)
{
    const std::pair<int, int> cases[] = {{400, 400}, {403, 400}, {401, 400}, {7, 4}, {3, 0}, {0, 0}, {-5, 0}};
    for (auto [client, image] : cases)
        EXPECT_EQ(BarImageWidth(client), image) << client;
}

TEST(PaneModelTest, FourGradientsMeetTheFiveColoursAndWrapSeamlessly)
{
    const int width = 400;
    std::vector<Rgb> columns = BarImageColumns(width);
    ASSERT_EQ(columns.size(), 400u);
    for (int segment = 0; segment < 4; ++segment)
        EXPECT_EQ(columns[static_cast<size_t>(segment * width / 4)], kBarColours[static_cast<size_t>(segment)])
            << segment;
    // Each channel moves steadily from one colour to the next: neighbours
    // differ by at most 2 within the image, and the last column leads back
    // into the first, since the image repeats.
    for (size_t x = 0; x < columns.size(); ++x) {
        const Rgb &a = columns[x];
        const Rgb &b = columns[(x + 1) % columns.size()];
        EXPECT_LE(std::abs(a.r - b.r), 2) << x;
        EXPECT_LE(std::abs(a.g - b.g), 2) << x;
        EXPECT_LE(std::abs(a.b - b.b), 2) << x;
    }
    // Halfway through the third gradient: between (5F,55,AF) and (AF,AF,F5).
    EXPECT_EQ(columns[250], (Rgb{0x87, 0x82, 0xD2}));

    EXPECT_TRUE(BarImageColumns(3).empty());
    EXPECT_EQ(BarImageColumns(4), (std::vector<Rgb>{kBarColours[0], kBarColours[1], kBarColours[2], kBarColours[3]}));
}

TEST(PaneModelTest, ScrollStepsByFiveAndWrapsRoundTheImage)
{
    CBarScroll scroll;
    EXPECT_EQ(scroll.Layout(400), (std::array<BarCopy, 2>{BarCopy{0, 0, 400}, BarCopy{0, 400, 0}}));
    scroll.Step();
    scroll.Step();
    EXPECT_EQ(scroll.Offset(), 10);
    EXPECT_EQ(scroll.Layout(400), (std::array<BarCopy, 2>{BarCopy{10, 0, 390}, BarCopy{0, 390, 10}}));

    // 80 steps reach the image width: the offset starts again from the left.
    for (int i = 2; i < 80; ++i)
        scroll.Step();
    EXPECT_EQ(scroll.Offset(), 400);
    EXPECT_EQ(scroll.Layout(400), (std::array<BarCopy, 2>{BarCopy{0, 0, 400}, BarCopy{0, 400, 0}}));
    EXPECT_EQ(scroll.Offset(), 0);

    // A width that 5 does not divide: the wrap keeps the picture's position
    // (offset W + d shows as offset d).
    CBarScroll odd;
    for (int i = 0; i < 81; ++i)
        odd.Step(); // 405
    EXPECT_EQ(odd.Layout(404)[0], (BarCopy{1, 0, 403}));
    EXPECT_EQ(odd.Offset(), 1);

    CBarScroll tiny;
    tiny.Step();
    EXPECT_EQ(tiny.Layout(0)[0].width, 0);
}

TEST(PaneModelTest, TemplateLayoutInPixels)
{
    // Base units of a font whose 52 letters measure 364 pixels and whose line is 15 high.
    DialogBaseUnits units = BaseUnitsFromFont(364, 15);
    EXPECT_EQ(units.x, 7);
    EXPECT_EQ(units.y, 15);
    EXPECT_EQ(DialogUnitsToPixels(4, 2, 230, 13, units), (PixelRect{7, 3, 402, 24}));

    PaneLayout layout = ComputePaneLayout(units);
    EXPECT_EQ(layout.width, 416);
    EXPECT_EQ(layout.height, 73);
    EXPECT_EQ(layout.message, (PixelRect{7, 3, 402, 24}));
    // The bar: same left edge and width, 4 pixels below the message, 20 high.
    EXPECT_EQ(layout.bar, (PixelRect{7, 31, 402, 20}));
    EXPECT_LE(layout.bar.y + layout.bar.height, layout.height);
}

} // namespace
