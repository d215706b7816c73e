#pragma once
// A menu model as Qt menus and actions, kept in step with the model, with a
// chosen item raising the item's handler.
#include "Controls.h"
#include "GuardedHandler.h"

#include <map>
#include <vector>

class QAction;
class QMenu;

namespace qm {

// Where a bound menu records what it made.
struct MenuSite {
    std::map<const Menu*, QAction*>* actions = nullptr; // each item's action, submenus' too
    std::vector<Control*>* observed = nullptr;          // models whose observer was set, to clear on unbinding
    const HandlerFailed* failed = nullptr;              // read at each failure
};

// Fills INTO with MENU's items, and with those added to it later.
void BindMenu(Menu& menu, QMenu* into, MenuSite site);

} // namespace qm
