#include "Class1.h"

namespace qm {

std::optional<uint32_t> ExitWindowsFlags(int32_t option)
{
    // Never EWX_FORCE (4): that closes programs without asking, and their
    // unsaved work is lost. EWX_FORCEIFHUNG (0x10) ends only the programs that
    // do not answer the question at all; one that answers may ask its user to
    // save, or refuse.
    constexpr uint32_t kLogOff = 0, kShutdown = 1, kReboot = 2, kPowerOff = 8, kForceIfHung = 0x10;
    switch (option) {
    case 0:
        return kLogOff | kForceIfHung;
    case 1:
        return kShutdown | kForceIfHung;
    // The restart request carries the shut-down bit as well as the reboot bit.
    case 2:
        return kShutdown | kReboot | kForceIfHung;
    case 8:
        return kPowerOff | kForceIfHung;
    default:
        return std::nullopt;
    }
}

std::string Class1::ExitWindows(int32_t option)
{
    // The privilege is enabled whatever the option, even one that requests nothing.
    EnableShutdownPrivilege();
    if (auto flags = ExitWindowsFlags(option))
        return backend_.requestSessionEnd(option, *flags);
    return {};
}

} // namespace qm
