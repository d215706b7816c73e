/*
 * Works out the order in which a form's child windows are created. CreationOrder keeps the
 * controls TakesFocus accepts and sorts them by TabIndex. It pulls each container's option buttons
 * together and puts each box's naming label, or an unseen name, just before the box. Every
 * remaining control is appended in reverse form order.
 */
#include "TabOrder.h"

#include "LabelPlacement.h"

#include <algorithm>
#include <map>
#include <set>

namespace qm::win32 {

namespace {

// The focus-taking controls that get a naming label or an unseen name placed before them.
bool isBox(const Control* c)
{
    return dynamic_cast<const TextBox*>(c) || dynamic_cast<const ListBox*>(c) || dynamic_cast<const ComboBox*>(c);
}

} // namespace

bool TakesFocus(const Control& c)
{
    return dynamic_cast<const TextBox*>(&c) || dynamic_cast<const ListBox*>(&c) || dynamic_cast<const ComboBox*>(&c) ||
           dynamic_cast<const CommandButton*>(&c) || dynamic_cast<const OptionButton*>(&c);
}

const Label* NamingLabel(const Form& form, const Control& box)
{
    return dynamic_cast<const Label*>(NamingControl(form, box));
}

std::vector<Placed> CreationOrder(const Form& form)
{
    std::vector<Control*> stops;
    for (Control* c : form.Controls())
        if (TakesFocus(*c))
            stops.push_back(c);
    // The sort is stable, so controls with an equal TabIndex keep their form order.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });

    // Each container's option buttons, in tab order, join the first of them.
    std::map<std::string, std::vector<Control*>> groups;
    for (Control* c : stops)
        if (auto* o = dynamic_cast<OptionButton*>(c))
            groups[o->Container()].push_back(c);

    std::vector<Placed> out;
    std::set<const Control*> placed;
    for (Control* c : stops) {
        // Skips option buttons already placed with their group, and labels already raised before
        // an earlier box.
        if (placed.count(c))
            continue;
        if (auto* o = dynamic_cast<OptionButton*>(c)) {
            bool first = true;
            for (Control* member : groups[o->Container()]) {
                out.push_back({member, first});
                placed.insert(member);
                first = false;
            }
            continue;
        }
        if (isBox(c)) {
            // A label already placed before another box is not repeated, and this box then gets no
            // unseen name either.
            if (const Label* label = NamingLabel(form, *c); label && !placed.count(label)) {
                out.push_back({const_cast<Label*>(label), true, true});
                placed.insert(label);
            } else if (!label) {
                if (std::string name = UnlabelledBoxName(form, *c); !name.empty())
                    out.push_back({nullptr, false, false, std::move(name)});
            }
        }
        out.push_back({c, true});
        placed.insert(c);
    }
    const auto& reading = form.Controls();
    // In reverse: a frame listed before a picture in the form is created after it, so the frame
    // lies under.
    for (auto it = reading.rbegin(); it != reading.rend(); ++it)
        if (!placed.count(*it))
            out.push_back({*it, true});
    return out;
}

} // namespace qm::win32
