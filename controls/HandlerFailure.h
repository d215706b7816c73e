// What the user is told when a handler of the user's input or of speech
// failed with an error that nothing else caught: which handler it was and
// why, so that the failure can be told apart and reported. The program goes
// on: one failed command must not cost the user the others.
#pragma once

#include "DesktopServices.h"

#include <string>

namespace qm {

// HANDLER names it as the code does: the form, then the control and its
// event, as in "Form3.Command1_Click".
inline std::string HandlerFailedMessage(const std::string& handler, const std::string& reason)
{
    return std::string(kAppTitle) + ": " + handler + " failed: " + reason;
}

} // namespace qm
