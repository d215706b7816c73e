// Class1 on the desktop backend, against a stand-in for logind on the
// private bus, which the system bus address points at as well.
#include "Class1.h"
#include "PeerProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace qm;
using qm::test::PeerProcess;

namespace {

// The logind bus name. The login1 peer takes this name, and SetUp proves that system-bus calls
// reach it.
const QString kLogin1 = QStringLiteral("org.freedesktop.login1");

// Asks the bus daemon for its unique id, so two connections that return the same id share one bus.
// A failed call or a reply with no argument yields an empty string, which SetUp rejects.
QString busId(const QDBusConnection& bus)
{
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
        QDBus::Block, 5000);
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

// Sets XDG_SESSION_ID, or removes it, for one scope.
class SessionIdVariable {
public:
    // The default initializer of saved_ runs before this body, so the previous value is captured
    // before it is overwritten. An engaged optional is written even when empty, and nullopt
    // removes the variable.
    explicit SessionIdVariable(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(kName, *value);
        else
            qunsetenv(kName);
    }
    // Puts back exactly what saved_ captured, either the old value or its absence, so the next
    // loop case and later tests start from the inherited environment.
    ~SessionIdVariable()
    {
        if (saved_)
            qputenv(kName, *saved_);
        else
            qunsetenv(kName);
    }
    // Not copyable, so the variable is restored exactly once, when the one owning scope ends.
    SessionIdVariable(const SessionIdVariable&) = delete;
    SessionIdVariable& operator=(const SessionIdVariable&) = delete;

private:
    static constexpr const char* kName = "XDG_SESSION_ID";
    // Keeps set-but-empty apart from unset, so an inherited empty XDG_SESSION_ID comes back as
    // empty instead of being removed.
    std::optional<QByteArray> saved_ = qEnvironmentVariableIsSet(kName) ? std::optional(qgetenv(kName)) : std::nullopt;
};

// Each test gets its own login1 peer, started only after the bus check has passed.
class DesktopSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The requests below must land on the stand-in, never on a real logind.
        const QDBusConnection system = QDBusConnection::systemBus();
        // A fatal assertion in SetUp skips the test body, so no power request is sent when the
        // buses differ.
        ASSERT_TRUE(system.isConnected());
        const QString id = busId(system);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_EQ(id, busId(QDBusConnection::sessionBus())) << "the system bus is not the tests' private bus";

        // The peer joins the session bus. Because the bus ids matched, the same daemon also serves
        // system-bus requests.
        login1_ = std::make_unique<PeerProcess>(QStringList{QStringLiteral("login1")}, kLogin1);
        ASSERT_TRUE(login1_->ready());
    }

    // A test may reset this pointer to stop the peer. The destructor of PeerProcess terminates the
    // process.
    std::unique_ptr<PeerProcess> login1_;
};

struct OptionCase {
    int32_t option;
    QStringList calls;
};

TEST_F(DesktopSessionTest, ShutDownAndPowerOffPowerOffAndRestartReboots)
{
    // Options 1 and 8 both power off and 2 reboots, each non-interactively. Options 3, 4 and -1
    // send nothing and still return an empty string.
    const OptionCase cases[] = {
        {1, {"PowerOff non-interactive"}},
        {8, {"PowerOff non-interactive"}},
        {2, {"Reboot non-interactive"}},
        {3, {}},
        {4, {}},
        {-1, {}},
    };
    // One session object serves every case. It is cleared only on the peer's side, so nothing it
    // keeps between calls changes the outcome.
    Class1 session(DesktopSession());
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.option);
        // Clears the record, so each comparison sees only the calls of this case.
        login1_->reset();
        EXPECT_EQ(session.ExitWindows(c.option), "") << "accepted, or nothing to ask";
        EXPECT_EQ(login1_->calls(), c.calls);
    }
}

struct LogOffCase {
    const char* name;
    bool pidKnown;                          // logind finds our pid in session "7"
    std::optional<QByteArray> xdgSessionId; // the inherited variable
    const char* autoSession;                // logind's session for "auto", "" for none
    const char* terminated;                 // nullptr: nothing is terminated
};

TEST_F(DesktopSessionTest, LogOffTerminatesTheProgramsOwnSession)
{
    // Each row takes one source away. With the pid known, session 7 wins over the variable's 99.
    // Without it the variable's 99 is used, then the auto session c3. An empty variable also falls
    // through to c3. With no source at all, only the pid lookup is recorded.
    const LogOffCase cases[] = {
        {"logind knows our process", true, QByteArray("99"), "c3", "7"},
        {"then the inherited id", false, QByteArray("99"), "c3", "99"},
        {"then logind's auto session", false, std::nullopt, "c3", "c3"},
        {"an empty id counts as none", false, QByteArray(""), "c3", "c3"},
        {"no session anywhere", false, std::nullopt, "", nullptr},
    };
    // Every case expects this lookup first, because the peer records it even when it answers
    // NoSessionForPID.
    const QString pidCall = QStringLiteral("GetSessionByPID %1").arg(::getpid());
    Class1 session(DesktopSession());
    for (const LogOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so the variable is restored at the end of each iteration.
        SessionIdVariable variable(c.xdgSessionId);
        login1_->reset();
        // A SessionPid of 0 matches no process, so the lookup fails and the later sources are
        // tried.
        login1_->configure(QStringLiteral("SessionPid"), c.pidKnown ? static_cast<uint>(::getpid()) : 0u);
        login1_->configure(QStringLiteral("SessionId"), QStringLiteral("7"));
        login1_->configure(QStringLiteral("AutoSessionId"), QString::fromLatin1(c.autoSession));
        // Option 0 is the log-off request. Its return value is not checked here, only what logind
        // received.
        session.ExitWindows(0);
        QStringList expected{pidCall};
        if (c.terminated)
            expected << QStringLiteral("TerminateSession ") + QLatin1String(c.terminated);
        EXPECT_EQ(login1_->calls(), expected);
    }
}

TEST_F(DesktopSessionTest, RefusedRequestsAreAskedOnceAndPassSilently)
{
    // With Refuse set, the peer still records each PowerOff, Reboot and TerminateSession, then
    // answers it with AccessDenied.
    login1_->configure(QStringLiteral("Refuse"), true);
    login1_->configure(QStringLiteral("AutoSessionId"), QStringLiteral("c3"));
    SessionIdVariable variable(std::nullopt);
    Class1 session(DesktopSession());
    // Silent for the user, but the caller learns why, for the log.
    for (int32_t option : {0, 1, 2, 8})
        EXPECT_NE(session.ExitWindows(option), "") << option;
    // Each request appears once, so a refusal is not retried. Log off ends session c3 because the
    // pid lookup fails and the variable is unset.
    EXPECT_EQ(login1_->calls(),
              (QStringList{QStringLiteral("GetSessionByPID %1").arg(::getpid()), "TerminateSession c3",
                           "PowerOff non-interactive", "Reboot non-interactive", "PowerOff non-interactive"}));

    // With logind gone altogether, every request still returns without throwing.
    login1_.reset();
    // With no owner for the name, every request fails with a bus error whose name appears in the
    // returned text.
    for (int32_t option : {0, 1, 2, 8})
        EXPECT_NE(session.ExitWindows(option).find("org.freedesktop.DBus.Error"), std::string::npos) << option;
}

} // namespace
