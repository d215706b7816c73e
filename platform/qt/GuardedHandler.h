#pragma once
// A model's handler run by user input. A failure that no handler caught is
// told with the handler's name, and the program goes on.
#include "Control.h"
#include "Form.h"

#include <exception>
#include <functional>
#include <string>

namespace qm {

// Told the handler's name ("Form3.Command1_Click") and the reason it failed.
using HandlerFailed = std::function<void(const std::string& handler, const std::string& reason)>;

template <class F>
void guarded(const HandlerFailed& failed, const std::string& handler, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        failed(handler, e.what());
    }
}

// The handler as the code names it: "Form3.Command1_Click".
inline std::string handlerName(const Form& form, const Control& c, const char* event)
{
    return form.Name() + "." + c.Name() + "_" + event;
}

} // namespace qm
