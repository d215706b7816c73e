// The window geometry both desktops share: twips to pixels, the density a
// form too large for its screen is laid out at, and a window moved onto the
// work area. One table of cases, run by the Linux unit tests and, built with
// the Windows toolchain, by the Wine core tests; each desktop's front-end
// tests check only that its windows use it.
#include "WindowGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qm {
std::ostream& operator<<(std::ostream& out, const PixelRect& r)
{
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
} // namespace qm

using qm::PixelRect;

TEST(WindowGeometry, TwipsBecomePixelsRoundedHalvesAwayFromZero)
{
    struct Case {
        int twips;
        double dpi;
        int pixels;
    } cases[] = {
        {1440, 96, 96},    {15, 96, 1},    {9825, 96, 655}, {9825, 120, 819}, {9825, 144, 983},
        {1440, 120, 120},  {315, 144, 32}, {7, 96, 0},      {8, 96, 1},       {0, 192, 0},
        {-360, 96, -24},   {-8, 96, -1},   {15, 48, 1},     {-15, 48, -1}, // halves, either sign
        {9825, 91.5, 624}, // a density shrunk to fit is not cut to a whole one (621)
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " DPI";
}

// A window too large for the work area at the screen's density is laid out
// at the largest density at which it fits; one that fits keeps the screen's.
TEST(WindowGeometry, AFormIsLaidOutAtTheLargestDpiThatFits)
{
    const PixelRect screen{0, 0, 1366, 768};
    struct Case {
        int dpi, widthTwips, heightTwips, frameWidth, frameHeight;
        PixelRect area;
        int fitting;
    } cases[] = {
        {96, 5115, 5820, 6, 25, screen, 96},                 // 341 x 388
        {192, 9825, 2055, 6, 25, screen, 192},               // 1310 x 274
        {192, 5115, 5820, 6, 25, screen, 183},               // 742 tall fits 768 - 25; at 184 DPI, 744 does not
        {192, 5115, 5820, 6, 25, {1366, 0, 2732, 768}, 183}, // the same on a second screen to the right
        {144, 5115, 5820, 6, 25, {0, 0, 1024, 600}, 142},    // 574 fits 575; at 143 DPI, 578 does not
        {96, 90000, 2000, 6, 25, screen, 21},                // limited by the width
        {192, 9825, 2055, 8, 49, {0, 0, 683, 384}, 99},      // a menu bar in the frame; 675 wide at 99, 682 at 100
        {96, 90000, 90000, 6, 25, {0, 0, 4, 4}, 1},          // never below 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::FittingDpi(c.dpi, c.widthTwips, c.heightTwips, c.frameWidth, c.frameHeight, c.area), c.fitting)
            << c.widthTwips << " x " << c.heightTwips << " twips at " << c.dpi << " DPI in " << c.area;
}

TEST(WindowGeometry, AWindowMovesOntoTheWorkAreaTheLeastWay)
{
    const PixelRect area{0, 0, 1366, 738};
    struct Case {
        const char* what;
        PixelRect window, moved;
    } cases[] = {
        {"inside stays", {312, 265, 655, 674}, {312, 265, 655, 674}},
        {"off the bottom moves up", {468, 400, 982, 1000}, {468, 138, 982, 738}},
        {"off the right moves left", {1000, 10, 1585, 210}, {781, 10, 1366, 210}},
        {"off the right and the bottom", {1200, 600, 1500, 900}, {1066, 438, 1366, 738}},
        {"off the top left moves in", {-30, -5, 70, 95}, {0, 0, 100, 100}},
        {"taller than the area keeps its title bar on screen", {100, 50, 400, 950}, {100, 0, 400, 900}},
        {"wider than the area keeps its left edge on screen", {200, 0, 1700, 100}, {0, 0, 1500, 100}},
        {"larger both ways keeps its top left corner", {300, 0, 1900, 900}, {0, 0, 1600, 900}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::MovedOnto(c.window, area), c.moved) << c.what;

    // A work area below a panel, on a second screen: its own edges count.
    const PixelRect below{1366, 30, 2732, 768};
    EXPECT_EQ(qm::MovedOnto({1300, 0, 1500, 100}, below), (PixelRect{1366, 30, 1566, 130}));
    EXPECT_EQ(qm::MovedOnto({2700, 700, 2800, 800}, below), (PixelRect{2632, 668, 2732, 768}));
}
