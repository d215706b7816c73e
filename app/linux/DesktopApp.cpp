#include "DesktopApp.h"

#include "Backends.h"
#include "Form1.h"
#include "HandlerFailure.h"
#include "QtDesktop.h"
#include "QtFrontEnd.h"
#include "QueuedRecognizer.h"
#include "SignalExit.h"
#include "StallProbe.h"
#include "WindowSet.h"

#include <QApplication>

namespace qm {

int RunDesktop(Recognizer& engine, const StartedHook& started)
{
    // The tray icon keeps the program running while its windows are hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());

    // Declared in this order so that each outlives what uses it.
    QtDesktop desktop;
    QtFrontEnd frontEnd;
    QueuedRecognizer recognizer(engine);
    // The player's and the session's answers come back to this thread as
    // queued calls on this object; deleting it drops any still waiting.
    QObject answers;
    const PostToWindow post = [&answers](std::function<void()> event) {
        QMetaObject::invokeMethod(&answers, std::move(event), Qt::QueuedConnection);
    };
    WindowSet set({desktop, frontEnd, recognizer, DesktopPlayer(), DesktopSession(), post});

    // A failure that no handler caught is told with the handler's name, and
    // the program goes on with the next command.
    auto report = [&desktop](const std::string& handler, const std::string& reason) {
        desktop.messageBox(HandlerFailedMessage(handler, reason));
    };
    frontEnd.failed = report;
    recognizer.failed = report;
    set.requests.failed = [&report](const std::string& reason) { report("a player or session request", reason); };

    // Asked to end (a log-out, kill, Ctrl+C): end as Exit does, also while a
    // box of the start-up waits.
    bool ended = false;
    ExitOnSignals onSignal([&set, &ended] {
        ended = true;
        set.form1().mnu_exit_Click();
    });

    try {
        if (!set.start())
            return 1;
    } catch (const std::exception& e) {
        desktop.messageBox(std::string(kAppTitle) + " cannot start: " + e.what());
        return 1;
    }
    if (ended)
        return 0;
    if (started)
        started(set, frontEnd);
    // From here on, past the start-up's own work: bench/gui/stall.sh.
    StallProbe probe;
    return QApplication::exec();
}

} // namespace qm
