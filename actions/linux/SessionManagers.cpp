#include "SessionManagers.h"

#include "EventLog.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <chrono>

namespace qm {

namespace {

using Clock = std::chrono::steady_clock;

// As long as any other request may take: the managers answer at
// once and do their work afterwards.
constexpr std::chrono::milliseconds kBudget{1000};

struct Manager {
    const char* desktop;
    const char* service;
    const char* path;
    const char* interface;
    // The call for a session option, with its arguments; an empty name for an
    // option it has nothing for.
    QDBusMessage (*request)(const Manager&, int32_t option);
};

QDBusMessage call(const Manager& m, const char* method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(m.service), QLatin1String(m.path),
                                                          QLatin1String(m.interface), QLatin1String(method));
    message.setArguments(arguments);
    return message;
}

// Logout mode 1: no confirmation of its own, since the notice asked already;
// unlike mode 2 it still waits for the programs that hold the log-out back.
// Shutdown and Reboot take no arguments; GNOME may still show its own dialog.
QDBusMessage gnome(const Manager& m, int32_t option)
{
    switch (option) {
    case 0:
        return call(m, "Logout", {QVariant::fromValue(1u)});
    case 2:
        return call(m, "Reboot");
    default:
        return call(m, "Shutdown");
    }
}

// Plasma's logout, logoutAndShutdown and logoutAndReboot ask no question of
// their own and let each program save or cancel.
QDBusMessage kde(const Manager& m, int32_t option)
{
    switch (option) {
    case 0:
        return call(m, "logout");
    case 2:
        return call(m, "logoutAndReboot");
    default:
        return call(m, "logoutAndShutdown");
    }
}

// Plasma before 5.25 has only ksmserver's logout(confirm, type, mode): no
// confirmation (0), log out only (0), reboot (1) or halt (2), the default mode (-1).
QDBusMessage ksmserver(const Manager& m, int32_t option)
{
    const int type = option == 0 ? 0 : option == 2 ? 1 : 2;
    return call(m, "logout", {0, type, -1});
}

// Logout(show_dialog, allow_save), Shutdown(allow_save), Restart(allow_save):
// no dialog of its own, and the programs may save.
QDBusMessage xfce(const Manager& m, int32_t option)
{
    switch (option) {
    case 0:
        return call(m, "Logout", {false, true});
    case 2:
        return call(m, "Restart", {true});
    default:
        return call(m, "Shutdown", {true});
    }
}

// In the order asked: a desktop runs one of them.
const Manager kManagers[] = {
    {"GNOME", "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager", gnome},
    {"KDE", "org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", kde},
    {"KDE", "org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface", ksmserver},
    {"Xfce", "org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager", xfce},
};

int remainingMs(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool owned(const QDBusConnection& bus, const char* service, Clock::time_point end)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QLatin1String(service);
    const int ms = remainingMs(end);
    if (ms <= 0)
        return false;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, ms);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

// A manager that does not know the call (an older version) is passed over;
// any other error is its answer.
bool unknownCall(const QDBusMessage& reply)
{
    const QDBusError::ErrorType e = QDBusError(reply).type();
    return e == QDBusError::UnknownMethod || e == QDBusError::UnknownObject || e == QDBusError::UnknownInterface;
}

const char* kindName(int32_t option)
{
    switch (option) {
    case 0:
        return "Log Off";
    case 2:
        return "Restart";
    default:
        return "Shut Down";
    }
}

void log(const std::string& line)
{
    if (eventLogEnabled())
        logEvent(line);
}

} // namespace

std::optional<std::string> AskDesktopSessionManager(int32_t option)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const std::string kind = kindName(option);
    if (!bus.isConnected()) {
        log(kind + ": no session bus, so no desktop session manager; asking logind");
        return std::nullopt;
    }
    const Clock::time_point end = Clock::now() + kBudget;
    for (const Manager& m : kManagers) {
        if (!owned(bus, m.service, end))
            continue;
        const QDBusMessage request = m.request(m, option);
        const std::string who = std::string("the ") + m.desktop + " session manager (" + m.service + ")";
        const int ms = remainingMs(end);
        const QDBusMessage reply = ms > 0
                                       ? bus.call(request, QDBus::Block, ms)
                                       : request.createErrorReply(QDBusError::Timeout, QStringLiteral("no time left"));
        if (reply.type() == QDBusMessage::ReplyMessage) {
            log(kind + ": asked " + who + " to " + request.member().toStdString());
            return std::string();
        }
        const std::string error = (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
        if (unknownCall(reply)) {
            log(kind + ": " + who + " does not know " + request.member().toStdString() + " (" + error + ")");
            continue;
        }
        // Never logind after a manager that was reached: logind would end the
        // programs that this one let keep their work.
        return who + " refused: " + error;
    }
    log(kind + ": no desktop session manager (GNOME, KDE, Xfce) is on the session bus; asking logind");
    return std::nullopt;
}

} // namespace qm
