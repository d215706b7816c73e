#pragma once
// One widget for each kind of control model, kept in step with the model
// through its observer, with the user's input handed back to the model,
// which raises the form's handler.
#include "Control.h"
#include "Form.h"
#include "GuardedHandler.h"

#include <QRect>

class QWidget;

namespace qm {

// What a control's widget needs of the window it is in.
struct ControlSite {
    Form* form = nullptr;                  // whose handlers the widget's input runs
    QWidget* top = nullptr;                // the window: its captions are fitted again when one changes
    const HandlerFailed* failed = nullptr; // read at each failure, so it may be replaced after binding
    double dpiX = 96, dpiY = 96;           // twips to pixels for this window's controls
};

// The control's rectangle at the site's density.
QRect ControlPixels(const ControlSite& site, const Twips& t);

// Makes the widget for a control inside PARENT, placed, named after the
// control and observing it. The caller clears the observer when unbinding.
QWidget* BindControl(Control& c, QWidget* parent, const ControlSite& site);

} // namespace qm
