#include "WindowSet.h"

#include "Form1.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"

#include "EventLog.h"

namespace qm {

WindowSet::WindowSet(Services s)
    : services(s),
      tray(kTrayTip),
      requests(s.post),
      sessionEnd(s.session, s.frontEnd.sessionNotice(), s.frontEnd.secondTicker(), requests),
      form1_(std::make_unique<Form1>(*this))
{
    shownLook_.tip = kTrayTip;
    // The request goes out after the notice, long after the phrase's dispatch
    // returned: its refusal is told from here, once.
    sessionEnd.sent = [this](int32_t option, const std::string& refusal) {
        if (!refusal.empty())
            services.frontEnd.notify(SessionCountdown::refusalText(option, refusal));
    };
    listening.changed = [this](ListeningState::State state) {
        tray.setListening(state, listening.reason());
        refreshTray();
    };
    form1_->DirectSR1.setEvents({
        [this](int32_t a, int32_t b) {
            form1_->DirectSR1_PhraseStart(a, b);
            tray.setHearing(form1_->Image1.Visible());
            refreshTray();
        },
        [this](int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, const std::string& p, const std::string& a7,
               int32_t a8) {
            // Shown before the command runs: a Message Prompt's box waits.
            tray.heard(p);
            refreshTray();
            form1_->DirectSR1_PhraseFinish(a1, a2, a3, a4, a5, p, a7, a8);
        },
        [this](bool present, const std::string& reason) {
            if (present)
                listening.microphoneBack();
            else
                listening.microphoneMissing(reason);
        },
    });
}

void WindowSet::refreshTray()
{
    const TrayLook look = tray.look(services.frontEnd.trayTipLimit());
    if (look == shownLook_)
        return;
    shownLook_ = look;
    if (eventLogEnabled()) {
        static const char* const kPictures[] = {"listening", "hearing", "not listening"};
        logEvent(std::string("tray: ")
                     .append(kPictures[static_cast<int>(look.picture)])
                     .append(", tip ")
                     .append(logQuoted(look.tip)));
    }
    services.frontEnd.setTrayLook(look);
}

WindowSet::~WindowSet()
{
    // No answer reaches a window or the countdown once they start to go.
    requests.stop();
    services.DirectSR1.setEvents({});
}

bool WindowSet::start()
{
    services.frontEnd.bind(*form1_);
    if (!form1_->Form_Load())
        return false;
    trayShown_ = services.frontEnd.addTrayIcon(shownLook_.tip);
    form1_->Show();
    if (!trayShown_)
        services.desktop.messageBox(
            "This desktop has no notification area, so Quillmere Voice Command shows no tray icon.\r\n\r\n"
            "Hide minimises the main window instead; it stays on the task bar.");
    return true;
}

// Creates a window on first use: its native window first, then its load steps.
template <typename F>
F& WindowSet::loaded(std::unique_ptr<F>& slot)
{
    if (!slot) {
        // A form unloaded earlier has returned from its handler by now.
        unloaded_.clear();
        slot = std::make_unique<F>(*this);
        services.frontEnd.bind(*slot);
        slot->Form_Load();
    }
    return *slot;
}

// Hides and drops a window; the next use loads a fresh one.
template <typename F>
void WindowSet::unload(std::unique_ptr<F>& slot)
{
    if (!slot)
        return;
    slot->Hide();
    services.frontEnd.unbind(*slot);
    unloaded_.push_back(std::move(slot));
}

Form2& WindowSet::form2() { return loaded(form2_); }
Form3& WindowSet::form3() { return loaded(form3_); }
Form4& WindowSet::form4() { return loaded(form4_); }
void WindowSet::unloadForm3() { unload(form3_); }
void WindowSet::unloadForm4() { unload(form4_); }

// A hidden main window comes back only through the tray icon's menu.
void WindowSet::hideMainWindow()
{
    if (trayShown_)
        form1_->Hide();
    else
        services.frontEnd.minimize(*form1_);
}

void WindowSet::hideAll()
{
    hideMainWindow();
    form2().Hide();
    form3().Hide();
    form4().Hide();
}

void WindowSet::hideForVoice()
{
    hideMainWindow();
    form2().Hide();
    form3().Hide();
}

void WindowSet::showMainWindow() { form1_->Show(); }
NativeHandle WindowSet::mainWindowHandle() { return form1_->hWnd; }

void WindowSet::end()
{
    if (trayShown_) {
        services.frontEnd.removeTrayIcon();
        trayShown_ = false;
    }
    services.frontEnd.quit();
}

VocabularyContext WindowSet::vocabulary()
{
    return VocabularyContext{form1_->DirectSR1,
                             paths,
                             form1_->table(),
                             [this] {
                                 Form2& f = form2();
                                 return DisplayCopy{f.List1, f.List2, f.List3};
                             },
                             services.desktop,
                             &listening};
}

DispatchContext WindowSet::dispatch()
{
    return DispatchContext{
        form1_->table(), form1_->Image1, *this,    services.desktop,
        services.player, sessionEnd,     requests, [this](const std::string& text) { services.frontEnd.notify(text); }};
}

} // namespace qm
