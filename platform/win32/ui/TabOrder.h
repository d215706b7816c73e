#pragma once
// The order a form's child windows are made in, which is also the order the
// dialog manager moves through with Tab, and the order a screen reader reads
// a box's name from: the label just before it.
#include "Form.h"

#include <string>
#include <vector>

namespace qm::win32 {

struct Placed {
    Control* control;
    // Starts a group for the dialog manager: the arrow keys move only
    // between a group's option buttons, and Tab stops once in the group.
    bool groupStart;
    // A label raised from below the other controls to just before the box
    // it names; the controls it overlaps are still drawn over it.
    bool raised = false;
    // Without a control: a label never shown, made just before a box that no
    // label names, so that a screen reader still has its name to read.
    std::string unseenName = {};
};

// Whether the control is one the focus can go to.
bool TakesFocus(const Control& c);

// Controls that take the focus, by tab position; a container's option
// buttons go together at the place of the first of them. A text box, list or
// drop-down list comes right after the label that names it. Frames,
// pictures and labels that name nothing come last, later in the form
// before earlier, so that a frame lies under the controls inside it.
std::vector<Placed> CreationOrder(const Form& form);

// The label that names a box: one just above it over the same columns, or
// one on the same row to its left; null when none does.
const Label* NamingLabel(const Form& form, const Control& box);

} // namespace qm::win32
