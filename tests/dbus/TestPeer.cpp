// A stand-in for the services the Linux actions talk to, on a private bus:
//
//   qm_dbus_test_peer player BUS_NAME   an MPRIS 2 media player under BUS_NAME
//   qm_dbus_test_peer login1            logind's manager and its session objects
//   qm_dbus_test_peer notifications     the desktop's notification service
//   qm_dbus_test_peer session DESKTOP   the session manager of gnome, kde, ksmserver or xfce
//
// It records every request it receives (property reads excepted) and answers
// them the way the real service would, rejecting wrong argument types. With
// Silent (b) set it answers nothing and records property reads too. The test
// reads the record and changes the peer's state through org.quillmere.TestPeer
// at /org/quillmere/TestPeer: Calls() -> as, Reset(), Configure(s key, v value).
// "ready" on stdout means the bus name is owned and the objects are exported.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/prctl.h>

namespace {

// The standard properties interface. Property reads and the player's volume write both arrive
// through it.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The control interface and path are served by the same object as the service, so the record and
// the settings are shared by both.
const QString kTestInterface = QStringLiteral("org.quillmere.TestPeer");
const QString kTestPath = QStringLiteral("/org/quillmere/TestPeer");

// The base class for every role. A single virtual object receives both the service's objects and
// the control path. calls_ is the record that the control path returns, and settings_ is the state
// that Configure changes and that serve reads.
class Peer : public QDBusVirtualObject {
public:
    // Returns empty introspection, since the clients here call methods by name and do not
    // introspect.
    QString introspect(const QString&) const override { return {}; }

    // Control requests are checked before Silent, so Calls, Reset and Configure keep working on a
    // hung peer. Returning true marks every message as handled, so Qt sends no error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QString signature = message.signature();
        QDBusMessage reply;
        if (message.path() == kTestPath) {
            // Any other interface on the control path gets UnknownMethod, even for a known member
            // name.
            if (message.interface() != kTestInterface)
                reply = unknown(message);
            else if (member == QLatin1String("Calls"))
                reply = message.createReply(calls_);
            else if (member == QLatin1String("Reset")) {
                // Reset clears only the record. The settings stay as configured, and PeerProcess
                // callers set them again where needed.
                calls_.clear();
                reply = message.createReply();
            } else if (member == QLatin1String("Configure") && signature == QLatin1String("sv")) {
                // Accepts only the sv signature. Any key is stored, and keys that no role reads
                // are simply ignored. For example, Configure("Volume", 0.5) stores 0.5 under
                // Volume.
                settings_[message.arguments().at(0).toString()] = unwrap(message.arguments().at(1));
                reply = message.createReply();
            } else
                reply = unknown(message);
        } else if (settings_.value(QStringLiteral("Silent")).toBool()) {
            // A hung peer: it takes every request in and answers none.
            const QVariantList args = message.arguments();
            // Property reads are recorded with their name, such as "Get PlaybackStatus", and other
            // members by name alone, such as "PlayPause". Returning before send leaves the caller
            // waiting until its own timeout.
            calls_ << (member == QLatin1String("Get") && args.size() == 2
                           ? QStringLiteral("Get ") + args.at(1).toString()
                           : member);
            return true;
        } else {
            // The role answers everything outside the control path, including requests for paths
            // it does not serve.
            reply = serve(message);
        }
        // Errors are sent the same way as replies, so every request except the silent ones gets
        // exactly one answer.
        connection.send(reply);
        return true;
    }

protected:
    // Each role returns a reply or an error reply. Recording the request is its own job.
    virtual QDBusMessage serve(const QDBusMessage& message) = 0;

    // Configure and Properties.Set carry their value as a variant argument, and this extracts the
    // inner value.
    static QVariant unwrap(const QVariant& value) { return qvariant_cast<QDBusVariant>(value).variant(); }
    // The error text names interface.member, which makes a wrong interface visible in the test's
    // failure message.
    static QDBusMessage unknown(const QDBusMessage& message)
    {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                        message.interface() + '.' + message.member());
    }
    static QDBusMessage invalidArgs(const QDBusMessage& message)
    {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                        message.member() + QStringLiteral(" does not take ") + message.signature());
    }
    // Properties.Get returns a variant, so the value is wrapped before it goes into the reply.
    static QDBusMessage propertyReply(const QDBusMessage& message, const QVariant& value)
    {
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
    }

    // Kept in arrival order. Tests compare it as a whole list, so the order of calls matters.
    QStringList calls_;
    QVariantMap settings_;
};

// Settings: PlaybackStatus (s), Volume (d), VolumeReadable (b).
class Player : public Peer {
public:
    // Defaults are stopped, full volume and a readable volume. Tests change them through Configure
    // before acting.
    Player()
    {
        settings_[QStringLiteral("PlaybackStatus")] = QStringLiteral("Stopped");
        settings_[QStringLiteral("Volume")] = 1.0;
        settings_[QStringLiteral("VolumeReadable")] = true;
    }

protected:
    QDBusMessage serve(const QDBusMessage& message) override
    {
        const QString interface = message.interface();
        const QString member = message.member();
        const QString signature = message.signature();
        const QVariantList args = message.arguments();
        // SubPath registration also delivers child paths, and this check rejects them.
        if (message.path() != QLatin1String("/org/mpris/MediaPlayer2"))
            return unknown(message);

        // Quit and Raise take no arguments, so any argument is answered with InvalidArgs and
        // nothing is recorded.
        if (interface == QLatin1String("org.mpris.MediaPlayer2") && (member == "Quit" || member == "Raise")) {
            if (!signature.isEmpty())
                return invalidArgs(message);
            calls_ << member;
            return message.createReply();
        }
        if (interface == QLatin1String("org.mpris.MediaPlayer2.Player")) {
            static const QStringList plain{"Play", "PlayPause", "Pause", "Stop", "Next", "Previous"};
            if (plain.contains(member)) {
                if (!signature.isEmpty())
                    return invalidArgs(message);
                calls_ << member;
                return message.createReply();
            }
            // Seek takes a 64-bit offset, recorded as given. For example, an offset of 5000000 is
            // recorded as "Seek 5000000".
            if (member == QLatin1String("Seek")) {
                if (signature != QLatin1String("x"))
                    return invalidArgs(message);
                calls_ << QStringLiteral("Seek %1").arg(args.at(0).toLongLong());
                return message.createReply();
            }
            return unknown(message);
        }
        if (interface == kProperties) {
            // Property requests for any interface other than the player's are refused below.
            const bool ofPlayer = !args.isEmpty() &&
                                  args.at(0).toString() == QLatin1String("org.mpris.MediaPlayer2.Player");
            if (member == QLatin1String("Get") && signature == QLatin1String("ss") && ofPlayer) {
                const QString name = args.at(1).toString();
                // PlaybackStatus is returned exactly as configured, with no check that it is a
                // valid status.
                if (name == QLatin1String("PlaybackStatus"))
                    return propertyReply(message, settings_.value(name));
                // When VolumeReadable is false, the read fails with InvalidArgs and the client
                // gets no level to step from.
                if (name == QLatin1String("Volume") && settings_.value("VolumeReadable").toBool())
                    return propertyReply(message, settings_.value(name).toDouble());
                return invalidArgs(message);
            }
            // Only Volume can be set, and the value must be a double. The new value is stored, so
            // the next Get returns what was just written.
            if (member == QLatin1String("Set") && signature == QLatin1String("ssv") && ofPlayer &&
                args.at(1).toString() == QLatin1String("Volume")) {
                const QVariant value = unwrap(args.at(2));
                if (value.typeId() != QMetaType::Double)
                    return invalidArgs(message);
                // Six significant digits: what was meant, without the noise of
                // binary fractions.
                calls_ << QStringLiteral("Set Volume %1").arg(value.toDouble(), 0, 'g', 6);
                settings_[QStringLiteral("Volume")] = value;
                return message.createReply();
            }
            // Other members, such as GetAll, or other properties, are refused.
            return invalidArgs(message);
        }
        return unknown(message);
    }
};

// Settings: SessionPid (u) is the one process GetSessionByPID knows, in session
// SessionId (s); AutoSessionId (s) is the session at .../session/auto, none
// when empty; Refuse (b) denies every power and session request, as logind
// does when its policy says no.
class Login1 : public Peer {
public:
    // A SessionPid of 0 matches no lookup, and empty ids mean that no session exists, until a test
    // configures them.
    Login1()
    {
        settings_[QStringLiteral("SessionPid")] = 0u;
        settings_[QStringLiteral("SessionId")] = QString();
        settings_[QStringLiteral("AutoSessionId")] = QString();
        settings_[QStringLiteral("Refuse")] = false;
    }

protected:
    // Session ids become object path elements the way logind escapes them.
    static QString sessionPath(const QString& id)
    {
        // ASCII letters and digits are kept, except a leading digit. Every other character becomes
        // an underscore followed by at least two lowercase hex digits. For example, "7" becomes
        // "_37" and "c3" stays "c3".
        QString element;
        for (qsizetype i = 0; i < id.size(); ++i) {
            const QChar c = id.at(i);
            const bool plain = (c.isLetterOrNumber() && c.unicode() < 128) && !(i == 0 && c.isDigit());
            element += plain ? QString(c) : QStringLiteral("_%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
        return QStringLiteral("/org/freedesktop/login1/session/") + element;
    }

    // Serve calls this after recording, so a refused request still appears in the record.
    QDBusMessage answer(const QDBusMessage& message) const
    {
        if (settings_.value("Refuse").toBool())
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                            QStringLiteral("Access denied"));
        return message.createReply();
    }

    QDBusMessage serve(const QDBusMessage& message) override
    {
        const QString interface = message.interface();
        const QString member = message.member();
        const QString signature = message.signature();
        const QVariantList args = message.arguments();

        if (message.path() == QLatin1String("/org/freedesktop/login1") &&
            interface == QLatin1String("org.freedesktop.login1.Manager")) {
            // The boolean argument is recorded as interactive or non-interactive, and Refuse
            // applies to both methods.
            if (member == QLatin1String("PowerOff") || member == QLatin1String("Reboot")) {
                if (signature != QLatin1String("b"))
                    return invalidArgs(message);
                calls_ << member + (args.at(0).toBool() ? QStringLiteral(" interactive")
                                                        : QStringLiteral(" non-interactive"));
                return answer(message);
            }
            // The session id is recorded as given, with no check that such a session exists.
            if (member == QLatin1String("TerminateSession")) {
                if (signature != QLatin1String("s"))
                    return invalidArgs(message);
                calls_ << QStringLiteral("TerminateSession ") + args.at(0).toString();
                return answer(message);
            }
            // The lookup is recorded and is never refused. It returns the escaped path of
            // SessionId only when the pid equals SessionPid and the id is not empty. Otherwise it
            // answers NoSessionForPID.
            if (member == QLatin1String("GetSessionByPID")) {
                if (signature != QLatin1String("u"))
                    return invalidArgs(message);
                const uint pid = args.at(0).toUInt();
                calls_ << QStringLiteral("GetSessionByPID %1").arg(pid);
                const QString id = settings_.value("SessionId").toString();
                if (pid == settings_.value("SessionPid").toUInt() && !id.isEmpty())
                    return message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath(id))));
                return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                                QStringLiteral("PID %1 does not belong to any known session").arg(pid));
            }
            return unknown(message);
        }
        // Reading a session's Id property works on any path, and it is not recorded. The escaped
        // path of SessionId answers that id, and the auto path answers AutoSessionId. Any other
        // path gets UnknownObject.
        if (interface == kProperties && member == QLatin1String("Get") && signature == QLatin1String("ss") &&
            args.at(0).toString() == QLatin1String("org.freedesktop.login1.Session") &&
            args.at(1).toString() == QLatin1String("Id")) {
            const QString id = settings_.value("SessionId").toString();
            const QString autoId = settings_.value("AutoSessionId").toString();
            if (!id.isEmpty() && message.path() == sessionPath(id))
                return propertyReply(message, id);
            if (!autoId.isEmpty() && message.path() == QLatin1String("/org/freedesktop/login1/session/auto"))
                return propertyReply(message, autoId);
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), message.path());
        }
        return unknown(message);
    }
};

// Records "Notify <app>|<summary>|<body>" for each notice; with Refuse (b)
// set it answers every Notify with an error, as a broken service would.
class Notifications : public Peer {
protected:
    QDBusMessage serve(const QDBusMessage& message) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (message.path() != QLatin1String("/org/freedesktop/Notifications") ||
            message.interface() != QLatin1String("org.freedesktop.Notifications"))
            return unknown(message);
        if (member == QLatin1String("Notify")) {
            // Only the full notification signature is accepted. The record keeps argument 0, the
            // application, argument 3, the summary, and argument 4, the body.
            if (message.signature() != QLatin1String("susssasa{sv}i"))
                return invalidArgs(message);
            calls_ << QStringLiteral("Notify %1|%2|%3")
                          .arg(args.at(0).toString(), args.at(3).toString(), args.at(4).toString());
            if (settings_.value(QStringLiteral("Refuse")).toBool())
                return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                QStringLiteral("refused"));
            // The returned id is the record's size after this notice, so the first notice gets 1.
            // After a Reset, the ids start again from 1.
            return message.createReply(QVariant::fromValue(static_cast<uint>(calls_.size())));
        }
        // The reported capabilities are only "body".
        if (member == QLatin1String("GetCapabilities"))
            return message.createReply(QStringList{QStringLiteral("body")});
        return unknown(message);
    }
};

// The desktops' session managers, each with its own names and signatures.
// Settings: Refuse (b) answers every request with an error, as a manager does
// when a program holds the session end back.
class SessionManager : public Peer {
public:
    // A method of a session manager: its member name and the signature it requires.
    struct Method {
        const char* name;
        const char* signature;
    };
    // A fresh manager accepts every request until a test configures Refuse.
    SessionManager(QString path, QString interface, std::vector<Method> methods)
        : path_(std::move(path)), interface_(std::move(interface)), methods_(std::move(methods))
    {
        settings_[QStringLiteral("Refuse")] = false;
    }

    // Returns null for an unknown desktop, and main turns that into the usage error. The caller
    // owns the object.
    static SessionManager* of(const QString& desktop)
    {
        if (desktop == QLatin1String("gnome"))
            return new SessionManager(QStringLiteral("/org/gnome/SessionManager"),
                                      QStringLiteral("org.gnome.SessionManager"),
                                      {{"Logout", "u"}, {"Shutdown", ""}, {"Reboot", ""}});
        if (desktop == QLatin1String("kde"))
            return new SessionManager(QStringLiteral("/Shutdown"), QStringLiteral("org.kde.Shutdown"),
                                      {{"logout", ""}, {"logoutAndShutdown", ""}, {"logoutAndReboot", ""}});
        if (desktop == QLatin1String("ksmserver"))
            return new SessionManager(QStringLiteral("/KSMServer"), QStringLiteral("org.kde.KSMServerInterface"),
                                      {{"logout", "iii"}});
        if (desktop == QLatin1String("xfce"))
            return new SessionManager(QStringLiteral("/org/xfce/SessionManager"),
                                      QStringLiteral("org.xfce.Session.Manager"),
                                      {{"Logout", "bb"}, {"Shutdown", "b"}, {"Restart", "b"}});
        return nullptr;
    }
    // The bus name can differ from the interface, as with ksmserver. Main calls this only after
    // of() has accepted the desktop, so the xfce fallback never hides an unknown name.
    static QString serviceOf(const QString& desktop)
    {
        if (desktop == QLatin1String("gnome"))
            return QStringLiteral("org.gnome.SessionManager");
        if (desktop == QLatin1String("kde"))
            return QStringLiteral("org.kde.Shutdown");
        if (desktop == QLatin1String("ksmserver"))
            return QStringLiteral("org.kde.ksmserver");
        return QStringLiteral("org.xfce.SessionManager");
    }
    const QString& path() const { return path_; }

protected:
    // The request must match both path and interface. A member is then looked up by name, and a
    // known name with the wrong signature is answered with InvalidArgs.
    QDBusMessage serve(const QDBusMessage& message) override
    {
        if (message.path() != path_ || message.interface() != interface_)
            return unknown(message);
        for (const Method& m : methods_) {
            if (message.member() != QLatin1String(m.name))
                continue;
            if (message.signature() != QLatin1String(m.signature))
                return invalidArgs(message);
            // "Logout 1", "Logout false true", "Shutdown true", "logout".
            QString call = message.member();
            // Booleans are written as true or false, and other arguments in their string form. For
            // example, ksmserver's logout(0, 0, -1) is recorded as "logout 0 0 -1".
            for (const QVariant& a : message.arguments())
                call += QLatin1Char(' ') + (a.typeId() == QMetaType::Bool
                                                ? QString::fromLatin1(a.toBool() ? "true" : "false")
                                                : a.toString());
            calls_ << call;
            // The call is recorded before a refusal. Every desktop gets the same error name, and
            // tests check its message text.
            if (settings_.value(QStringLiteral("Refuse")).toBool())
                return message.createErrorReply(QStringLiteral("org.gnome.SessionManager.NotInRunning"),
                                                QStringLiteral("a program holds the session end back"));
            return message.createReply();
        }
        return unknown(message);
    }

private:
    QString path_, interface_;
    std::vector<Method> methods_;
};

// The message goes to stderr, which PeerProcess includes in its failure. The return value becomes
// the exit status.
int fail(const char* what)
{
    std::fprintf(stderr, "qm_dbus_test_peer: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Leave with the test that started us, even if it crashed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    // The application object must exist before any bus connection or event loop is used.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Peer* peer = nullptr;
    QString busName, objectPath;
    // The role is chosen by the number of arguments and the first argument. Anything else gets the
    // usage message.
    if (args.size() == 3 && args.at(1) == QLatin1String("player")) {
        peer = new Player;
        busName = args.at(2);
        objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    } else if (args.size() == 2 && args.at(1) == QLatin1String("login1")) {
        peer = new Login1;
        busName = QStringLiteral("org.freedesktop.login1");
        objectPath = QStringLiteral("/org/freedesktop/login1");
    } else if (args.size() == 2 && args.at(1) == QLatin1String("notifications")) {
        peer = new Notifications;
        busName = QStringLiteral("org.freedesktop.Notifications");
        objectPath = QStringLiteral("/org/freedesktop/Notifications");
    } else if (SessionManager* manager = args.size() == 3 && args.at(1) == QLatin1String("session")
                                             ? SessionManager::of(args.at(2))
                                             : nullptr) {
        // The manager's own path is exported, so each desktop's requests land on the path it
        // expects.
        peer = manager;
        busName = SessionManager::serviceOf(args.at(2));
        objectPath = manager->path();
    } else {
        return fail(
            "usage: qm_dbus_test_peer player BUS_NAME | login1 | notifications | session gnome|kde|ksmserver|xfce");
    }
    // The application owns the peer and deletes it when it is destroyed.
    peer->setParent(&app);

    // Only the private bus the test set up: never the user's or the machine's.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail("no session bus");
    // The service path is registered with SubPath, so login1's session paths reach the same
    // object. The control path needs only its single node.
    if (!bus.registerVirtualObject(objectPath, peer, QDBusConnection::SubPath) ||
        !bus.registerVirtualObject(kTestPath, peer, QDBusConnection::SingleNode))
        return fail("cannot export the objects");
    // The name is taken last, so a client that finds the name also finds both objects exported.
    if (!bus.registerService(busName))
        return fail("cannot own the bus name");
    std::puts("ready");
    // Stdout is a pipe here and is block-buffered, so without this flush the test would not see
    // "ready" until exit.
    std::fflush(stdout);
    // Runs until the test's SIGTERM, from PeerProcess's destructor or from the parent-death
    // signal, ends the process.
    return app.exec();
}
