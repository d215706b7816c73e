#pragma once
// The desktop's own session manager on the session bus: GNOME's, KDE's
// (Plasma's, or ksmserver's on older Plasma) or Xfce's. Asked to log off, shut down or restart, it asks the running
// programs first, and one with unsaved work may let its user save or refuse;
// logind, by contrast, ends every process of the session at once.
#include <cstdint>
#include <optional>
#include <string>

namespace qm {

// Asks the first session manager that owns its name on the session bus.
// Nothing when none is there, so that the caller turns to logind; else the
// manager's refusal, empty when it took the request.
std::optional<std::string> AskDesktopSessionManager(int32_t option);

} // namespace qm
