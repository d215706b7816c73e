#include "WindowGeometry.h"

#include <cmath>

namespace qm {

int TwipsToPixels(int twips, double dotsPerInch)
{
    // Exact for whole densities: the product is a whole number well inside a
    // double's precision, and a quotient that is a half is represented exactly.
    return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

int FittingDpi(int dpi, int clientWidthTwips, int clientHeightTwips, int frameWidth, int frameHeight,
               const PixelRect& workArea)
{
    const int roomX = workArea.width() - frameWidth;
    const int roomY = workArea.height() - frameHeight;
    int d = dpi;
    while (d > 1 && (TwipsToPixels(clientWidthTwips, d) > roomX || TwipsToPixels(clientHeightTwips, d) > roomY))
        --d;
    return d;
}

PixelRect MovedOnto(const PixelRect& window, const PixelRect& area)
{
    const int w = window.width(), h = window.height();
    int x = window.left, y = window.top;
    if (x + w > area.right)
        x = area.right - w;
    if (x < area.left)
        x = area.left;
    if (y + h > area.bottom)
        y = area.bottom - h;
    if (y < area.top)
        y = area.top;
    return {x, y, x + w, y + h};
}

} // namespace qm
