#pragma once
// A form's top-level window: its frame's buttons, and a close box that asks
// the form.
#include "Form.h"
#include "GuardedHandler.h"

#include <QCloseEvent>

#include <exception>
#include <utility>

namespace qm {

// The window flags for a form's frame.
Qt::WindowFlags WindowFlagsFor(FrameStyle frame);

// A window whose close box asks the form: the form's QueryClose decides
// whether it hides, unloads or ends the program, so the window never closes itself.
// A failure in the form's handler is given to CLOSEFAILED, named.
template <class Base>
class FormWindow : public Base {
public:
    FormWindow(Form* form, HandlerFailed closeFailed) : form_(form), closeFailed_(std::move(closeFailed)) {}
    void detach() { form_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        Form* f = form_;
        if (!f)
            return;
        try {
            f->userClose();
        } catch (const std::exception& x) {
            closeFailed_(f->Name() + ".QueryClose", x.what());
        }
    }

private:
    Form* form_;
    HandlerFailed closeFailed_;
};

} // namespace qm
