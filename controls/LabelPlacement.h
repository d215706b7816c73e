#pragma once
// Which caption names which box, by where they stand: what a screen reader
// reads for a text box or list. Both desktops ask the same question.
#include "Control.h"

namespace qm {

// How far a caption stands from the box it would name, in twips, or -1 when
// it names nothing there. A header (asHeader) names the box whose top its
// bottom meets over the same columns; any caption names the box whose row
// its middle is on, left of it.
int NamingDistance(const Twips& caption, const Twips& box, bool asHeader);

} // namespace qm
