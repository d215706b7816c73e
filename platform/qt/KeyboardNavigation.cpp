/*
 * Builds a window's Tab order from its form's controls, gathers option buttons into one stop per
 * container, names boxes for screen readers, and handles navigation keys through an
 * application-wide event filter. SetUpKeyboard runs NameForScreenReaders, which makes labels into
 * buddies or adds hidden ones, then NameByBuddies to copy their captions, then creates a
 * KeyboardNavigation with the stops from TabStops. At each non-spontaneous showing the filter
 * renames the boxes and focuses the first stop. Key presses go to key, which maps the focus to its
 * stop with stopWidget and moves with NextStop or within an option group.
 */
#include "KeyboardNavigation.h"

#include "Controls.h"
#include "DesktopServices.h"
#include "Form.h"
#include "Form2.h"
#include "Form3.h"
#include "Image.h"
#include "LabelPlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <map>

namespace qm {

namespace {

bool canTakeFocus(const QWidget* w)
{
    // Visibility is judged up to the window only, so a widget counts even while its window is
    // hidden.
    return w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus);
}

// Each stop is created with one widget, so front() always exists; a stop is a group when its first
// widget is a radio button.
bool isGroup(const TabStop& stop) { return qobject_cast<QRadioButton*>(stop.widgets.front()) != nullptr; }

// What a picture shows, for a screen reader.
QString pictureName(const std::string& asset)
{
    if (asset == "indicator")
        return QStringLiteral("Hearing speech");
    return QString::fromUtf8(kAppTitle);
}

} // namespace

std::vector<TabStop> TabStops(const Form& form, const std::function<QWidget*(const Control&)>& widgetOf)
{
    struct Entry {
        const Control* control;
        QWidget* widget;
    };
    std::vector<Entry> entries;
    for (const Control* c : form.Controls()) {
        QWidget* w = widgetOf(*c);
        if (w && w->focusPolicy() != Qt::NoFocus)
            entries.push_back({c, w});
    }
    // A stable sort keeps the form's control order among equal tab indexes.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.control->TabIndex() < b.control->TabIndex(); });
    std::vector<TabStop> stops;
    std::map<std::string, size_t> groups; // container -> its option buttons' stop
    for (const Entry& e : entries) {
        if (auto* option = dynamic_cast<const OptionButton*>(e.control)) {
            // The first option of a container, in tab order, creates the group's stop and gives it
            // its tab index; later options join it. Example: options at 2 and 5 in one frame and a
            // text box at 3 give the stops [2: both options] and [3: text box].
            auto [at, added] = groups.emplace(option->Container(), stops.size());
            if (!added) {
                stops[at->second].widgets.push_back(e.widget);
                continue;
            }
        }
        stops.push_back({e.control->TabIndex(), {e.widget}});
    }
    return stops;
}

QWidget* FocusTarget(const TabStop& stop)
{
    QWidget* first = nullptr;
    for (QWidget* w : stop.widgets) {
        if (!canTakeFocus(w))
            continue;
        if (!first)
            first = w;
        // A checked option wins over the first focusable one.
        if (auto* option = qobject_cast<QRadioButton*>(w); option && option->isChecked())
            return w;
    }
    return first;
}

QWidget* NextStop(const std::vector<TabStop>& stops, QWidget* current, bool forward)
{
    const int n = static_cast<int>(stops.size());
    // When current is not found, -1 going forward lands the first step on stop 0, and n going
    // backward lands it on n-1.
    int at = forward ? -1 : n;
    for (int i = 0; i < n; ++i) {
        const auto& ws = stops[static_cast<size_t>(i)].widgets;
        // There is no break, so a widget found in several stops counts at its last one.
        if (std::find(ws.begin(), ws.end(), current) != ws.end())
            at = i;
    }
    for (int k = 1; k <= n; ++k) {
        // The double modulo keeps backward steps in range: with n 4, at 0, backward, k 1 gives
        // ((-1 % 4) + 4) % 4 = 3. Because k runs up to n, the current stop itself is tried last;
        // with no stops the loop never runs.
        const int j = (((at + (forward ? k : -k)) % n) + n) % n;
        if (QWidget* target = FocusTarget(stops[static_cast<size_t>(j)]))
            return target;
    }
    return nullptr;
}

void NameForScreenReaders(const Form& form, const std::function<QWidget*(const Control&)>& widgetOf)
{
    for (const Control* c : form.Controls()) {
        QWidget* w = widgetOf(*c);
        if (!w)
            continue;
        if (auto* image = dynamic_cast<const Image*>(c)) {
            w->setAccessibleName(pictureName(image->Asset()));
            continue;
        }
        // Only text boxes, lists and drop-downs are named from labels; other controls keep their
        // own names.
        if (!dynamic_cast<const TextBox*>(c) && !dynamic_cast<const ListBox*>(c) && !dynamic_cast<const ComboBox*>(c))
            continue;
        const Control* namer = NamingControl(form, *c);
        if (auto* label = namer ? qobject_cast<QLabel*>(widgetOf(*namer)) : nullptr) {
            // The caption reaches the box later, through NameByBuddies.
            label->setBuddy(w);
            continue;
        }
        const std::string name = UnlabelledBoxName(form, *c);
        if (name.empty())
            continue;
        w->setAccessibleName(QString::fromUtf8(name.c_str()));
        // A drop-down list on this desktop answers its current item when asked
        // its name, and is named through the label whose buddy it is: give it
        // one that is never shown.
        QWidget* parent = w->parentWidget();
        const auto hasOne = [&] {
            for (QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (l->buddy() == w)
                    return true;
            return false;
        };
        // hasOne stops a repeated call from adding a second hidden label, and it runs only once
        // parent is known to be non-null.
        if (parent && !hasOne()) {
            auto* unseen = new QLabel(QString::fromUtf8(name.c_str()), parent);
            unseen->setBuddy(w);
            // Though hidden, the label still names the box through its buddy link, and
            // NameByBuddies copies its text at each showing.
            unseen->hide();
        }
    }
}

void NameByBuddies(QWidget& top)
{
    // A label's caption may be set after its window was made: read at each showing.
    for (QLabel* label : top.findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy())
            buddy->setAccessibleName(label->text().replace(u'\n', u' ').trimmed());
}

// Parented to top, so the filter is destroyed together with the window.
KeyboardNavigation::KeyboardNavigation(QWidget* top, std::vector<TabStop> stops, bool closes)
    : QObject(top), top_(top), stops_(std::move(stops)), closes_(closes)
{
    // Seen before any widget: a line edit or a list would take Tab and the
    // arrows for itself.
    qApp->installEventFilter(this);
}

void KeyboardNavigation::focusAfter(QWidget* button, QWidget* then)
{
    auto* b = qobject_cast<QAbstractButton*>(button);
    if (!b)
        return;
    // The QPointer clears itself if the target is destroyed, so a later click does not focus a
    // freed widget.
    QPointer<QWidget> target(then);
    // Connected after the button's own handler, so this runs once that has,
    // message boxes and all.
    connect(b, &QAbstractButton::clicked, this, [target] {
        if (target && canTakeFocus(target))
            target->setFocus(Qt::OtherFocusReason);
    });
}

void KeyboardNavigation::focusFirst()
{
    // nullptr lies in no stop, so the search starts from the first stop.
    if (QWidget* first = NextStop(stops_, nullptr, true))
        first->setFocus(Qt::TabFocusReason);
}

QWidget* KeyboardNavigation::stopWidget(QWidget* w) const
{
    // The focus may sit inside a control, as in a drop-down's text box.
    for (; w && w != top_; w = w->parentWidget())
        for (const TabStop& stop : stops_)
            if (std::find(stop.widgets.begin(), stop.widgets.end(), w) != stop.widgets.end())
                return w;
    // With the focus outside every stop, the result is nullptr, and NextStop then starts from an
    // end.
    return nullptr;
}

const TabStop* KeyboardNavigation::groupOf(QWidget* w) const
{
    // Only option-button stops count, so arrows keep their usual meaning in other controls.
    for (const TabStop& stop : stops_)
        if (isGroup(stop) && std::find(stop.widgets.begin(), stop.widgets.end(), w) != stop.widgets.end())
            return &stop;
    return nullptr;
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* e)
{
    // Shown, not merely brought back from the task bar.
    if (watched == top_ && e->type() == QEvent::Show && !e->spontaneous()) {
        // Runs at every showing: names follow any captions changed since, focus starts over at the
        // first stop, and false lets the Show event go on.
        NameByBuddies(*top_);
        focusFirst();
        return false;
    }
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // Keys meant for other windows, such as a message box, are left alone.
    if (receiver->window() != top_)
        return false;
    // Once only, where the key first arrives: an ignored key travels on to the parents.
    QWidget* focus = QApplication::focusWidget();
    // Focus in another window counts as no focus, and the key is then handled where the window
    // itself receives it.
    if (focus && focus->window() != top_)
        focus = nullptr;
    if (receiver != (focus ? focus : top_))
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // True consumes the key; false lets the widget have it.
    return this->key(focus, key->key(), key->modifiers());
}

bool KeyboardNavigation::key(QWidget* focus, int key, Qt::KeyboardModifiers mods)
{
    QWidget* at = stopWidget(focus);
    // Keypad keys carry KeypadModifier; removing it lets the keypad's arrows and Enter act like
    // the main ones.
    const Qt::KeyboardModifiers none = mods & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Ctrl, Alt or Meta with Tab is passed on to the widget.
        if (none & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Backtab, or Tab with Shift, moves backward.
        const bool forward = key == Qt::Key_Tab && !(none & Qt::ShiftModifier);
        if (QWidget* next = NextStop(stops_, at, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Tab is consumed even when no stop can take the focus, so it never reaches a line edit or
        // a list.
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const TabStop* group = groupOf(at);
        // Arrows outside an option group, or pressed with modifiers, go to the widget.
        if (!group || none != Qt::NoModifier)
            return false;
        const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
        const auto& ws = group->widgets;
        const int n = static_cast<int>(ws.size());
        const int from = static_cast<int>(std::find(ws.begin(), ws.end(), at) - ws.begin());
        // Up to n-1 steps, wrapping around, skip the current button and any that cannot take the
        // focus; when none can, the key is still consumed.
        for (int k = 1; k < n; ++k) {
            QWidget* next = ws[static_cast<size_t>((((from + (forward ? k : -k)) % n) + n) % n)];
            if (canTakeFocus(next)) {
                next->setFocus(Qt::TabFocusReason);
                // Chosen as a click chooses it, through the same handler.
                static_cast<QAbstractButton*>(next)->click();
                return true;
            }
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a focused button is pressed; Enter in any other control goes on.
        if (auto* button = qobject_cast<QAbstractButton*>(at); button && none == Qt::NoModifier) {
            button->click();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Where closes_ is false, as for the main window, Escape goes on to the widget.
        if (!closes_ || none != Qt::NoModifier)
            return false;
        // What the close box does: the form decides.
        top_->close();
        return true;
    case Qt::Key_Delete:
        // Acts only while a list view has the focus and deleteButton still exists; the key is
        // consumed even if deleteButton is not a button.
        if (deleteButton && qobject_cast<QAbstractItemView*>(at) && none == Qt::NoModifier) {
            if (auto* button = qobject_cast<QAbstractButton*>(deleteButton.data()))
                button->click();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SetUpKeyboard(Form& form, QWidget* top, const std::function<QWidget*(const Control&)>& widgetOf, bool isMain)
{
    // Labels become buddies first, so NameByBuddies can copy their captions right after.
    NameForScreenReaders(form, widgetOf);
    NameByBuddies(*top);
    // Owned by top through its QObject parent; nothing else keeps this pointer.
    auto* keys = new KeyboardNavigation(top, TabStops(form, widgetOf), !isMain);
    if (auto* list = dynamic_cast<Form2*>(&form))
        keys->deleteButton = widgetOf(list->Command2);
    // In a Form3 window, the focus goes to Text1 after Command1 is pressed.
    if (auto* add = dynamic_cast<Form3*>(&form))
        // Ready for the next entry, or to mend the one a message refused.
        keys->focusAfter(widgetOf(add->Command1), widgetOf(add->Text1));
}

} // namespace qm
