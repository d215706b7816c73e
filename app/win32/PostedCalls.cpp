#include "PostedCalls.h"

#include "EventLog.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace qm {

namespace {

constexpr UINT kRunCall = WM_APP + 1; // lParam: a std::function<void()> to run and delete
constexpr const char* kWindowClass = "QuillmerePostedCalls";

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != kRunCall)
        return DefWindowProcA(hwnd, msg, wp, lp);
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lp));
    // An exception cannot cross the message loop. The engine tells its own
    // failures; one that still gets here is at least in the --verbose log.
    try {
        (*call)();
    } catch (const std::exception& e) {
        logEvent(std::string("a call for the window's thread failed: ") + e.what());
    }
    return 0;
}

} // namespace

PostedCalls::PostedCalls()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window_)
        throw std::runtime_error("the window for the speech engine's calls cannot be made");
}

PostedCalls::~PostedCalls()
{
    MSG msg;
    while (PeekMessageA(&msg, window_, kRunCall, kRunCall, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(msg.lParam);
    DestroyWindow(window_);
}

void PostedCalls::post(std::function<void()> call) const
{
    auto* held = new std::function<void()>(std::move(call));
    if (!PostMessageA(window_, kRunCall, 0, reinterpret_cast<LPARAM>(held)))
        delete held;
}

} // namespace qm
