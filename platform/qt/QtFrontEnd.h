#pragma once
// The Qt front end: a window for each bound form, with one native widget
// per control model (QtControlBindings), its menus (QtMenuBinding), placed on
// the screen (WindowPlacement); the tray icon (QtTrayIcon) and the notices.
#include "FrontEnd.h"
#include "GuardedHandler.h"
#include "QtAssets.h"
#include "QtMenuBinding.h"
#include "QtTrayIcon.h"
#include "SessionNotice.h"
#include "WindowPlacement.h"

#include <QIcon>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace qm {

class Form1;

class QtFrontEnd : public FrontEnd {
public:
    QtFrontEnd();
    ~QtFrontEnd() override;
    QtFrontEnd(const QtFrontEnd&) = delete;
    QtFrontEnd& operator=(const QtFrontEnd&) = delete;

    void bind(Form& form) override;
    void unbind(Form& form) override;
    void popupMenu(Menu& menu) override;
    bool addTrayIcon(const std::string& tip) override;
    void removeTrayIcon() override;
    void setTrayLook(const TrayLook& look) override;
    void notify(const std::string& text) override;
    void minimize(Form& form) override;
    void quit() override;
    SessionNoticeView& sessionNotice() override { return notice_; }
    SecondTicker& secondTicker() override { return notice_; }

    // The native side, for the program's own start-up code and for tests.
    QWidget* window(const Form& form) const;
    // The widget that shows a control (for a form, its client area).
    QWidget* widget(const Control& control) const;
    // The action of a menu item, on the menu bar or in a pop-up menu once shown.
    QAction* action(const Menu& item) const;
    QSystemTrayIcon* trayIcon() const { return tray_.icon(); }
    // Density used for twips: the primary screen's logical DPI. A window too
    // large for its screen at that density uses a lower one.
    double dpiX() const { return dpiX_; }
    double dpiY() const { return dpiY_; }

    // Called when a handler run by user input fails with nothing to catch
    // it, with the handler's name ("Form3.Command1_Click") and the reason;
    // by default it says so on stderr. The event loop goes on either way.
    using Failed = HandlerFailed;
    Failed failed;

private:
    struct Window;
    QMenu* popupFor(Menu& menu);
    void place(Window& w);
    MenuSite menuSite(std::vector<Control*>& observed) { return {&actions_, &observed, &failed}; }

    double dpiX_ = 96, dpiY_ = 96;
    QIcon icon_;
    std::map<const Form*, std::unique_ptr<Window>> windows_;
    std::map<const Control*, QWidget*> widgets_;
    std::map<const Menu*, QAction*> actions_;
    std::map<const Menu*, QMenu*> popups_;
    std::vector<Control*> looseMenus_;     // pop-up menus shown with no main window bound
    std::vector<QPointer<QWidget>> dying_; // unbound, waiting for their deferred deletion
    Form1* main_ = nullptr;                // the tray icon's events go to the main window
    QtTrayIcon tray_;
    QtSessionNotice notice_;
};

} // namespace qm
