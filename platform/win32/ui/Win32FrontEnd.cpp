/*
 * Provides the Windows front end. It owns one FormWindow per bound form, the session notice
 * window, the menu id table and the pop-up menu bindings, and it runs the message loop. bind and
 * unbind map forms to windows. released drops a window that is going away from both maps and
 * clears main_ and active_ when they pointed at it. The main form's window also carries the tray
 * icon, whose tip doubles as the flag that an icon is wanted; mainWindowMessage handles the tray
 * callback and the taskbar's restart.
 */
#include "Win32FrontEnd.h"

#include "Form1.h"
#include "FormWindow.h"
#include "MenuBinding.h"
#include "PrivateMessages.h"
#include "ResourceIds.h"
#include "SessionNoticeWindow.h"
#include "TrayIcon.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

namespace qm {

using win32::FormWindow;

namespace {

HICON programIcon(HINSTANCE instance, int size)
{
    // A build without the program's resources still gets an icon.
    auto icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(QM_IDI_PROGRAM), IMAGE_ICON, size, size, 0));
    if (!icon)
        icon = static_cast<HICON>(
            LoadImageA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION), IMAGE_ICON, size, size, LR_SHARED));
    return icon;
}

} // namespace

Win32FrontEnd::Win32FrontEnd(HINSTANCE instance, Win32Desktop& desktop)
    : instance_(instance), desktop_(desktop), menuIds_(std::make_unique<win32::MenuIds>())
{
    // Registers the standard and common control window classes before any form makes its controls.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    bigIcon_ = programIcon(instance, GetSystemMetrics(SM_CXICON));
    smallIcon_ = programIcon(instance, GetSystemMetrics(SM_CXSMICON));
    FormWindow::registerClass(instance, bigIcon_, smallIcon_);
    // The shell broadcasts this when its taskbar starts again; the icon must be added again.
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    notice_ = std::make_unique<win32::SessionNoticeWindow>(instance, bigIcon_, smallIcon_,
                                                           [this](HWND w, bool active) { activated(w, active); });
    // A failing event handler is reported in a message box through the desktop.
    failed = [this](const std::string& handler, const std::string& reason) {
        desktop_.messageBox(HandlerFailedMessage(handler, reason));
    };
}

Win32FrontEnd::~Win32FrontEnd() { closeAll(); }

// ---------------------------------------------------------------- forms

// The main window is the one form with a menu bar and the tray icon; it owns
// the message boxes.
void Win32FrontEnd::bind(Form& form)
{
    auto* mainForm = dynamic_cast<Form1*>(&form);
    // Only the main form has its menu bar bound to the window.
    auto window = std::make_unique<FormWindow>(*this, form, mainForm ? &mainForm->menuBar : nullptr);
    FormWindow* raw = window.get();
    // windows_ owns the window, while bound_ only looks it up by form, so a window can outlive its
    // binding until released runs.
    windows_[raw] = std::move(window);
    bound_[&form] = raw;
    if (mainForm) {
        mainForm_ = mainForm;
        main_ = raw->hwnd();
        desktop_.messageOwner = reinterpret_cast<NativeHandle>(main_);
    }
}

void Win32FrontEnd::unbind(Form& form)
{
    auto it = bound_.find(&form);
    if (it == bound_.end())
        return;
    FormWindow* window = it->second;
    bound_.erase(it);
    // The window stays in windows_ and keeps main_ until released runs for it.
    if (window->hwnd() == main_) {
        mainForm_ = nullptr;
        desktop_.messageOwner = 0;
    }
    window->unbind();
}

void Win32FrontEnd::released(FormWindow* window)
{
    for (auto it = bound_.begin(); it != bound_.end(); ++it)
        if (it->second == window) {
            bound_.erase(it);
            break;
        }
    // Checked before the erase below, which destroys the FormWindow whose hwnd is read here.
    if (window->hwnd() == active_)
        active_ = nullptr;
    if (window->hwnd() == main_) {
        main_ = nullptr;
        mainForm_ = nullptr;
        desktop_.messageOwner = 0;
    }
    windows_.erase(window);
}

SessionNoticeView& Win32FrontEnd::sessionNotice() { return *notice_; }
SecondTicker& Win32FrontEnd::secondTicker() { return *notice_; }

void Win32FrontEnd::closeAll()
{
    notice_->destroy();
    // Pointers are gathered first, so the loop does not walk windows_ itself while windows are
    // destroyed.
    std::vector<FormWindow*> left;
    for (auto& [raw, owned] : windows_)
        left.push_back(raw);
    for (FormWindow* w : left)
        w->destroyNow();
    bound_.clear();
    // The pop-up menus stop following their models too.
    popups_.clear();
}

void Win32FrontEnd::activated(HWND window, bool active)
{
    if (active)
        active_ = window;
    else if (active_ == window)
        active_ = nullptr;
}

// ---------------------------------------------------------------- menus

void Win32FrontEnd::menuCommand(int id)
{
    if (Menu* item = menuIds_->find(id))
        item->userClick();
}

void Win32FrontEnd::popupMenu(Menu& menu)
{
    if (!main_)
        return;
    // One binding per menu model, made on first use and kept, so later pop-ups reuse the same
    // native menu.
    auto& binding = popups_[&menu];
    if (!binding)
        binding = std::make_unique<win32::MenuBinding>(menu, win32::MenuBinding::Kind::Popup, *menuIds_);
    // The documented dance for a tray menu: our window must be in the
    // foreground or the menu stays open when the user clicks elsewhere, and a
    // message after it makes the next click work. The choice arrives as
    // WM_COMMAND, like the menu bar's.
    POINT at{};
    GetCursorPos(&at);
    SetForegroundWindow(main_);
    TrackPopupMenu(binding->handle(), TPM_RIGHTBUTTON, at.x, at.y, 0, main_, nullptr);
    PostMessageA(main_, WM_NULL, 0, 0);
}

// ---------------------------------------------------------------- tray icon

bool Win32FrontEnd::addTrayIcon(const std::string& tip)
{
    trayTip_ = tip;
    return addTrayIconAgain();
}

bool Win32FrontEnd::addTrayIconAgain()
{
    // An empty tip means no icon is wanted, so addTrayIcon with an empty tip adds nothing.
    if (!main_ || trayTip_.empty())
        return false;
    NOTIFYICONDATAA record = win32::TrayIconRecord(main_, trayIcon(), trayTip_);
    return sendTrayRecord(NIM_ADD, record) != FALSE;
}

BOOL Win32FrontEnd::sendTrayRecord(DWORD message, NOTIFYICONDATAA& record)
{
    // trayRecordSent sees each record before the shell does.
    if (trayRecordSent)
        trayRecordSent(message, record);
    return Shell_NotifyIconA(message, &record);
}

HICON Win32FrontEnd::trayIcon()
{
    HICON made = nullptr;
    // Variants are made once from the small icon and cached; if one cannot be made, the plain
    // small icon is shown.
    switch (trayPicture_) {
    case TrayPicture::Listening:
        return smallIcon_;
    case TrayPicture::NotListening:
        if (!greyIcon_)
            greyIcon_.reset(win32::GreyIcon(smallIcon_));
        made = greyIcon_.get();
        break;
    case TrayPicture::Hearing:
        if (!hearingIcon_)
            hearingIcon_.reset(win32::HearingIcon(smallIcon_));
        made = hearingIcon_.get();
        break;
    }
    return made ? made : smallIcon_;
}

void Win32FrontEnd::setTrayLook(const TrayLook& look)
{
    trayPicture_ = look.picture;
    // An icon not added yet, or removed for good, takes the look when added.
    if (!main_ || trayTip_.empty())
        return;
    trayTip_ = look.tip;
    NOTIFYICONDATAA record = win32::TrayIconRecord(main_, trayIcon(), trayTip_);
    sendTrayRecord(NIM_MODIFY, record);
}

void Win32FrontEnd::notify(const std::string& text)
{
    if (!main_ || trayTip_.empty())
        return;
    NOTIFYICONDATAA record = win32::TrayBalloonRecord(main_, kAppTitle, text);
    sendTrayRecord(NIM_MODIFY, record);
}

void Win32FrontEnd::minimize(Form& form)
{
    if (form.hWnd)
        ShowWindow(reinterpret_cast<HWND>(form.hWnd), SW_MINIMIZE);
}

void Win32FrontEnd::removeTrayIcon()
{
    if (!main_)
        return;
    // NIM_DELETE finds the icon by window and id; the other fields only fill out the record.
    NOTIFYICONDATAA record = win32::TrayIconRecord(main_, smallIcon_, trayTip_);
    sendTrayRecord(NIM_DELETE, record);
    // Removed for good: a restarted taskbar does not get it back.
    trayTip_.clear();
}

bool Win32FrontEnd::mainWindowMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    // hook_ sees every main-window message first and may take it.
    if (hook_ && hook_(msg, wp, lp, result))
        return true;
    if (msg == win32::kTrayCallbackMessage) {
        result = 0;
        // Without a bound main form there is nobody to tell, but the message is still taken.
        if (!mainForm_)
            return true;
        switch (win32::DecodeTrayCallback(lp)) {
        case win32::TrayEvent::RightButtonUp:
            mainForm_->Tray_RightButtonUp();
            break;
        case win32::TrayEvent::LeftDoubleClick:
            mainForm_->Tray_LeftDoubleClick();
            break;
        case win32::TrayEvent::None:
            break;
        }
        return true;
    }
    // RegisterWindowMessageA returns 0 on failure, and 0 is WM_NULL, which popupMenu posts; this
    // check keeps that message from adding the icon again.
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
        addTrayIconAgain();
        result = 0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the loop

void Win32FrontEnd::quit() { PostQuitMessage(0); }

int Win32FrontEnd::run()
{
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; after an error msg holds no WM_QUIT, so run returns 1.
        if (got == 0 || got == -1)
            break;
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            // Tooltips only see mouse messages relayed to them, and this happens even when the
            // message is taken below.
            if (const FormWindow* form = FormWindow::of(msg.hwnd))
                form->relayToToolTips(msg);
        }
        // A message for the active form's window may be taken by that form before the dialog
        // manager sees it.
        if (FormWindow* form = FormWindow::of(msg.hwnd); form && form->hwnd() == active_ && form->takeKey(msg))
            continue;
        // Tab, the arrow keys and Enter move between the active form's controls.
        if (active_ && IsDialogMessageA(active_, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 1;
}

} // namespace qm
