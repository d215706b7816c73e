#include "FormWindow.h"

#include "Form2.h"
#include "Geometry.h"
#include "MenuBinding.h"
#include "PrivateMessages.h"
#include "TabOrder.h"
#include "TrayIcon.h"
#include "Win32FrontEnd.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace qm::win32 {

void FormWindow::registerClass(HINSTANCE instance, HICON big, HICON small)
{
    WNDCLASSEXA wc{};
    if (GetClassInfoExA(instance, kWindowClass, &wc))
        return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &FormWindow::procedure;
    wc.hInstance = instance;
    wc.hIcon = big;
    wc.hIconSm = small;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kWindowClass;
    RegisterClassExA(&wc);
}

FormWindow::FormWindow(Win32FrontEnd& frontEnd, Form& form, Menu* menuBar) : frontEnd_(frontEnd), form_(&form)
{
    if (menuBar)
        menu_ = std::make_unique<MenuBinding>(*menuBar, MenuBinding::Kind::Bar, frontEnd.menuIds(), [this] {
            if (hwnd_ && menu_) {
                if (GetMenu(hwnd_) != menu_->handle())
                    SetMenu(hwnd_, menu_->handle());
                DrawMenuBar(hwnd_);
            }
        });
    // Not WS_CLIPCHILDREN: a group box leaves its inside to its parent,
    // which must paint under it, or the frame shows black inside.
    style_ = FrameWindowStyle(form.Style().frame);
    // A form that stays on top is made so: its load asks again, but a hidden
    // window is not always moved into the topmost band when asked later.
    exStyle_ = form.Style().topmost ? WS_EX_TOPMOST : 0;
    // Made at the system's default place and size, then sized at the DPI of
    // the monitor it landed on.
    CreateWindowExA(exStyle_, kWindowClass, form.Caption().c_str(), style_, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, nullptr, menu_ ? menu_->handle() : nullptr, frontEnd.instance(), this);
    form.hWnd = reinterpret_cast<NativeHandle>(hwnd_);
    // The class has the icons too; set on the window, other programs can ask for them.
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(frontEnd.icon(true)));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(frontEnd.icon(false)));
    fitToMonitor(WindowDpi(hwnd_));
    makeFont();
    sizeWindow(form.Style().placement == Placement::Fixed);
    moveOntoWorkArea();
    createControls();
    createToolTips();
    form.setObserver([this](Change c, int) { modelChanged(c); });
    if (form.Visible())
        modelChanged(Change::Visible);
}

FormWindow::~FormWindow()
{
    detachModels();
    // The window destroyed its menu bar along with itself.
    if (menu_ && destroyed_)
        menu_->release();
}

// ---------------------------------------------------------------- routing

LRESULT CALLBACK FormWindow::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) {
        if (msg != WM_NCCREATE)
            return DefWindowProcA(hwnd, msg, wp, lp);
        self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    }
    ++self->depth_;
    LRESULT result = 0;
    try {
        result = self->route(msg, wp, lp);
    } catch (const std::exception& e) {
        // Nothing may unwind through the system's frames; the failure is
        // told with the handler's name and the program goes on.
        self->frontEnd_.failed(self->handlerName(msg, wp, lp), e.what());
    }
    if (--self->depth_ == 0) {
        if (self->destroyed_) {
            self->frontEnd_.released(self);
        } else if (self->destroyPending_) {
            self->destroyPending_ = false;
            // Last use of self: the destruction releases it.
            DestroyWindow(self->hwnd_);
        }
    }
    return result;
}

std::string FormWindow::handlerName(UINT msg, WPARAM wp, LPARAM lp) const
{
    const std::string form = form_ ? form_->Name() : std::string("a window");
    if (msg == WM_COMMAND) {
        const int id = LOWORD(wp);
        if (!lp) {
            if (Menu* item = frontEnd_.menuIds().find(id))
                return item->Name() + "_Click";
        } else if (ControlBinding* b = bindingById(id); b && b->model()) {
            // The notifications the bindings take: clicks and selections,
            // double clicks, and typing.
            const int code = HIWORD(wp);
            const char* event = code == EN_CHANGE || code == CBN_EDITCHANGE ? "Change"
                                : code == LBN_DBLCLK                        ? "DblClick"
                                                                            : "Click";
            return form + "." + b->model()->Name() + "_" + event;
        }
    }
    if (msg == WM_CLOSE)
        return form + ".QueryClose";
    if (msg == kTrayCallbackMessage) {
        switch (DecodeTrayCallback(lp)) {
        case TrayEvent::RightButtonUp:
            return form + ".Tray_RightButtonUp";
        case TrayEvent::LeftDoubleClick:
            return form + ".Tray_LeftDoubleClick";
        case TrayEvent::None:
            break;
        }
    }
    char message[32];
    std::snprintf(message, sizeof message, " (message 0x%04X)", msg);
    return form + message;
}

LRESULT FormWindow::route(UINT msg, WPARAM wp, LPARAM lp)
{
    if (hwnd_ == frontEnd_.mainWindow()) {
        LRESULT result = 0;
        if (frontEnd_.mainWindowMessage(msg, wp, lp, result))
            return result;
    }
    switch (msg) {
    case WM_COMMAND:
        onCommand(wp, lp);
        return 0;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_DRAWITEM:
        return onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    case WM_ACTIVATE:
        onActivate(wp);
        break;
    case WM_SETFOCUS:
        onSetFocus();
        return 0;
    case WM_TIMER:
        if (wp != kRedrawListsTimer)
            break;
        onRedrawLists();
        return 0;
    case kOptionsChangedMessage:
        refreshTabStops();
        return 0;
    case kDestroyFormMessage:
        onDestroyRequested();
        return 0;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_NCDESTROY:
        onNcDestroy();
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

// ---------------------------------------------------------------- handlers

void FormWindow::onCommand(WPARAM wp, LPARAM lp)
{
    const int id = LOWORD(wp);
    // Controls send their own window handle; menus and accelerators none.
    if (lp) {
        if (ControlBinding* b = bindingById(id))
            b->notified(HIWORD(wp));
        return;
    }
    if (form_)
        frontEnd_.menuCommand(id);
}

// The form decides what closing means: save and end, hide, or unload.
void FormWindow::onClose()
{
    if (form_)
        form_->userClose();
}

LRESULT FormWindow::onDrawItem(const DRAWITEMSTRUCT& item)
{
    ControlBinding* b = bindingById(static_cast<int>(item.CtlID));
    return b && b->draw(item) ? TRUE : FALSE;
}

void FormWindow::onActivate(WPARAM wp)
{
    const bool active = LOWORD(wp) != WA_INACTIVE;
    if (!active) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus))
            lastFocus_ = focus;
    }
    frontEnd_.activated(hwnd_, active);
}

// Activated, the window is given the focus; it hands it on to a control, as
// a dialog does, so that typing goes somewhere at once.
void FormWindow::onSetFocus()
{
    if (IsWindowVisible(hwnd_))
        focusInside();
}

void FormWindow::onRedrawLists()
{
    KillTimer(hwnd_, kRedrawListsTimer);
    for (auto& c : controls_)
        c->redrawAfterBurst();
}

void FormWindow::onDestroyRequested() { destroyPending_ = true; }

void FormWindow::onDpiChanged(int dpi, const RECT& suggested)
{
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    fitToMonitor(dpi);
    // The old font stays selected in the controls until they have the new one.
    const OwnedFont old = std::move(font_);
    makeFont();
    sizeWindow(false);
    moveOntoWorkArea();
    layoutControls();
}

void FormWindow::onNcDestroy()
{
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    destroyed_ = true;
}

// ---------------------------------------------------------------- the form's life

void FormWindow::unbind()
{
    detachModels();
    if (form_)
        form_->hWnd = 0;
    form_ = nullptr;
    // From inside one of this window's handlers, the window goes when that
    // handler returns; from anywhere else, when the message arrives.
    destroyPending_ = true;
    PostMessageA(hwnd_, kDestroyFormMessage, 0, 0);
}

void FormWindow::destroyNow()
{
    detachModels();
    form_ = nullptr;
    DestroyWindow(hwnd_);
}

void FormWindow::detachModels()
{
    for (auto& c : controls_)
        c->detach();
    if (menu_)
        menu_->detach();
    if (form_)
        form_->setObserver({});
}

void FormWindow::modelChanged(Change change)
{
    switch (change) {
    case Change::Visible:
        if (form_->Visible()) {
            // Opened, the window starts at its first control; brought to
            // the front while open, it keeps where the user was. It hands
            // the focus on as it is activated (onSetFocus).
            if (!IsWindowVisible(hwnd_))
                lastFocus_ = nullptr;
            if (!shownBefore_ && form_->Style().placement == Placement::CenterScreen)
                centreOnScreen();
            else if (!shownBefore_)
                moveOntoWorkArea();
            shownBefore_ = true;
            ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
            // Shown, or shown again, the window comes to the front of its
            // band: the activation alone leaves Wine's stacking as it was.
            BringWindowToTop(hwnd_);
        } else {
            ShowWindow(hwnd_, SW_HIDE);
        }
        break;
    case Change::Caption:
        SetWindowTextA(hwnd_, form_->Caption().c_str());
        break;
    case Change::Enabled:
        EnableWindow(hwnd_, form_->Enabled());
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- layout

void FormWindow::makeFont()
{
    // The dialog font at 8 points, which the twips geometry was drawn for.
    font_.reset(CreateFontA(-MulDiv(8, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            "MS Shell Dlg"));
}

namespace {

RECT workAreaOf(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

} // namespace

void FormWindow::fitToMonitor(int monitorDpi)
{
    monitorDpi_ = monitorDpi;
    const FormStyle& style = form_->Style();
    const RECT frame = FrameAround(style_, exStyle_, menu_ != nullptr, monitorDpi);
    dpi_ = FittingDpi(monitorDpi, style.clientWidth, style.clientHeight, frame.right - frame.left,
                      frame.bottom - frame.top, PixelRectOf(workAreaOf(hwnd_)));
}

void FormWindow::sizeWindow(bool move)
{
    const FormStyle& style = form_->Style();
    // The frame is the system's, at the monitor's DPI; the client area is
    // the form's, at the DPI it is laid out at.
    const RECT frame = FrameAround(style_, exStyle_, menu_ != nullptr, monitorDpi_);
    const int wantWidth = TwipsToPixels(style.clientWidth, dpi_);
    const int wantHeight = TwipsToPixels(style.clientHeight, dpi_);
    const POINT wantOrigin{TwipsToPixels(style.left, monitorDpi_), TwipsToPixels(style.top, monitorDpi_)};
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!move)
        flags |= SWP_NOMOVE;
    SetWindowPos(hwnd_, nullptr, wantOrigin.x + frame.left, wantOrigin.y + frame.top,
                 wantWidth + frame.right - frame.left, wantHeight + frame.bottom - frame.top, flags);
    // The frame the system drew may differ from the one it computed (a menu
    // bar that wraps onto a second line, metrics of another DPI): measure the
    // client area and correct the outer rectangle by the difference.
    RECT client{};
    GetClientRect(hwnd_, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    const int dw = wantWidth - client.right, dh = wantHeight - client.bottom;
    const int dx = move ? wantOrigin.x - origin.x : 0, dy = move ? wantOrigin.y - origin.y : 0;
    if (dw || dh || dx || dy) {
        RECT outer{};
        GetWindowRect(hwnd_, &outer);
        SetWindowPos(hwnd_, nullptr, outer.left + dx, outer.top + dy, outer.right - outer.left + dw,
                     outer.bottom - outer.top + dh, flags);
    }
}

void FormWindow::moveOntoWorkArea()
{
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    const RECT onto = RectOf(MovedOnto(PixelRectOf(outer), PixelRectOf(workAreaOf(hwnd_))));
    if (onto.left != outer.left || onto.top != outer.top)
        SetWindowPos(hwnd_, nullptr, onto.left, onto.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void FormWindow::centreOnScreen()
{
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    const RECT area = workAreaOf(hwnd_);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    const int x = area.left + (area.right - area.left - w) / 2;
    const int y = area.top + (area.bottom - area.top - h) / 2;
    const RECT onto = RectOf(MovedOnto({x, y, x + w, y + h}, PixelRectOf(area)));
    SetWindowPos(hwnd_, nullptr, onto.left, onto.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void FormWindow::createControls()
{
    // Windows take the tab order from their creation order; the order also
    // groups the option buttons and puts each label before the box it names.
    const LayoutContext layout{*form_, dpi_, font_.get()};
    int id = kFirstControlId;
    for (const Placed& p : CreationOrder(*form_)) {
        if (!p.control) {
            // Never shown and never a tab stop: only read, as the name of the box that follows.
            CreateWindowExA(0, "STATIC", p.unseenName.c_str(), WS_CHILD | SS_LEFT, 0, 0, 0, 0, hwnd_, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
            continue;
        }
        std::unique_ptr<ControlBinding> b = MakeBinding(*p.control);
        if (!b)
            continue;
        b->create(hwnd_, id++, layout, p.groupStart ? WS_GROUP : 0);
        if (dynamic_cast<OptionButton*>(p.control)) {
            if (p.groupStart || optionGroups_.empty())
                optionGroups_.emplace_back();
            optionGroups_.back().push_back(controls_.size());
        }
        if (p.raised)
            raisedLabels_.push_back(controls_.size());
        controls_.push_back(std::move(b));
    }
    refreshTabStops();
    clipOverlaps();
}

void FormWindow::clipOverlaps()
{
    const auto& reading = form_->Controls();
    auto readingIndex = [&](const Control* c) {
        return std::find(reading.begin(), reading.end(), c) - reading.begin();
    };
    for (size_t above = 0; above < controls_.size(); ++above) {
        const Control* top = controls_[above]->model();
        if (!top)
            continue;
        const bool raised = std::find(raisedLabels_.begin(), raisedLabels_.end(), above) != raisedLabels_.end();
        RECT own{};
        GetWindowRect(controls_[above]->hwnd(), &own);
        HRGN region = nullptr;
        for (size_t below = above + 1; below < controls_.size(); ++below) {
            const Control* under = controls_[below]->model();
            if (!under || !(readingIndex(under) > readingIndex(top) || (raised && TakesFocus(*under))))
                continue;
            RECT r{}, both{};
            GetWindowRect(controls_[below]->hwnd(), &r);
            if (!IntersectRect(&both, &own, &r))
                continue;
            if (!region)
                region = CreateRectRgn(0, 0, own.right - own.left, own.bottom - own.top);
            const OwnedRegion cut(
                CreateRectRgn(both.left - own.left, both.top - own.top, both.right - own.left, both.bottom - own.top));
            CombineRgn(region, region, cut.get(), RGN_DIFF);
        }
        // The window owns the region from here on; none gives it back its
        // whole rectangle (a new DPI may have ended an overlap).
        SetWindowRgn(controls_[above]->hwnd(), region, TRUE);
    }
}

void FormWindow::layoutControls()
{
    const LayoutContext layout{*form_, dpi_, font_.get()};
    for (auto& c : controls_)
        c->place(layout);
    clipOverlaps();
    if (toolTips_)
        SendMessageA(toolTips_, TTM_SETMAXTIPWIDTH, 0, TwipsToPixels(4500, dpi_));
}

void FormWindow::createToolTips()
{
    for (auto& c : controls_) {
        const std::string& tip = c->model()->ToolTipText();
        if (tip.empty())
            continue;
        if (!toolTips_) {
            toolTips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, frontEnd_.instance(), nullptr);
            // Long tips wrap instead of running off the screen.
            SendMessageA(toolTips_, TTM_SETMAXTIPWIDTH, 0, TwipsToPixels(4500, dpi_));
        }
        // The size of the record that both the old and the new common controls
        // take. No TTF_SUBCLASS: a subclassed list box pays for the tip on
        // every message, 32,767 LB_ADDSTRINGs included; the message loop
        // relays the pointer's messages instead (relayToToolTips).
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(c->hwnd());
        tool.lpszText = const_cast<char*>(tip.c_str());
        SendMessageA(toolTips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

FormWindow* FormWindow::of(HWND window)
{
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    char name[64] = {};
    if (!root || !GetClassNameA(root, name, sizeof name) || lstrcmpiA(name, kWindowClass) != 0)
        return nullptr;
    return reinterpret_cast<FormWindow*>(GetWindowLongPtrA(root, GWLP_USERDATA));
}

void FormWindow::relayToToolTips(const MSG& msg) const
{
    if (toolTips_ && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
        SendMessageA(toolTips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// ---------------------------------------------------------------- keyboard

void FormWindow::refreshTabStops()
{
    for (const auto& group : optionGroups_) {
        size_t stop = group.front();
        for (size_t i : group)
            if (auto* o = dynamic_cast<OptionButton*>(controls_[i]->model()); o && o->Value()) {
                stop = i;
                break;
            }
        for (size_t i : group) {
            HWND w = controls_[i]->hwnd();
            const LONG style = GetWindowLongA(w, GWL_STYLE);
            const LONG want = i == stop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
            if (want != style)
                SetWindowLongA(w, GWL_STYLE, want);
        }
    }
}

void FormWindow::focusInside()
{
    refreshTabStops();
    HWND to = lastFocus_;
    if (!to || !IsWindow(to) || !IsChild(hwnd_, to) || !IsWindowVisible(to) || !IsWindowEnabled(to))
        to = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (to && IsChild(hwnd_, to))
        SetFocus(to);
}

void FormWindow::press(const ControlBinding& button)
{
    SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(button.id(), BN_CLICKED), reinterpret_cast<LPARAM>(button.hwnd()));
}

bool FormWindow::takeKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !form_ || destroyed_)
        return false;
    // Keys with Ctrl or Alt are the menus' and the controls' own.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    HWND focus = GetFocus();
    if (focus && focus != hwnd_ && !IsChild(hwnd_, focus))
        return false;
    ControlBinding* b = bindingOf(focus);
    Control* model = b ? b->model() : nullptr;
    switch (msg.wParam) {
    case VK_TAB:
        // The dialog manager moves; it stops at the tab stops set here.
        refreshTabStops();
        return false;
    case VK_RETURN:
        if (dynamic_cast<CommandButton*>(model) || dynamic_cast<OptionButton*>(model)) {
            press(*b);
            return true;
        }
        return false;
    case VK_ESCAPE:
        // An open drop-down list closes first; the main window stays.
        if (dynamic_cast<ComboBox*>(model) && SendMessageA(b->hwnd(), CB_GETDROPPEDSTATE, 0, 0))
            return false;
        if (hwnd_ == frontEnd_.mainWindow())
            return false;
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (!dynamic_cast<OptionButton*>(model))
            return false;
        return arrowInGroup(b->hwnd(), msg.wParam == VK_LEFT || msg.wParam == VK_UP);
    case VK_DELETE:
        return dynamic_cast<ListBox*>(model) && deleteKey(focus);
    default:
        return false;
    }
}

// The arrow keys move to the next or previous option button of the group
// and choose it, as a click would.
bool FormWindow::arrowInGroup(HWND focus, bool back)
{
    HWND next = GetNextDlgGroupItem(hwnd_, focus, back);
    ControlBinding* b = bindingOf(next);
    if (!next || next == focus || !b || !dynamic_cast<OptionButton*>(b->model()))
        return true;
    SetFocus(next);
    press(*b);
    return true;
}

// In the word list, Delete does what the Delete button does for the chosen
// row; with no row chosen it does nothing.
bool FormWindow::deleteKey(HWND focus)
{
    auto* list = dynamic_cast<Form2*>(form_);
    if (!list || !bindingOf(focus))
        return false;
    ControlBinding* button = bindingOf(list->Command2);
    if (list->List2.ListIndex() < 0 || !button || !list->Command2.Enabled())
        return true;
    press(*button);
    return true;
}

ControlBinding* FormWindow::bindingOf(HWND window) const
{
    for (HWND w = window; w && w != hwnd_; w = GetParent(w))
        for (const auto& c : controls_)
            if (c->hwnd() == w)
                return c.get();
    return nullptr;
}

ControlBinding* FormWindow::bindingOf(const Control& model) const
{
    for (const auto& c : controls_)
        if (c->model() == &model)
            return c.get();
    return nullptr;
}

ControlBinding* FormWindow::bindingById(int id) const
{
    const int index = id - kFirstControlId;
    if (index < 0 || index >= static_cast<int>(controls_.size()))
        return nullptr;
    return controls_[static_cast<size_t>(index)].get();
}

} // namespace qm::win32
