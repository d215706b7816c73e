/*
 * Builds the NOTIFYICONDATAA records the front end passes to Shell_NotifyIconA, makes the grey and
 * hearing variants of the tray icon, and decodes the tray callback's lParam. Both icon variants go
 * through RepaintedIcon. It reads the colour bitmap as 32-bit top-down pixels, lets a painter
 * change them, and builds a new icon with the original mask.
 */
#include "TrayIcon.h"

#include "PrivateMessages.h"
#include "Win32Handles.h"

#include <cstring>
#include <vector>

namespace qm::win32 {

NOTIFYICONDATAA TrayIconRecord(HWND window, HICON icon, const std::string& tip)
{
    // The record is sized to the first layout, so the assert pins that size for each pointer
    // width.
    static_assert(NOTIFYICONDATAA_V1_SIZE == (sizeof(void*) == 4 ? 88 : 104),
                  "the first layout of NOTIFYICONDATAA is 88 bytes (104 with 64-bit handles)");
    NOTIFYICONDATAA record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = window;
    record.uID = kTrayIconId;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = kTrayCallbackMessage;
    record.hIcon = icon;
    constexpr size_t kTipBytes = 64;
    static_assert(sizeof record.szTip >= kTipBytes);
    // A tip of "abcde" leaves bytes 0 to 4 as text, byte 5 a NUL and bytes 6 to 63 blanks; a
    // 70-byte tip keeps only its first 63 bytes.
    std::memset(record.szTip, ' ', kTipBytes);
    const size_t n = tip.size() < kTipBytes - 1 ? tip.size() : kTipBytes - 1;
    std::memcpy(record.szTip, tip.data(), n);
    record.szTip[n] = '\0';
    return record;
}

namespace {

// A copy of the icon whose colour pixels (B, G, R, A, top-down rows) went
// through `paint`, mask and size kept.
template <typename Paint>
HICON RepaintedIcon(HICON icon, Paint paint)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return nullptr;
    // GetIconInfo hands over copies of the icon's two bitmaps.
    const OwnedBitmap colourOf(info.hbmColor), maskOf(info.hbmMask);
    HICON grey = nullptr;
    BITMAP bm{};
    if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = bm.bmWidth;
        bi.bmiHeader.biHeight = -bm.bmHeight; // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<BYTE> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
        const WindowDc screen;
        // GetDIBits converts the colour bitmap, whatever its own depth, to the 32-bit layout
        // described in bi.
        if (GetDIBits(screen.get(), info.hbmColor, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS)) {
            paint(pixels, bm.bmWidth, bm.bmHeight);
            void* bits = nullptr;
            const OwnedBitmap colour(CreateDIBSection(screen.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
            if (colour && bits) {
                std::memcpy(bits, pixels.data(), pixels.size());
                // The mask is the original's. CreateIconIndirect copies the bitmaps, so colour can
                // be deleted at the end of its scope.
                ICONINFO made = info;
                made.hbmColor = colour.get();
                grey = CreateIconIndirect(&made);
            }
        }
    }
    return grey;
}

} // namespace

HICON GreyIcon(HICON icon)
{
    return RepaintedIcon(icon, [](std::vector<BYTE>& pixels, int, int) {
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            // B, G, R, A; the alpha byte stays as it is.
            const BYTE g = static_cast<BYTE>((pixels[i] * 11 + pixels[i + 1] * 16 + pixels[i + 2] * 5) / 32);
            pixels[i] = pixels[i + 1] = pixels[i + 2] = g;
        }
    });
}

HICON HearingIcon(HICON icon)
{
    return RepaintedIcon(icon, [](std::vector<BYTE>& pixels, int width, int height) {
        // The square's side is 9/16 of the width. A 16-pixel icon gets 9 pixels, rows and columns
        // 7 to 15, with the outer one-pixel ring black.
        const int side = width * 9 / 16;
        for (int y = height - side; y < height; ++y)
            for (int x = width - side; x < width; ++x) {
                BYTE* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                const bool border = y == height - side || y == height - 1 || x == width - side || x == width - 1;
                p[0] = border ? 0 : 161;
                p[1] = border ? 0 : 83;
                p[2] = border ? 0 : 26;
                // The square is fully opaque, whatever the icon's alpha was there.
                p[3] = 255;
            }
    });
}

NOTIFYICONDATAA TrayBalloonRecord(HWND window, const std::string& title, const std::string& text)
{
    NOTIFYICONDATAA record;
    std::memset(&record, 0, sizeof record);
    record.cbSize = NOTIFYICONDATAA_V2_SIZE;
    record.hWnd = window;
    record.uID = kTrayIconId;
    record.uFlags = NIF_INFO;
    auto copy = [](char* field, size_t size, const std::string& from) {
        const size_t n = from.size() < size - 1 ? from.size() : size - 1;
        std::memcpy(field, from.data(), n);
        field[n] = '\0';
    };
    copy(record.szInfo, sizeof record.szInfo, text);
    copy(record.szInfoTitle, sizeof record.szInfoTitle, title);
    // uTimeout is given in milliseconds.
    record.uTimeout = 10000;
    record.dwInfoFlags = NIIF_WARNING;
    return record;
}

TrayEvent DecodeTrayCallback(LPARAM lParam)
{
    // The first record layout puts the mouse message in the whole lParam.
    switch (static_cast<UINT>(lParam)) {
    case WM_RBUTTONUP:
        return TrayEvent::RightButtonUp;
    case WM_LBUTTONDBLCLK:
        return TrayEvent::LeftDoubleClick;
    default:
        return TrayEvent::None;
    }
}

} // namespace qm::win32
