#pragma once
// Which caption names which box, by where they stand: what a screen reader
// reads for a text box or list. Both desktops ask the same question.
#include "Control.h"

#include <string>

namespace qm {

// How far a caption stands from the box it would name, in twips, or -1 when
// it names nothing there. A header (asHeader) names the box whose top its
// bottom meets over the same columns; any caption names the box whose row
// its middle is on, left of it.
int NamingDistance(const Twips& caption, const Twips& box, bool asHeader);

class Form;

// The control whose caption names a box for a screen reader: the nearest
// label in the box's own container; where none stands there, the nearest
// option button beside it (the choice the box belongs to). Null when neither
// does.
const Control* NamingControl(const Form& form, const Control& box);

// The name of a box that no label names, which the desktop has to attach by
// hand: the caption of the option button beside it, else what its tip says
// it is for; empty when it has neither.
std::string UnlabelledBoxName(const Form& form, const Control& box);

} // namespace qm
