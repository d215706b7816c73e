#pragma once
// From the models' twips to a window's pixels. A form is laid out at the DPI
// of the monitor its window is on, and again when it moves to another one.
// The arithmetic is the shared WindowGeometry's; this adds what asks Windows.
#include "Control.h"
#include "Form.h"
#include "WindowGeometry.h"

#include <windows.h>

namespace qm::win32 {

inline PixelRect PixelRectOf(const RECT& r)
{
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)};
}
inline RECT RectOf(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The DPI a window is drawn at: the window's own where the system tracks it
// per monitor, otherwise the screen's.
int WindowDpi(HWND window);

// A control's rectangle in its form's client area, in pixels: its container
// frames' offsets added up, as the form nests them.
RECT ControlRect(const Form& form, const Control& control, int dpi);

// The window styles for a form's frame.
DWORD FrameWindowStyle(FrameStyle frame);

// How far a window reaches beyond its client area on each side: frame,
// caption and menu bar at that DPI. Left and top are negative.
RECT FrameAround(DWORD windowStyle, DWORD exStyle, bool hasMenu, int dpi);

} // namespace qm::win32
