#include "CommandDispatch.h"

#include "Class1.h"
#include "CommandKinds.h"
#include "EventLog.h"
#include "cls_Winamp.h"

#include <optional>

namespace qm {

namespace {

// One log line per command: ran, or failed and why. The failures the user is
// not shown (a target that does not start, no player) are found here.
void logOutcome(const std::string& phrase, std::string_view kind, const std::string& target, const std::string& cause)
{
    if (!eventLogEnabled())
        return;
    // Appended piece by piece: GCC 12 at -O3 takes "text" + string for an overlapping copy.
    std::string line = cause.empty() ? "ran " : "failed ";
    line += logQuoted(phrase);
    line += ": ";
    line += kind;
    if (!target.empty()) {
        line += ' ';
        line += logQuoted(target);
    }
    if (!cause.empty()) {
        line += ": ";
        line += cause;
    }
    logEvent(line);
}

// A command that did not happen, told in words a user reads at a glance; the
// command itself has run as it always does.
void tellFailure(DispatchContext& ctx, const std::string& text)
{
    if (ctx.notify)
        ctx.notify(text);
}

void report(DispatchContext& ctx, const std::string& phrase, const std::string& target, const std::string& reason)
{
    logOutcome(phrase, "the entry", target, reason);
    ctx.desktop.messageBox("The command for \"" + phrase + "\" (target \"" + target +
                           "\") could not be carried out: " + reason);
}

// Entries are paired across the three lists by place alone. Lists of
// different lengths come from store files that disagree, where a phrase may
// stand beside another entry's target and command: then nothing is run.
bool listsAgree(const CommandTable& t) { return t.List2.ListCount() == t.count() && t.List3.ListCount() == t.count(); }

// The player may take up to a second to answer, or never answer: the command
// is queued, and what became of it is logged and told when the answer comes
// back. Whether a player runs at all is asked on the queue's thread too, and
// only when the command failed: it chooses the words the user reads.
void sendToPlayer(DispatchContext& ctx, const CommandKind& kind, const std::string& phrase)
{
    ctx.requests.run([&player = ctx.player, code = kind.argument, what = kind.text, phrase,
                      notify = ctx.notify]() -> RequestQueue::Answer {
        cls_Winamp winamp(player);
        std::string cause = winamp.Execute(code);
        const bool running = !cause.empty() && winamp.IsWinampRunning();
        return [what, phrase, cause = std::move(cause), running, notify] {
            logOutcome(phrase, what, {}, cause);
            if (!cause.empty() && notify)
                notify(running ? std::string(what) + " did not reach the player: " + cause
                               : "No media player is running");
        };
    });
}

void carryOut(DispatchContext& ctx, const CommandKind& kind, const std::string& phrase, const std::string& target,
              std::optional<Class1>& session)
{
    switch (kind.action) {
    case KindAction::Open: {
        const std::string cause = ctx.desktop.openTarget(target, ctx.windows.mainWindowHandle());
        logOutcome(phrase, kind.text, target, cause);
        if (!cause.empty())
            tellFailure(ctx, "Could not open " + target + ": " + cause);
        break;
    }
    case KindAction::Delete:
        if (auto outcome = ctx.desktop.deleteByPattern(target); !outcome.error.empty())
            report(ctx, phrase, target, outcome.error);
        else
            logOutcome(phrase, kind.text, target, {});
        break;
    case KindAction::MessagePrompt:
        // Logged before the box, which waits for the user.
        logOutcome(phrase, kind.text, target, {});
        ctx.desktop.messageBox(target);
        break;
    case KindAction::Player:
        sendToPlayer(ctx, kind, phrase);
        break;
    case KindAction::ShutDown:
    case KindAction::Restart:
    case KindAction::LogOff: {
        if (!session)
            session.emplace(ctx.session);
        // The window set's session backend only starts the notice's
        // countdown; a refusal comes when the request is sent, and is told
        // to the user there.
        logOutcome(phrase, kind.text, {}, session->ExitWindows(kind.argument));
        break;
    }
    case KindAction::Hide:
        logOutcome(phrase, kind.text, {}, {});
        ctx.windows.hideForVoice();
        break;
    case KindAction::Show:
        logOutcome(phrase, kind.text, {}, {});
        ctx.windows.showMainWindow();
        break;
    }
}

} // namespace

void DirectSR1_PhraseFinish(DispatchContext& ctx, int32_t, int32_t, int32_t, int32_t, int32_t,
                            const std::string& phraseArg, const std::string&, int32_t)
{
    // A message box below runs the event loop, which may deliver the next
    // event; keep our own copy of the phrase.
    const std::string phrase = phraseArg;
    std::optional<Class1> session;
    CommandTable& t = ctx.table;

    t.List1.setListIndex(-1);
    ctx.Image1.setVisible(false);
    // Read once: entries added or removed while a message box waits do not
    // change how far this lookup goes.
    const int n = t.count();
    if (phrase.empty()) {
        t.List1.setListIndex(-1);
        t.List2.setListIndex(-1);
        t.List3.setListIndex(-1);
        return;
    }
    if (!listsAgree(t)) {
        if (eventLogEnabled())
            logEvent(
                std::string("ignored ")
                    .append(logQuoted(phrase))
                    .append(": the word list files hold different numbers of entries, so no phrase is carried out"));
        return;
    }
    bool matched = false;
    for (int i = 0; i < n; ++i) {
        const bool same = t.phrase(i) == phrase;
        matched = matched || same;
        // An edit while a message box waited may have shortened the lists.
        if (same && listsAgree(t)) {
            t.List1.setListIndex(i);
            t.List2.setListIndex(i);
            t.List3.setListIndex(i);
            const std::string kindText = t.List3.Text();
            const std::string target = t.List2.List(i);
            if (const CommandKind* kind = FindCommandKind(kindText))
                carryOut(ctx, *kind, phrase, target, session);
            else if (eventLogEnabled())
                logEvent(std::string("ignored ")
                             .append(logQuoted(phrase))
                             .append(": entry ")
                             .append(std::to_string(i + 1))
                             .append(" has the unknown command ")
                             .append(logQuoted(kindText)));
        }
        ctx.Image1.setVisible(false);
    }
    if (!matched && eventLogEnabled())
        logEvent(
            std::string("ignored ").append(logQuoted(phrase)).append(": no entry of the word list has this phrase"));
}

} // namespace qm
