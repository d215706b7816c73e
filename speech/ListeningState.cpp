#include "ListeningState.h"

namespace qm {

ListeningState::State ListeningState::state() const
{
    if (disabled_)
        return State::Disabled;
    return failed_ || micMissing_ ? State::NotListening : State::Listening;
}

std::string ListeningState::reason() const
{
    if (disabled_)
        return "disabled";
    if (failed_)
        return failure_;
    return micMissing_ ? micReason_ : std::string();
}

// Runs a change and raises `changed` when what the user sees moved.
template <typename F>
void ListeningState::update(F&& change)
{
    const State before = state();
    const std::string why = reason();
    change();
    if ((state() != before || reason() != why) && changed)
        changed(state());
}

void ListeningState::listening()
{
    told_ = false;
    update([this] { failed_ = disabled_ = false; });
}

bool ListeningState::failed(std::string reason)
{
    update([&] {
        failed_ = true;
        disabled_ = false;
        failure_ = std::move(reason);
    });
    // Every Save, Delete and Enable reloads; a machine with no microphone
    // would otherwise say the same thing each time.
    const bool tell = !told_;
    told_ = true;
    return tell;
}

void ListeningState::disabled()
{
    update([this] { disabled_ = true; });
}

void ListeningState::microphoneMissing(std::string reason)
{
    update([&] {
        micMissing_ = true;
        micReason_ = std::move(reason);
    });
}

void ListeningState::microphoneBack()
{
    update([this] { micMissing_ = false; });
}

} // namespace qm
