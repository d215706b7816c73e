#include "LabelPlacement.h"

#include "Controls.h"
#include "Form.h"

#include <climits>
#include <cstdlib>

namespace qm {

namespace {
bool overlaps(int a, int aLength, int b, int bLength) { return a < b + bLength && b < a + aLength; }
} // namespace

int NamingDistance(const Twips& caption, const Twips& box, bool asHeader)
{
    // A header's bottom and the box's top may be this far apart in twips.
    constexpr int kTouch = 120;
    if (asHeader && overlaps(caption.left, caption.width, box.left, box.width) &&
        caption.top + caption.height <= box.top + kTouch && caption.top + caption.height >= box.top - kTouch)
        return std::abs(caption.left - box.left);
    const int middle = caption.top + caption.height / 2;
    if (middle >= box.top && middle < box.top + box.height && caption.left + caption.width / 2 < box.left)
        return std::abs(box.left - (caption.left + caption.width));
    return -1;
}

namespace {

// The nearest control of one kind in the box's container that names it.
template <class Kind>
const Control* nearest(const Form& form, const Control& box, bool asHeader)
{
    const Control* best = nullptr;
    int bestDistance = INT_MAX;
    for (const Control* c : form.Controls()) {
        if (c == &box || !dynamic_cast<const Kind*>(c) || form.ContainerOf(*c) != form.ContainerOf(box))
            continue;
        // A label's caption may come only once its form has loaded; an
        // option button's is there from the start, and without one it names nothing.
        if (!asHeader && c->Caption().empty())
            continue;
        const int d = NamingDistance(c->Geometry(), box.Geometry(), asHeader);
        if (d >= 0 && d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

} // namespace

const Control* NamingControl(const Form& form, const Control& box)
{
    if (const Control* label = nearest<Label>(form, box, true))
        return label;
    return nearest<OptionButton>(form, box, false);
}

std::string UnlabelledBoxName(const Form& form, const Control& box)
{
    const Control* namer = NamingControl(form, box);
    if (namer && !dynamic_cast<const Label*>(namer))
        return namer->Caption();
    return namer ? std::string() : box.ToolTipText();
}

} // namespace qm
