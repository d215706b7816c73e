#pragma once
// A notification through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), without waiting for it.
#include <QString>

#include <functional>

namespace qm {

// Sends the notice and returns at once. When no service takes it (no
// session bus, nobody owns the name, an error answer), `unsent` runs later,
// on this thread, so the caller can show it another way.
void NotifyDesktop(const QString& summary, const QString& body, std::function<void()> unsent);

} // namespace qm
