#pragma once
// What the tray icon says at a glance: which picture it shows (listening,
// hearing a phrase, not listening) and its tip, with the reason when the
// program does not listen and the last phrase heard with the time. The
// front ends only draw what this works out.
#include "ListeningState.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

namespace qm {

enum class TrayPicture { Listening, Hearing, NotListening };

struct TrayLook {
    TrayPicture picture = TrayPicture::Listening;
    std::string tip;
    bool operator==(const TrayLook&) const = default;
};

class TrayStatus {
public:
    // The local time now; tests give their own.
    using Clock = std::function<std::tm()>;
    static std::tm LocalTimeNow();

    explicit TrayStatus(std::string title, Clock clock = &TrayStatus::LocalTimeNow);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setListening(ListeningState::State state, std::string reason);
    // While the recognition indicator shows.
    void setHearing(bool hearing) { hearing_ = hearing; }
    // A phrase of the word list was heard, now.
    void heard(const std::string& phrase);

    // The look with the tip cut to maxTipBytes (0: no limit). Lines go in the
    // order of what matters most when the field is small: the reason, the
    // last phrase heard, then the title, which is left out first.
    TrayLook look(std::size_t maxTipBytes = 0) const;

private:
    std::string title_;
    Clock clock_;
    ListeningState::State state_ = ListeningState::State::Listening;
    std::string reason_;
    bool hearing_ = false;
    std::string lastPhrase_, lastTime_;
};

} // namespace qm
