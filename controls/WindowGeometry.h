#pragma once
// A form's window on the screen, in plain numbers that both desktops share:
// the models' twips become pixels at a density, a window too large for its
// screen is laid out at a lower density, and a window is moved onto the
// screen's work area. Each desktop converts its own rectangles to these.

namespace qm {

inline constexpr int kTwipsPerInch = 1440;

// A rectangle in pixels, right and bottom one past the last pixel.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

// Twips to pixels at a density in dots per inch, 15 twips a pixel at 96,
// rounded to the nearest pixel, halves away from zero, for either sign: a
// control may start left of its container (a negative left). The density
// need not be whole: a window shrunk to fit its screen uses a lower one.
int TwipsToPixels(int twips, double dotsPerInch);

// The density a form is laid out at on a screen of DPI: DPI itself, or, where
// the window would not fit the work area, the largest whole density below it
// at which a client area of these twips, with FRAMEWIDTH and FRAMEHEIGHT
// pixels of frame, title and menu bar around it, fits. Never below 1.
int FittingDpi(int dpi, int clientWidthTwips, int clientHeightTwips, int frameWidth, int frameHeight,
               const PixelRect& workArea);

// A window rectangle, frame and all, moved onto an area the least way: wholly
// inside where it fits, else with its left and top edges on the area's, so
// that the title bar and its close box can be reached.
PixelRect MovedOnto(const PixelRect& window, const PixelRect& area);

} // namespace qm
