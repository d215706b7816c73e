#pragma once
// The wait before a session ends. A spoken log off, shut down or restart is
// not sent at once: a notice on top of every window counts down ten seconds
// with Cancel and Now, and only then is the system asked. A misheard phrase
// then costs nothing, and a user who meant it can skip the wait.
//
// The notice and the clock belong to the desktop; this class holds the state
// (what waits, how long is left), so that a test can drive it tick by tick.
#include "Backends.h"
#include "RequestQueue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qm {

// What the user sees while a session end waits: one small window above all
// others, with Cancel and Now.
class SessionNoticeView {
public:
    virtual ~SessionNoticeView() = default;
    // Shows the notice with its caption and text, or changes them when it is
    // shown already.
    virtual void showNotice(const std::string& caption, const std::string& text) = 0;
    // Hides it; sending nothing.
    virtual void closeNotice() = 0;

    // Raised by the user's input: Cancel, Escape or the notice closed; Now.
    std::function<void()> cancelPressed;
    std::function<void()> nowPressed;
};

// Calls back once a second from start until stop.
class SecondTicker {
public:
    virtual ~SecondTicker() = default;
    virtual void startTicking(std::function<void()> tick) = 0;
    virtual void stopTicking() = 0;
};

// Stands between the dispatch and the system's session backend.
class SessionCountdown : public SessionBackend {
public:
    // Ten seconds: time to notice the window, read one line and reach Cancel
    // or Escape, short enough that a user who meant it is not kept waiting
    // (and Now skips the rest).
    static constexpr int kSeconds = 10;

    // The system is asked through `requests`: its answer comes back to
    // `sent` as an event of its own.
    SessionCountdown(SessionBackend& system, SessionNoticeView& view, SecondTicker& ticker, RequestQueue& requests);
    ~SessionCountdown() override;
    SessionCountdown(const SessionCountdown&) = delete;
    SessionCountdown& operator=(const SessionCountdown&) = delete;

    // At once, as before: switching the privilege on ends nothing.
    void enableShutdownPrivilege() override;
    // Shows the notice and starts counting. A request while another counts
    // down takes its place, from the full ten seconds. Nothing is refused
    // yet, so the answer is empty; the system's own answer comes to `sent`.
    std::string requestSessionEnd(int32_t option, uint32_t flags) override;

    // The user's answers, also reached through the notice's buttons.
    void cancel();
    void sendNow();
    // One second passed.
    void tick();

    bool counting() const { return waiting_.has_value(); }
    int secondsLeft() const { return left_; }

    // "Shutting down in 10 s", "Logging off in 3 s".
    static std::string noticeText(int32_t option, int seconds);
    // The notice's window title: "Shut Down - Quillmere Voice Command".
    static std::string noticeCaption(int32_t option);
    // What the user is told when the system refused the request that was
    // sent: "Log off was refused: <the system's reason>".
    static std::string refusalText(int32_t option, const std::string& refusal);

    // Once the system answered a request: the option and the system's
    // refusal, empty when it took the request.
    std::function<void(int32_t option, const std::string& refusal)> sent;

private:
    struct Waiting {
        int32_t option;
        uint32_t flags;
    };
    void send();
    void stop();

    SessionBackend& system_;
    SessionNoticeView& view_;
    SecondTicker& ticker_;
    RequestQueue& requests_;
    std::optional<Waiting> waiting_;
    int left_ = 0;
};

} // namespace qm
