#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace qm {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Servers that take markup in the body would read "<" and "&" in a path as
// markup. Only those three are escaped: a server without markup shows the
// rest as it is, quotes included.
QString plain(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

} // namespace

void NotifyDesktop(const QString& summary, const QString& body, std::function<void()> unsent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTimer::singleShot(0, [unsent = std::move(unsent)] { unsent(); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The notice stays for the server's usual time; nothing else is asked of it.
    call.setArguments({QStringLiteral("Quillmere Voice Command"), 0u, QStringLiteral("audio-input-microphone"), summary,
                       plain(body), QStringList(), QVariantMap(), -1});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [unsent = std::move(unsent)](QDBusPendingCallWatcher* w) {
                         if (w->isError())
                             unsent();
                         w->deleteLater();
                     });
}

} // namespace qm
