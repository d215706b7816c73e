/*
 * Shows the session-end notice as a lazily created topmost window with a large text line, a fixed
 * hint, Cancel and Now buttons, and a one-second timer on the same window. showNotice and
 * startTicking create the window on first use. proc routes messages to handle only once the
 * window's handle is stored in hwnd_. handle turns button commands, Enter, Escape and closing into
 * the nowPressed and cancelPressed callbacks. activated_ hears of each activation change, and
 * destroy removes the window, timer and fonts so that a later notice starts fresh.
 */
#include "SessionNoticeWindow.h"

#include "Geometry.h"

namespace qm::win32 {

namespace {

constexpr UINT_PTR kSecondTimer = 1;

// The notice's size and spacing at 96 DPI, in pixels.
constexpr int kWidth = 340, kMargin = 12, kTextHeight = 28, kHintHeight = 18, kButtonWidth = 80, kButtonHeight = 26,
              kGap = 8;

// At 144 DPI a 12-pixel margin becomes 18.
int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

} // namespace

SessionNoticeWindow::SessionNoticeWindow(HINSTANCE instance, HICON bigIcon, HICON smallIcon,
                                         std::function<void(HWND, bool)> activated)
    : instance_(instance), bigIcon_(bigIcon), smallIcon_(smallIcon), activated_(std::move(activated))
{}

SessionNoticeWindow::~SessionNoticeWindow() { destroy(); }

void SessionNoticeWindow::destroy()
{
    stopTicking();
    if (hwnd_) {
        if (activated_)
            activated_(hwnd_, false);
        // hwnd_ is cleared before DestroyWindow, so proc no longer matches this window and the
        // destruction messages go to DefWindowProcA rather than handle.
        HWND gone = hwnd_;
        hwnd_ = nullptr;
        DestroyWindow(gone);
    }
    font_.reset();
    bigFont_.reset();
}

void SessionNoticeWindow::make()
{
    // The class is registered once per process, with the first window's icons; if registration
    // fails, the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &SessionNoticeWindow::proc;
        wc.hInstance = instance_;
        wc.hIcon = bigIcon_;
        wc.hIconSm = smallIcon_;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClassName;
        registered = RegisterClassExA(&wc) != 0;
    }
    // Topmost, on the task bar, no minimise or maximise: one thing to answer.
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName, "",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100, nullptr, nullptr, instance_, this);
    if (!hwnd_)
        return;
    const int dpi = WindowDpi(hwnd_);
    // A negative height asks for the character height in pixels: at 96 DPI, 9 points is 12 pixels
    // and 13 points is 17.
    font_.reset(CreateFontA(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            "MS Shell Dlg"));
    bigFont_.reset(CreateFontA(-MulDiv(13, dpi, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               "MS Shell Dlg"));
    auto child = [this](const char* cls, const char* text, DWORD style, int id, HFONT font) {
        // Children start at 10 by 10 and layout gives them their real places; the statics get id
        // -1 because they send no commands.
        HWND w = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return w;
    };
    text_ = child("STATIC", "", SS_LEFT | SS_NOPREFIX, -1, bigFont_.get());
    hint_ = child("STATIC", "Programs with unsaved work are asked first.", SS_LEFT | SS_NOPREFIX, -1, font_.get());
    cancel_ = child("BUTTON", "Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDCANCEL, font_.get());
    now_ = child("BUTTON", "Now", BS_PUSHBUTTON | WS_TABSTOP, kNowId, font_.get());
    layout();
}

// The window in the middle of the work area, its controls from the top down.
void SessionNoticeWindow::layout()
{
    const int dpi = WindowDpi(hwnd_);
    const int m = scaled(kMargin, dpi), w = scaled(kWidth, dpi);
    int y = m;
    // At 96 DPI the text spans y 12 to 40 and the hint 40 to 58. The buttons sit at y 66, with Now
    // at x 248 and Cancel at 160, giving a client area of 340 by 104.
    MoveWindow(text_, m, y, w - 2 * m, scaled(kTextHeight, dpi), FALSE);
    y += scaled(kTextHeight, dpi);
    MoveWindow(hint_, m, y, w - 2 * m, scaled(kHintHeight, dpi), FALSE);
    y += scaled(kHintHeight, dpi) + scaled(kGap, dpi);
    const int bw = scaled(kButtonWidth, dpi), bh = scaled(kButtonHeight, dpi);
    MoveWindow(now_, w - m - bw, y, bw, bh, FALSE);
    MoveWindow(cancel_, w - m - 2 * bw - scaled(kGap, dpi), y, bw, bh, FALSE);
    y += bh + m;

    // The client rectangle is grown to the outer frame, taking in the caption and border, before
    // the window is centred.
    RECT frame{0, 0, w, y};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_EXSTYLE)));
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    SetWindowPos(hwnd_, HWND_TOPMOST, work.left + (work.right - work.left - fw) / 2,
                 work.top + (work.bottom - work.top - fh) / 2, fw, fh, SWP_NOACTIVATE);
}

void SessionNoticeWindow::showNotice(const std::string& caption, const std::string& text)
{
    if (!hwnd_)
        make();
    if (!hwnd_)
        return;
    SetWindowTextA(hwnd_, caption.c_str());
    SetWindowTextA(text_, text.c_str());
    // A notice already on screen only gets its new text, so a countdown update does not pull the
    // focus back to Cancel.
    if (IsWindowVisible(hwnd_))
        return;
    // Each notice starts with Cancel as the default button and the focus.
    SendMessageA(now_, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    // Both styles are set because Tab or a click may have moved the default style onto Now during
    // an earlier notice.
    SendMessageA(cancel_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(hwnd_);
    SetFocus(cancel_);
}

void SessionNoticeWindow::closeNotice()
{
    if (hwnd_ && IsWindowVisible(hwnd_))
        ShowWindow(hwnd_, SW_HIDE);
}

void SessionNoticeWindow::startTicking(std::function<void()> tick)
{
    tick_ = std::move(tick);
    if (!hwnd_)
        make();
    // SetTimer with an id already in use resets that timer. ticking_ records whether a timer runs,
    // so stopTicking kills only a live one.
    ticking_ = hwnd_ && SetTimer(hwnd_, kSecondTimer, 1000, nullptr) != 0;
}

void SessionNoticeWindow::stopTicking()
{
    tick_ = nullptr;
    if (hwnd_ && ticking_)
        KillTimer(hwnd_, kSecondTimer);
    ticking_ = false;
}

void SessionNoticeWindow::pressed(int id)
{
    // Copies: the answer closes the notice and may replace these.
    if (id == kNowId) {
        if (auto now = nowPressed)
            now();
    } else if (auto cancel = cancelPressed) {
        cancel();
    }
}

LRESULT CALLBACK SessionNoticeWindow::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        // WM_NCCREATE is the first message that carries the pointer passed to CreateWindowExA.
        auto* self = static_cast<SessionNoticeWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SessionNoticeWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && self->hwnd_ == hwnd)
        return self->handle(msg, wp, lp);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT SessionNoticeWindow::handle(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        // Enter on a button that is not the default comes as IDOK: it means
        // the button that has the focus.
        if (id == IDOK)
            pressed(GetFocus() == now_ ? kNowId : IDCANCEL);
        else if (id == IDCANCEL || id == kNowId)
            pressed(id);
        return 0;
    }
    case WM_TIMER:
        if (wp == kSecondTimer) {
            if (auto tick = tick_)
                tick();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing from the caption or with Alt+F4 answers Cancel; the window itself is not
        // destroyed here.
        pressed(IDCANCEL);
        return 0;
    case WM_ACTIVATE:
        if (activated_)
            activated_(hwnd_, LOWORD(wp) != WA_INACTIVE);
        // Returning 0 skips the default handling, which would restore the previous focus; instead
        // Cancel gets the focus unless Now already has it.
        if (LOWORD(wp) != WA_INACTIVE && GetFocus() != now_)
            SetFocus(cancel_);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

} // namespace qm::win32
