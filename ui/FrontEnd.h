#pragma once
// What the window logic needs of a toolkit beyond the desktop services: native
// windows for the form models, the pop-up menu, the tray icon, the end.
#include "Form.h"
#include "SessionCountdown.h"
#include "TrayStatus.h"

#include <cstddef>

#include <string>

namespace qm {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Makes the native window for a new form, hidden, and sets form.hWnd.
    virtual void bind(Form& form) = 0;
    // Drops a form's native window. May be called from inside one of the
    // form's own handlers, so the toolkit must defer the actual destruction.
    virtual void unbind(Form& form) = 0;
    // Opens the menu at the pointer and returns when it closes.
    virtual void popupMenu(Menu& menu) = 0;
    // False when the desktop has no notification area.
    virtual bool addTrayIcon(const std::string& tip) = 0;
    virtual void removeTrayIcon() = 0;
    // The tray icon's picture and tip, as the program's state has them. Also
    // holds for an icon added later.
    virtual void setTrayLook(const TrayLook& look) { (void)look; }
    // The most bytes a tip can hold; 0 when there is no limit.
    virtual std::size_t trayTipLimit() const { return 0; }
    // Tells the user something without stopping them: a command that failed.
    // The desktop's own notifications where there are any, else the tray's;
    // never a box that waits.
    virtual void notify(const std::string& text) { (void)text; }
    // Minimises a form's window to the task bar.
    virtual void minimize(Form& form) { (void)form; }
    // The notice shown before the session ends, and the clock it counts down
    // by; both live as long as the front end.
    virtual SessionNoticeView& sessionNotice() = 0;
    virtual SecondTicker& secondTicker() = 0;
    // Ends the event loop; the program then exits.
    virtual void quit() = 0;
};

} // namespace qm
