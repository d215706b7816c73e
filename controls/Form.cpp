/*
 * Builds a form hidden under its style's caption, finds each control's container as recorded by
 * own(), and wires option buttons into per-container groups.
 */
#include "Form.h"

namespace qm {

Form::Form(std::string name, FormStyle style) : Control(std::move(name)), style_(std::move(style))
{
    setCaption(style_.caption);
    setVisible(false);
}

const std::string& Form::ContainerOf(const Control& c) const
{
    // A control that own() never added gets this empty name, the same as one sitting on the form
    // itself.
    static const std::string kForm;
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == &c)
            return containers_[i];
    return kForm;
}

void Form::groupOptionButtons()
{
    // Only buttons owned at this call get a chosen callback, though each callback scans controls_
    // as it stands when clicked.
    for (Control* c : controls_) {
        if (auto* o = dynamic_cast<OptionButton*>(c)) {
            o->chosen = [this](OptionButton& picked) {
                for (Control* other : controls_)
                    if (auto* p = dynamic_cast<OptionButton*>(other);
                        p && p != &picked && p->Container() == picked.Container())
                        p->setValue(false);
            };
        }
    }
}

} // namespace qm
