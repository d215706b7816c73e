#pragma once
// A form's window worked from the keyboard: Tab and Shift+Tab by the
// controls' tab positions with each container's option buttons as one stop,
// the arrow keys within such a group, Enter and Space on the focused button,
// Escape as the close box, Delete in the word list; and names for screen
// readers from the labels.
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace qm {

class Control;
class Form;

// One stop of the Tab order: a control, or the option buttons of one container.
struct TabStop {
    int tabIndex = 0;
    std::vector<QWidget*> widgets; // the group's buttons by tab position, or the control alone
};

// The Tab stops of a window, in order, from its controls and their widgets.
std::vector<TabStop> TabStops(const Form& form, const std::function<QWidget*(const Control&)>& widgetOf);

// Where focus goes within a stop: the chosen option button, else the first
// that can take the focus; nullptr when none can.
QWidget* FocusTarget(const TabStop& stop);

// The stop after (forward) or before the one holding `current`, skipping
// stops that cannot take the focus; `current` outside every stop starts
// from the ends. nullptr when no stop can take the focus.
QWidget* NextStop(const std::vector<TabStop>& stops, QWidget* current, bool forward);

// Names each text box, list and drop-down by the label beside or above it
// (the label becomes its buddy), and each picture by what it shows.
void NameForScreenReaders(const Form& form, const std::function<QWidget*(const Control&)>& widgetOf);
// Gives each box a label names the label's present caption.
void NameByBuddies(QWidget& top);

// Sets up a bound form's window for the keyboard and screen readers.
// `isMain`: the main window, whose close box ends the program.
void SetUpKeyboard(Form& form, QWidget* top, const std::function<QWidget*(const Control&)>& widgetOf, bool isMain);

class KeyboardNavigation : public QObject {
public:
    // `closes`: whether Escape closes the window as its close box does; the
    // main window's close box ends the program, so a stray key must not.
    KeyboardNavigation(QWidget* top, std::vector<TabStop> stops, bool closes);

    // The button that Delete presses while a list has the focus.
    QPointer<QWidget> deleteButton;
    // The control that takes the focus after `button` is pressed, by key or mouse.
    void focusAfter(QWidget* button, QWidget* then);

    void focusFirst();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* stopWidget(QWidget* w) const;
    const TabStop* groupOf(QWidget* w) const;
    bool key(QWidget* focus, int key, Qt::KeyboardModifiers mods);

    QWidget* top_;
    std::vector<TabStop> stops_;
    bool closes_;
};

} // namespace qm
