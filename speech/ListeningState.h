#pragma once
// Whether the recognizer listens, as the user learns it: a notice when a
// reload leaves it deaf, given once until it listens again, and a state that
// the tray icon shows (grey while not listening or disabled, with the reason
// in its tip).
#include <functional>
#include <string>

namespace qm {

class ListeningState {
public:
    enum class State { Listening, NotListening, Disabled };

    // Raised on every change of state or of the reason.
    std::function<void(State)> changed;

    State state() const;
    // Why the program does not listen, for the tray's tip; empty while it does.
    std::string reason() const;

    // A reload got the recognizer listening.
    void listening();
    // A reload could not get it listening. True when the user has not been
    // told since it last listened, and should be now.
    bool failed(std::string reason = "the speech engine failed");
    // The user switched listening off.
    void disabled();
    // The engine has no microphone (none yet, or it went away) and seeks one
    // by itself; listening resumes when it is back.
    void microphoneMissing(std::string reason);
    void microphoneBack();

private:
    template <typename F>
    void update(F&& change);

    bool failed_ = false;
    bool disabled_ = false;
    bool micMissing_ = false;
    std::string failure_, micReason_;
    bool told_ = false;
};

} // namespace qm
