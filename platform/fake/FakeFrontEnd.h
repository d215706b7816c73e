#pragma once
// A front end with no windows: forms get made-up handles, and the pop-up
// menu, the tray and the end are recorded.
#include "FrontEnd.h"

#include <functional>
#include <string>
#include <vector>

namespace qm {

// The notice before a session ends, with no window: what it showed, whether it
// is open, and a clock that ticks when the test says so.
class FakeSessionNotice : public SessionNoticeView, public SecondTicker {
public:
    void showNotice(const std::string& caption, const std::string& text) override
    {
        open = true;
        this->caption = caption;
        texts.push_back(text);
    }
    void closeNotice() override { open = false; }
    void startTicking(std::function<void()> tick) override { ticking = std::move(tick); }
    void stopTicking() override { ticking = nullptr; }

    // One second passes; false when nothing was counting.
    bool tick()
    {
        if (!ticking)
            return false;
        auto copy = ticking; // a tick that ends the count stops the clock
        copy();
        return true;
    }

    bool open = false;
    std::string caption;
    std::vector<std::string> texts; // every text shown, in order
    std::function<void()> ticking;
};

class FakeFrontEnd : public FrontEnd {
public:
    void bind(Form& form) override
    {
        form.hWnd = ++lastHandle;
        bound.push_back(form.Name());
    }
    void unbind(Form& form) override
    {
        unbound.push_back(form.Name());
        form.hWnd = 0;
    }
    void popupMenu(Menu& menu) override { popups.push_back(menu.Name()); }
    bool addTrayIcon(const std::string& tip) override
    {
        trayTip = tip;
        trayShown = hasTray;
        return hasTray;
    }
    void removeTrayIcon() override { trayShown = false; }
    void setTrayLook(const TrayLook& look) override
    {
        trayListening.push_back(look.picture != TrayPicture::NotListening);
        trayLooks.push_back(look);
        trayTip = look.tip;
    }
    std::size_t trayTipLimit() const override { return tipLimit; }
    void notify(const std::string& text) override { notices.push_back(text); }
    void minimize(Form& form) override { minimized.push_back(form.Name()); }
    void quit() override { ++quits; }
    SessionNoticeView& sessionNotice() override { return notice; }
    SecondTicker& secondTicker() override { return notice; }

    bool hasTray = true;
    bool trayShown = false;
    std::string trayTip;
    std::vector<std::string> bound, unbound, popups, minimized;
    std::vector<bool> trayListening; // every look given: coloured or grey
    std::vector<TrayLook> trayLooks;
    std::size_t tipLimit = 0;
    std::vector<std::string> notices;
    int quits = 0;
    FakeSessionNotice notice;
    NativeHandle lastHandle = 100;
};

} // namespace qm
