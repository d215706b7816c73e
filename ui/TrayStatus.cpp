/*
 * Works out what the tray icon shows from the listening state, the hearing flag and the last
 * phrase heard. heard stamps each phrase with the time from a replaceable clock, as HH:MM. look
 * builds a tip of up to three lines (title, status, last phrase) and, under a byte limit, shrinks
 * it step by step. The cut helper trims strings without splitting UTF-8 characters.
 */
#include "TrayStatus.h"

#include <cstdio>

namespace qm {

namespace {

// At most n bytes of s, cut between UTF-8 characters, with "..." when cut.
std::string cut(const std::string& s, std::size_t n)
{
    // A string that already fits is returned unchanged, with no ellipsis.
    if (s.size() <= n)
        return s;
    // With fewer than three bytes there is no room for the ellipsis, so nothing is kept.
    if (n < 3)
        return std::string();
    std::size_t keep = n - 3;
    // Steps back over continuation bytes so the cut falls at the start of a character. For
    // example, "h\xC3\xA9llo" (6 bytes) with n = 5 gives keep 2, which lands on 0xA9 and backs off
    // to 1, so the result is "h...".
    while (keep > 0 && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80)
        --keep;
    return s.substr(0, keep) + "...";
}

} // namespace

std::tm TrayStatus::LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    // One thread reads the clock: the UI thread.
    const std::tm* local = std::localtime(&now);
    // When localtime fails, a zeroed tm is used and the time shows as 00:00.
    return local ? *local : std::tm{};
}

TrayStatus::TrayStatus(std::string title, Clock clock) : title_(std::move(title)), clock_(std::move(clock)) {}

void TrayStatus::setListening(ListeningState::State state, std::string reason)
{
    state_ = state;
    reason_ = std::move(reason);
}

void TrayStatus::heard(const std::string& phrase)
{
    // The hearing flag is cleared even for an empty phrase, which keeps the previous last phrase
    // and time.
    hearing_ = false;
    if (phrase.empty())
        return;
    const std::tm t = clock_();
    char hhmm[8];
    // The modulos keep each field to two digits, so 9:05 becomes "09:05" and fits the 8-byte
    // buffer.
    std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", t.tm_hour % 24, t.tm_min % 60);
    lastPhrase_ = phrase;
    lastTime_ = hhmm;
}

TrayLook TrayStatus::look(std::size_t maxTipBytes) const
{
    TrayLook out;
    std::string status;
    switch (state_) {
    case ListeningState::State::Listening:
        // Listening leaves the status empty, so the tip then has no status line.
        out.picture = hearing_ ? TrayPicture::Hearing : TrayPicture::Listening;
        break;
    case ListeningState::State::Disabled:
        out.picture = TrayPicture::NotListening;
        status = "Disabled: not listening";
        break;
    case ListeningState::State::NotListening:
        out.picture = TrayPicture::NotListening;
        status = "Not listening: " + reason_;
        break;
    }
    const std::string timeTail = ", " + lastTime_;
    const std::string heardLead = "Last heard: ";

    // Empty lines are skipped, and a newline is added only between lines that are not empty.
    auto compose = [&](bool withTitle, std::size_t phraseBytes, std::size_t statusBytes) {
        std::string tip = withTitle ? title_ : std::string();
        auto line = [&tip](const std::string& l) {
            if (l.empty())
                return;
            if (!tip.empty())
                tip += '\n';
            tip += l;
        };
        line(cut(status, statusBytes));
        if (!lastPhrase_.empty())
            line(heardLead + cut(lastPhrase_, phraseBytes) + timeTail);
        return tip;
    };
    const std::size_t all = std::string::npos;
    out.tip = compose(true, all, all);
    // A limit of 0 means no limit, so the full tip with the title is used.
    if (maxTipBytes == 0 || out.tip.size() <= maxTipBytes)
        return out;
    // Too long for the field: the title goes, then the phrase is shortened
    // (to no less than a few letters), then the reason.
    out.tip = compose(false, all, all);
    if (out.tip.size() <= maxTipBytes)
        return out;
    // With the lead "Last heard: " (12 bytes), a tail like ", 09:05" (7 bytes) and a status line,
    // the newline between them makes fixed 20.
    const std::size_t fixed = lastPhrase_.empty() ? 0 : heardLead.size() + timeTail.size() + (status.empty() ? 0 : 1);
    constexpr std::size_t kFewLetters = 12;
    if (!lastPhrase_.empty()) {
        // For example, a limit of 64 with the 23-byte "Disabled: not listening" leaves room 21, so
        // the tip is 23 + 1 + 12 + 21 + 7 = 64 bytes.
        const std::size_t room = maxTipBytes > fixed + status.size() ? maxTipBytes - fixed - status.size() : 0;
        const std::size_t phraseBytes = room > kFewLetters ? room : kFewLetters;
        out.tip = compose(false, phraseBytes, all);
        if (out.tip.size() <= maxTipBytes)
            return out;
        // The phrase is held at its minimum, and the status gets whatever room is left.
        const std::size_t statusRoom = maxTipBytes > fixed + kFewLetters ? maxTipBytes - fixed - kFewLetters : 0;
        out.tip = compose(false, kFewLetters, statusRoom);
    } else {
        out.tip = compose(false, all, maxTipBytes);
    }
    // A last cut enforces the limit even when the fixed parts alone exceed it, and it may cut the
    // time.
    out.tip = cut(out.tip, maxTipBytes);
    return out;
}

} // namespace qm
