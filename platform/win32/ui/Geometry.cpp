/*
 * Converts form geometry from twips into window pixels and asks Windows for DPI and frame sizes.
 * Per-monitor functions are looked up at run time, and system-wide calls are used when they are
 * missing. ControlRect adds container offsets before converting, and FrameAround measures the
 * non-client edges around an empty client rectangle.
 */
#include "Geometry.h"

#include "Win32Handles.h"

namespace qm::win32 {

namespace {

// Per-monitor DPI calls exist from Windows 10 1607 on; older systems and
// Wine builds without them get the screen's DPI.
template <typename Fn>
Fn user32Function(const char* name)
{
    HMODULE user32 = GetModuleHandleA("user32.dll");
    // Null when the module or the export is absent, so each caller tests the pointer before
    // calling it.
    return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

int screenDpi()
{
    const WindowDc screen;
    // With no screen DC or a non-positive answer, the default 96 DPI is used.
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : USER_DEFAULT_SCREEN_DPI;
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

} // namespace

int WindowDpi(HWND window)
{
    // Looked up once per process, on first use.
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        // A zero answer, as for an invalid window, falls through to the screen's DPI.
        if (UINT dpi = getDpiForWindow(window))
            return static_cast<int>(dpi);
    }
    return screenDpi();
}

RECT ControlRect(const Form& form, const Control& control, int dpi)
{
    Twips g = control.Geometry();
    // Walk out through the containers; a name that is no control of the form
    // ends the walk, so a stray container name cannot loop.
    const Control* inner = &control;
    // The depth bound also ends a cycle of two or more containers naming each other.
    for (int depth = 0; depth < 16; ++depth) {
        const std::string& container = form.ContainerOf(*inner);
        if (container.empty())
            break;
        const Control* outer = nullptr;
        for (const Control* c : form.Controls())
            if (c->Name() == container)
                outer = c;
        if (!outer || outer == inner)
            break;
        g.left += outer->Geometry().left;
        g.top += outer->Geometry().top;
        inner = outer;
    }
    RECT r;
    r.left = TwipsToPixels(g.left, dpi);
    r.top = TwipsToPixels(g.top, dpi);
    // Width and height are converted apart from the position, so a control's pixel size does not
    // depend on where it sits.
    r.right = r.left + TwipsToPixels(g.width, dpi);
    r.bottom = r.top + TwipsToPixels(g.height, dpi);
    return r;
}

DWORD FrameWindowStyle(FrameStyle frame)
{
    switch (frame) {
    case FrameStyle::FixedSingle:
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    case FrameStyle::FixedSingleMinimize:
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case FrameStyle::Sizable:
        break;
    }
    // Sizable and any other value get the full overlapped-window style.
    return WS_OVERLAPPEDWINDOW;
}

RECT FrameAround(DWORD windowStyle, DWORD exStyle, bool hasMenu, int dpi)
{
    static const auto adjustForDpi = user32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, 0, 0};
    // Starting from an empty rectangle, the result holds only the frame's offsets; a failed
    // per-DPI call falls back to the system-DPI one.
    if (!(adjustForDpi && adjustForDpi(&r, windowStyle, hasMenu, exStyle, static_cast<UINT>(dpi))))
        AdjustWindowRectEx(&r, windowStyle, hasMenu, exStyle);
    return r;
}

} // namespace qm::win32
