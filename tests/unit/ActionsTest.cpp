/*
 * Checks ExitWindowsFlags, which maps each shutdown option to its flags or to zero. It also checks
 * that Class1::ExitWindows, run against a FakeSession, counts a privilege call every time but
 * records a request only for a valid option.
 */
#include "Class1.h"
#include "FakeBackends.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(Actions, ExitWindowsFlagsAskTheOtherProgramsAndRestartCarriesTheShutdownBit)
{
    // EWX_FORCEIFHUNG (0x10), never EWX_FORCE (4).
    EXPECT_EQ(ExitWindowsFlags(0), 0x10u);
    EXPECT_EQ(ExitWindowsFlags(1), 0x11u);
    EXPECT_EQ(ExitWindowsFlags(2), 0x13u);
    EXPECT_EQ(ExitWindowsFlags(8), 0x18u);
    for (int option : {3, 4, 7, 9, -1})
        EXPECT_FALSE(ExitWindowsFlags(option)) << option;
}

TEST(Actions, ExitWindowsEnablesThePrivilegeEvenWhenItRequestsNothing)
{
    FakeSession s;
    Class1 c(s);
    // Options 3 and -1 have no flags, yet each still enables the privilege.
    c.ExitWindows(3);
    c.ExitWindows(-1);
    EXPECT_EQ(s.privilegeCalls, 2);
    EXPECT_TRUE(s.requests.empty());
    c.ExitWindows(2);
    EXPECT_EQ(s.requests, (std::vector<std::pair<int32_t, uint32_t>>{{2, 0x13u}}));
}
