// Class1 on the desktop backend where the desktop runs a session manager of
// its own: that manager is asked, so that programs with unsaved work can save
// or refuse, and logind, which would end them all at once, is not.
#include "Class1.h"
#include "PeerProcess.h"

#include <gtest/gtest.h>

using namespace qm;
using qm::test::PeerProcess;

namespace {

struct ManagerCase {
    const char* desktop;
    const char* service;
    QStringList calls; // for log off, shut down, restart, power off
};

[[maybe_unused]] void PrintTo(const ManagerCase& c, std::ostream* os) { *os << c.desktop; }

class DesktopSessionManager : public testing::TestWithParam<ManagerCase> {};

} // namespace

TEST_P(DesktopSessionManager, IsAskedInsteadOfLogind)
{
    const ManagerCase& c = GetParam();
    PeerProcess login1({QStringLiteral("login1")}, QStringLiteral("org.freedesktop.login1"));
    PeerProcess manager({QStringLiteral("session"), QLatin1String(c.desktop)}, QLatin1String(c.service));
    ASSERT_TRUE(login1.ready() && manager.ready());
    Class1 session(DesktopSession());
    for (int32_t option : {0, 1, 2, 8})
        EXPECT_EQ(session.ExitWindows(option), "") << option;
    EXPECT_EQ(manager.calls(), c.calls);
    EXPECT_EQ(login1.calls(), QStringList()) << "logind was asked although the desktop's manager answered";

    // A manager that says no is the answer: logind is not asked in its place.
    manager.reset();
    manager.configure(QStringLiteral("Refuse"), true);
    const std::string refusal = session.ExitWindows(1);
    EXPECT_NE(refusal.find(c.service), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("a program holds the session end back"), std::string::npos) << refusal;
    EXPECT_EQ(manager.calls(), QStringList{c.calls.at(1)});
    EXPECT_EQ(login1.calls(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopSessionManager,
    testing::Values(
        // Logout mode 1: no dialog of GNOME's own, programs may still hold it back.
        ManagerCase{"gnome", "org.gnome.SessionManager", {"Logout 1", "Shutdown", "Reboot", "Shutdown"}},
        ManagerCase{"kde", "org.kde.Shutdown", {"logout", "logoutAndShutdown", "logoutAndReboot", "logoutAndShutdown"}},
        // Older Plasma: logout(confirm no, log out / halt / reboot, default mode).
        ManagerCase{
            "ksmserver", "org.kde.ksmserver", {"logout 0 0 -1", "logout 0 2 -1", "logout 0 1 -1", "logout 0 2 -1"}},
        // No dialog, saving allowed.
        ManagerCase{"xfce",
                    "org.xfce.SessionManager",
                    {"Logout false true", "Shutdown true", "Restart true", "Shutdown true"}}),
    [](const testing::TestParamInfo<ManagerCase>& info) { return std::string(info.param.desktop); });

// With two managers on the bus only the first in order is asked.
TEST(DesktopSessionManagers, OnlyOneIsAsked)
{
    PeerProcess xfce({QStringLiteral("session"), QStringLiteral("xfce")}, QStringLiteral("org.xfce.SessionManager"));
    PeerProcess gnome({QStringLiteral("session"), QStringLiteral("gnome")}, QStringLiteral("org.gnome.SessionManager"));
    ASSERT_TRUE(xfce.ready() && gnome.ready());
    Class1 session(DesktopSession());
    EXPECT_EQ(session.ExitWindows(2), "");
    EXPECT_EQ(gnome.calls(), QStringList{"Reboot"});
    EXPECT_EQ(xfce.calls(), QStringList());
}
