/*
 * Builds one top-level window for each form, binds its controls and menus, and keeps the window in
 * step with the form's caption, enabled state and visibility. A Window record holds the widgets of
 * one form and lists every model whose observer it set, so unbind can clear each one before the
 * widgets go. widgets_, actions_ and popups_ map models to their Qt objects for lookups. A window
 * is placed on screen only the first time it is shown. Unbinding leaves the deletion to the event
 * loop, and the destructor deletes what is left without touching the forms.
 */
#include "QtFrontEnd.h"

#include "CaptionFit.h"
#include "DesktopNotification.h"
#include "EventLog.h"
#include "Form1.h"
#include "HandlerFailure.h"
#include "KeyboardNavigation.h"
#include "QtControlBindings.h"
#include "QtDesktop.h"
#include "QtFormWindow.h"
#include "QtText.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cstdio>

namespace qm {

namespace {

// No signal of a window's widgets reaches a model any more.
void silence(QWidget* top)
{
    // Blocked on every child as well, so that hiding or deleting them cannot call into a model or
    // a handler.
    top->blockSignals(true);
    for (QWidget* child : top->findChildren<QWidget*>())
        child->blockSignals(true);
}

} // namespace

// One form's window. It is kept in a unique_ptr, so observers may hold a reference to it that
// stays valid until unbind erases it.
struct QtFrontEnd::Window {
    Form* form = nullptr;
    QWidget* top = nullptr;
    QWidget* client = nullptr;
    std::function<void()> detach;
    std::vector<Control*> observed; // models whose observer this window set
    bool placed = false;
    Density dpi; // twips to pixels for this window's controls
    OnScreenWatch* onScreen = nullptr;
};

QtFrontEnd::QtFrontEnd()
    : icon_(ProgramIcon()),
      tray_(icon_,
            {[this] {
                 // Does nothing while no main form is bound.
                 if (main_)
                     guarded(failed, main_->Name() + ".Tray_RightButtonUp", [&] { main_->Tray_RightButtonUp(); });
             },
             [this] {
                 if (main_)
                     guarded(failed, main_->Name() + ".Tray_LeftDoubleClick", [&] { main_->Tray_LeftDoubleClick(); });
             }})
{
    // The primary screen's logical density is each window's starting density; without a screen the
    // members keep their initial values.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX_ = screen->logicalDotsPerInchX();
        dpiY_ = screen->logicalDotsPerInchY();
    }
    // Failures are printed to stderr; ControlSite holds a pointer to this member, so a later
    // replacement reaches widgets already bound.
    failed = [](const std::string& handler, const std::string& reason) {
        std::fprintf(stderr, "quillmere: %s\n", HandlerFailedMessage(handler, reason).c_str());
    };
}

QtFrontEnd::~QtFrontEnd()
{
    // The forms may be gone already: only the widgets are touched here.
    for (auto& [form, w] : windows_) {
        // Detached first, so that close events raised while the widget is being deleted never
        // reach a form that may be gone.
        w->detach();
        silence(w->top);
        delete w->top;
    }
    for (const QPointer<QWidget>& top : dying_)
        delete top.data();
    // Pop-up menus have no parent widget, so they are deleted here one by one.
    for (auto& [menu, popup] : popups_) {
        popup->blockSignals(true);
        delete popup;
    }
}

void QtFrontEnd::bind(Form& form)
{
    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.form = &form;
    const FormStyle& style = form.Style();
    // Calls failed through this, so a replacement of failed made after binding also applies to the
    // close box.
    const HandlerFailed closeFailed = [this](const std::string& h, const std::string& r) { failed(h, r); };

    // Only Form1 gets a QMainWindow with a menu bar, and its menu models are listed in w.observed.
    if (auto* main = dynamic_cast<Form1*>(&form)) {
        auto* top = new FormWindow<QMainWindow>(&form, closeFailed);
        w.top = top;
        w.client = new QWidget(top);
        top->setCentralWidget(w.client);
        w.detach = [top] { top->detach(); };
        main_ = main;
        // Build the menus before the size is fixed: the bar sits above the client area.
        for (const auto& item : main->menuBar.Items()) {
            QMenu* menu = top->menuBar()->addMenu(plainCaption(item->Caption()));
            actions_[item.get()] = menu->menuAction();
            BindMenu(*item, menu, menuSite(w.observed));
        }
    } else {
        auto* top = new FormWindow<QWidget>(&form, closeFailed);
        w.top = w.client = top;
        w.detach = [top] { top->detach(); };
    }

    QWidget* top = w.top;
    top->setWindowFlags(WindowFlagsFor(style.frame));
    top->setWindowTitle(text(form.Caption()));
    top->setWindowIcon(icon_);

    // A window that would not fit its screen at the screen's density is drawn
    // at a lower one, controls and captions alike.
    auto* mainWindow = qobject_cast<QMainWindow*>(top);
    // Given to FittingDensity because the main window's client area sits below the bar.
    const int menuBarHeight = mainWindow ? mainWindow->menuBar()->sizeHint().height() : 0;
    w.dpi = FittingDensity(style, *top, menuBarHeight, {dpiX_, dpiY_});
    w.onScreen = new OnScreenWatch(top);

    const QSize client(TwipsToPixels(style.clientWidth, w.dpi.x), TwipsToPixels(style.clientHeight, w.dpi.y));
    // A sizable window is only resized. A fixed one fixes the client size, and the main window's
    // layout is told to follow it, plus the menu bar.
    if (style.frame == FrameStyle::Sizable) {
        top->resize(client);
    } else {
        w.client->setFixedSize(client);
        if (w.client != top)
            top->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    if (style.topmost)
        KeepOnTop(top);

    const ControlSite site{&form, top, &failed, w.dpi.x, w.dpi.y};
    std::map<std::string, QWidget*> containers;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (Control* c : form.Controls()) {
        const std::string& container = form.ContainerOf(*c);
        // A control's container must be a Frame bound earlier in Controls(); otherwise
        // containers.at throws std::out_of_range.
        QWidget* made = BindControl(*c, container.empty() ? w.client : containers.at(container), site);
        widgets_[c] = made;
        w.observed.push_back(c);
        if (dynamic_cast<Frame*>(c))
            containers[c->Name()] = made;
        if (made->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(c->TabIndex(), made);
    }
    // Stable, so equal TabIndex values keep their order in Controls(); TabIndex values 2, 0 and 1
    // give the chain 0 to 1 to 2.
    std::stable_sort(tabOrder.begin(), tabOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    // Run once every widget exists, since fitting compares the captions of the whole window.
    FitCaptions(*top);
    SetUpKeyboard(
        form, top, [this](const Control& c) { return widget(c); }, main_ == &form);

    form.setObserver([this, &w](Change c, int) {
        switch (c) {
        case Change::Caption:
            w.top->setWindowTitle(text(w.form->Caption()));
            break;
        case Change::Enabled:
            w.top->setEnabled(w.form->Enabled());
            break;
        case Change::Visible:
            // Placed before its first show; a minimized window is restored, then raised and given
            // the focus.
            if (w.form->Visible()) {
                place(w);
                if (w.top->isMinimized())
                    w.top->showNormal();
                w.top->show();
                w.top->raise();
                w.top->activateWindow();
            } else {
                w.top->hide();
            }
            break;
        default:
            break;
        }
    });
    // The form itself maps to its client area, the parent of its top-level controls.
    widgets_[&form] = w.client;
    form.hWnd = reinterpret_cast<NativeHandle>(top);
    windows_[&form] = std::move(owned);
    if (form.Visible()) {
        place(w);
        top->show();
    }
}

void QtFrontEnd::place(Window& w)
{
    // Only the first show places the window, so later shows keep wherever the user moved it.
    if (w.placed)
        return;
    w.placed = true;
    PlaceWindow(*w.top, w.form->Style(), {dpiX_, dpiY_}, *w.onScreen);
}

QMenu* QtFrontEnd::popupFor(Menu& menu)
{
    // One pop-up for each menu model, built on first use and reused after.
    auto found = popups_.find(&menu);
    if (found != popups_.end())
        return found->second;
    auto* popup = new QMenu();
    popups_[&menu] = popup;
    // A pop-up menu lives with the main window; its models are observed through it.
    auto it = main_ ? windows_.find(main_) : windows_.end();
    BindMenu(menu, popup, menuSite(it != windows_.end() ? it->second->observed : looseMenus_));
    return popup;
}

// exec blocks until the menu closes, with the menu opened at the mouse pointer.
void QtFrontEnd::popupMenu(Menu& menu) { popupFor(menu)->exec(QCursor::pos()); }

void QtFrontEnd::unbind(Form& form)
{
    auto it = windows_.find(&form);
    if (it == windows_.end())
        return;
    Window& w = *it->second;
    // Every observer is cleared before the widgets go, so no model calls into a widget that is
    // being deleted.
    form.setObserver(nullptr);
    for (Control* c : w.observed) {
        c->setObserver(nullptr);
        widgets_.erase(c);
        if (auto* m = dynamic_cast<Menu*>(c)) {
            actions_.erase(m);
            auto popup = popups_.find(m);
            if (popup != popups_.end()) {
                popup->second->blockSignals(true);
                popup->second->deleteLater();
                popups_.erase(popup);
            }
        }
    }
    widgets_.erase(&form);
    w.detach();
    // The caller may be one of this window's own handlers, still running on
    // its widgets: silence them now and let the event loop delete them.
    silence(w.top);
    w.top->hide();
    w.top->deleteLater();
    // Pointers to widgets already deleted are pruned first, so dying_ holds only those still
    // pending.
    dying_.erase(std::remove_if(dying_.begin(), dying_.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }),
                 dying_.end());
    dying_.emplace_back(w.top);
    if (main_ == &form)
        main_ = nullptr;
    form.hWnd = 0;
    windows_.erase(it);
}

bool QtFrontEnd::addTrayIcon(const std::string& tip) { return tray_.add(tip); }

void QtFrontEnd::removeTrayIcon() { tray_.remove(); }

void QtFrontEnd::setTrayLook(const TrayLook& look) { tray_.setLook(look); }

void QtFrontEnd::notify(const std::string& message)
{
    const QString body = text(message);
    // The callback runs when no notification service took the notice; through QPointer, a tray
    // icon that was deleted reads as null.
    NotifyDesktop(QString::fromUtf8(kAppTitle), body, [tray = QPointer<QSystemTrayIcon>(tray_.icon()), body] {
        const bool shown = tray && tray->isVisible();
        logEvent(shown ? "no notification service took the notice; the tray icon shows it"
                       : "no notification service took the notice, and there is no tray icon to show it");
        if (shown)
            tray->showMessage(QString::fromUtf8(kAppTitle), body, QSystemTrayIcon::Warning);
    });
}

void QtFrontEnd::minimize(Form& form)
{
    // A form with no window is ignored.
    if (QWidget* w = window(form))
        w->showMinimized();
}

void QtFrontEnd::quit()
{
    // Queued, so that an end asked for before the event loop runs, or from a
    // nested loop such as a message box, still ends every loop.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QWidget* QtFrontEnd::window(const Form& form) const
{
    auto it = windows_.find(&form);
    // Null for a form that is not bound, or has been unbound.
    return it == windows_.end() ? nullptr : it->second->top;
}

QWidget* QtFrontEnd::widget(const Control& control) const
{
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

QAction* QtFrontEnd::action(const Menu& item) const
{
    auto it = actions_.find(&item);
    return it == actions_.end() ? nullptr : it->second;
}

} // namespace qm
