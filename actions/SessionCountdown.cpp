#include "SessionCountdown.h"

#include "DesktopServices.h"
#include "EventLog.h"

namespace qm {

namespace {

// The command kind's own name, as the word list shows it.
const char* kindName(int32_t option)
{
    switch (option) {
    case 0:
        return "Log Off";
    case 2:
        return "Restart";
    case 8:
        return "Power Off";
    default:
        return "Shut Down";
    }
}

const char* doing(int32_t option)
{
    switch (option) {
    case 0:
        return "Logging off";
    case 2:
        return "Restarting";
    default:
        return "Shutting down";
    }
}

// The kind's name as the start of a sentence.
const char* sentenceName(int32_t option)
{
    switch (option) {
    case 0:
        return "Log off";
    case 2:
        return "Restart";
    case 8:
        return "Power off";
    default:
        return "Shut down";
    }
}

} // namespace

SessionCountdown::SessionCountdown(SessionBackend& system, SessionNoticeView& view, SecondTicker& ticker,
                                   RequestQueue& requests)
    : system_(system), view_(view), ticker_(ticker), requests_(requests)
{
    view_.cancelPressed = [this] { cancel(); };
    view_.nowPressed = [this] { sendNow(); };
}

SessionCountdown::~SessionCountdown()
{
    if (waiting_)
        stop();
    view_.cancelPressed = nullptr;
    view_.nowPressed = nullptr;
}

std::string SessionCountdown::noticeText(int32_t option, int seconds)
{
    return std::string(doing(option)) + " in " + std::to_string(seconds) + " s";
}

std::string SessionCountdown::noticeCaption(int32_t option)
{
    return std::string(kindName(option)) + " - " + kAppTitle;
}

std::string SessionCountdown::refusalText(int32_t option, const std::string& refusal)
{
    return std::string(sentenceName(option)) + " was refused: " + refusal;
}

void SessionCountdown::enableShutdownPrivilege() { system_.enableShutdownPrivilege(); }

std::string SessionCountdown::requestSessionEnd(int32_t option, uint32_t flags)
{
    if (waiting_ && eventLogEnabled())
        logEvent(std::string(kindName(option)) + " takes the place of " + kindName(waiting_->option) +
                 ", which is not sent");
    waiting_ = Waiting{option, flags};
    left_ = kSeconds;
    // Counted again from a whole second, whatever the last request had left.
    ticker_.stopTicking();
    view_.showNotice(noticeCaption(option), noticeText(option, left_));
    ticker_.startTicking([this] { tick(); });
    if (eventLogEnabled())
        logEvent(std::string(kindName(option)) + " waits " + std::to_string(kSeconds) +
                 " s for Cancel: the notice counts down");
    return {};
}

void SessionCountdown::stop()
{
    ticker_.stopTicking();
    view_.closeNotice();
}

void SessionCountdown::cancel()
{
    if (!waiting_)
        return;
    const int32_t option = waiting_->option;
    waiting_.reset();
    stop();
    if (eventLogEnabled())
        logEvent(std::string("cancelled ") + kindName(option) + ": nothing was sent");
}

void SessionCountdown::sendNow()
{
    if (waiting_)
        send();
}

void SessionCountdown::tick()
{
    if (!waiting_)
        return;
    if (--left_ > 0) {
        view_.showNotice(noticeCaption(waiting_->option), noticeText(waiting_->option, left_));
        return;
    }
    send();
}

void SessionCountdown::send()
{
    const Waiting request = *waiting_;
    waiting_.reset();
    left_ = 0;
    // The notice goes first: the system's answer may take a moment, and some
    // desktops show a dialog of their own.
    stop();
    // The session manager or logind may take up to a second to answer; the
    // window goes on meanwhile. The answer comes while this object lives: the
    // window set stops its queue before it lets go of the countdown.
    requests_.run([&system = system_, request, this]() -> RequestQueue::Answer {
        std::string refusal = system.requestSessionEnd(request.option, request.flags);
        return [this, option = request.option, refusal = std::move(refusal)] {
            if (eventLogEnabled())
                logEvent(refusal.empty() ? std::string("sent ") + kindName(option)
                                         : std::string("failed ") + kindName(option) + ": " + refusal);
            if (sent)
                sent(option, refusal);
        };
    });
}

} // namespace qm
