/*
 * Turns a menu model into Qt menus: an item with children becomes a submenu filled by a recursive
 * call, and any other item becomes an action whose trigger runs the item's click handler through
 * guarded. Each item's action, a submenu's menuAction included, goes into site.actions, and each
 * model given an observer goes into site.observed. Observers keep captions, enabled and visible
 * states in step, and the menu's own observer binds items added to the model later.
 */
#include "QtMenuBinding.h"

#include "QtText.h"

#include <QAction>
#include <QMenu>

namespace qm {

void BindMenu(Menu& menu, QMenu* into, MenuSite site)
{
    auto addItem = [site, into](Menu& item) {
        if (!item.Items().empty()) {
            QMenu* sub = into->addMenu(plainCaption(item.Caption()));
            (*site.actions)[&item] = sub->menuAction();
            BindMenu(item, sub, site);
            return;
        }
        QAction* a = into->addAction(plainCaption(item.Caption()));
        a->setEnabled(item.Enabled());
        a->setVisible(item.Visible());
        (*site.actions)[&item] = a;
        // The action is the connection's context, so the connection goes when the action is
        // deleted; failed is dereferenced at each failure.
        QObject::connect(a, &QAction::triggered, a, [failed = site.failed, &item] {
            guarded(*failed, item.Name() + "_Click", [&] { item.userClick(); });
        });
        item.setObserver([a, &item](Change ch, int) {
            if (ch == Change::Caption)
                a->setText(plainCaption(item.Caption()));
            else if (ch == Change::Enabled)
                a->setEnabled(item.Enabled());
            else if (ch == Change::Visible)
                a->setVisible(item.Visible());
        });
        site.observed->push_back(&item);
    };
    for (const auto& item : menu.Items())
        addItem(*item);
    // Found only for a submenu, whose parent recorded it; for a top-level menu self is null and
    // Enabled and Visible changes are ignored.
    auto found = site.actions->find(&menu);
    QAction* self = found != site.actions->end() ? found->second : nullptr;
    menu.setObserver([&menu, self, into, addItem](Change ch, int index) {
        if (ch == Change::ItemAdded)
            addItem(*menu.Items()[static_cast<size_t>(index)]);
        else if (ch == Change::Caption)
            into->setTitle(plainCaption(menu.Caption()));
        else if (self && ch == Change::Enabled)
            self->setEnabled(menu.Enabled());
        else if (self && ch == Change::Visible)
            self->setVisible(menu.Visible());
    });
    site.observed->push_back(&menu);
}

} // namespace qm
