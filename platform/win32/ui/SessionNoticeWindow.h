#pragma once
// The notice before a session ends, on Windows: a small topmost window with
// the countdown, Cancel and Now, and the one-second timer. Cancel has the
// focus and is the default button, so an Enter typed into it by chance sends
// nothing; Tab moves to Now; Escape and closing the window cancel.
#include "SessionCountdown.h"
#include "Win32Handles.h"

#include <windows.h>

#include <functional>
#include <string>

namespace qm::win32 {

class SessionNoticeWindow : public SessionNoticeView, public SecondTicker {
public:
    // `activated` tells the front end's message loop which window takes the
    // dialog keys (Tab, Enter, Escape).
    SessionNoticeWindow(HINSTANCE instance, HICON bigIcon, HICON smallIcon,
                        std::function<void(HWND, bool active)> activated);
    ~SessionNoticeWindow() override;
    SessionNoticeWindow(const SessionNoticeWindow&) = delete;
    SessionNoticeWindow& operator=(const SessionNoticeWindow&) = delete;

    void showNotice(const std::string& caption, const std::string& text) override;
    void closeNotice() override;
    void startTicking(std::function<void()> tick) override;
    void stopTicking() override;

    // Destroys the window; a later notice makes a new one.
    void destroy();
    HWND hwnd() const { return hwnd_; }

    // The window class, which the tests find the notice by.
    static constexpr const char* kClassName = "QuillmereSessionNotice";
    static constexpr int kNowId = 100; // Cancel is IDCANCEL, which Escape sends

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void make();
    void layout();
    void pressed(int id);

    HINSTANCE instance_;
    HICON bigIcon_, smallIcon_;
    std::function<void(HWND, bool)> activated_;
    HWND hwnd_ = nullptr;
    HWND text_ = nullptr, hint_ = nullptr, cancel_ = nullptr, now_ = nullptr;
    OwnedFont font_, bigFont_;
    std::function<void()> tick_;
    bool ticking_ = false;
};

} // namespace qm::win32
